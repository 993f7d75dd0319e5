// The playable book in a real browser: headless Chromium, driven through its driver, plays it
// from the start to an ending. Skipped when the browser, its driver or Selenium is missing.

#include "testenv.h"

#include "core/export/playexporter.h"
#include "core/model/book.h"
#include "core/model/links.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class TstPlayBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playsFromTheStartToAnEnding();
};

void TstPlayBrowser::playsFromTheStartToAnEnding()
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    // Debian's Selenium lives with Debian's Python, whatever python3 comes first on PATH.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (chromium.isEmpty() || driver.isEmpty() || python.isEmpty())
        QSKIP("chromium, chromedriver or python3 is not installed");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import selenium")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        QSKIP("python3-selenium is not installed");

    Book book;
    const struct
    {
        qint32 n;
        const char *text;
        bool morte, finale;
    } paragraphs[] = {
        {1, "Una porta <2> o una scala <3>.", false, false},
        {2, "Un corridoio: avanti <4>, indietro <1>.", false, false},
        {3, "Cadi & muori.", true, false},
        {4, "Il tesoro è tuo. 🏆", false, true},
    };
    for (const auto &d : paragraphs) {
        auto p = std::make_unique<TParagrafo>();
        p->numero = d.n;
        p->testo = QString::fromUtf8(d.text);
        p->morte = d.morte;
        p->finale = d.finale;
        Parser(p->testo, QLatin1Char('<'), QLatin1Char('>'), p->link, p->link_a);
        book.listaParagrafi.append(QString::number(d.n), std::move(p));
    }
    const QString dir = TestEnv::current().makeDir(QStringLiteral("play"));
    ExportBook in;
    in.lista = &book.listaParagrafi;
    in.titolo = QStringLiteral("Prova");
    in.filename = dir + "/prova.rfx";
    const QString page = PlayExporter::path(in.filename);
    const ExportResult r = PlayExporter::write(in, PlayOptions(), page);
    QVERIFY2(r.ok, qPrintable(r.message()));

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python,
            {QStringLiteral(RAMIFEX_PLAYCHECK), page, chromium, driver,
             TestEnv::current().makeDir(QStringLiteral("profile")), QStringLiteral("1,2,4")});
    QVERIFY(p.waitForFinished(300000));
    const QString output = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() == 0 && output.contains("OK"), qPrintable(output));
}

RAMIFEX_TEST_MAIN(TstPlayBrowser)
#include "tst_playbrowser.moc"
