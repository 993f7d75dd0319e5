// The playable book in a real browser: headless Chromium, driven through its driver, plays it
// from the start to an ending, and plays a book's game. Skipped when the browser, its driver or
// Selenium is missing.

#include "gamebook.h"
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
    void initTestCase();
    void playsFromTheStartToAnEnding();
    void playsTheGame();

private:
    /** Runs the browser script on `page` with the rest of `args`; its output on failure. */
    void check(const QStringList &args);

    QString m_chromium, m_driver, m_python;
};

void TstPlayBrowser::initTestCase()
{
    m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    m_driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    // Debian's Selenium lives with Debian's Python, whatever python3 comes first on PATH.
    m_python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                   ? QStringLiteral("/usr/bin/python3")
                   : QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (m_chromium.isEmpty() || m_driver.isEmpty() || m_python.isEmpty())
        QSKIP("chromium, chromedriver or python3 is not installed");
    QProcess probe;
    probe.start(m_python, {QStringLiteral("-c"), QStringLiteral("import selenium")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        QSKIP("python3-selenium is not installed");
}

void TstPlayBrowser::check(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(m_python,
            QStringList{QStringLiteral(RAMIFEX_PLAYCHECK), args.first(), m_chromium, m_driver,
                        TestEnv::current().makeDir(QTest::currentTestFunction())} +
                args.mid(1));
    QVERIFY(p.waitForFinished(300000));
    const QString output = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() == 0 && output.contains("OK"), qPrintable(output));
}

void TstPlayBrowser::playsFromTheStartToAnEnding()
{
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

    check({page, QStringLiteral("1,2,4")});
}

void TstPlayBrowser::playsTheGame()
{
    // The shed gives the brass key; the door's way to the treasure needs it. Played once with
    // the locked choice disabled, once (another identity, another saved place) hidden.
    Book book;
    GameBook::build(book);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("game"));
    const ExportBook in = BookBuilder::exportInput(book, dir + "/gate.rfx");
    PlayOptions options;
    options.language = QStringLiteral("en");
    const QString page = dir + "/gate.play.html";
    ExportResult r = PlayExporter::write(in, options, page);
    QVERIFY2(r.ok, qPrintable(r.message()));
    options.identifier = QStringLiteral("a1b2c3d4-0000-4000-8000-000000000002");
    options.hideLocked = true;
    const QString hidden = dir + "/hidden.play.html";
    r = PlayExporter::write(in, options, hidden);
    QVERIFY2(r.ok, qPrintable(r.message()));
    check({page, QStringLiteral("game"), hidden});
}

RAMIFEX_TEST_MAIN(TstPlayBrowser)
#include "tst_playbrowser.moc"
