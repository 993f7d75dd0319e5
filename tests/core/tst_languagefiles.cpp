// The language files that ship with the program: each reads without error, translates every
// message of the catalogue, and its window lines are well formed.

#include "testenv.h"

#include "i18n/catalogue.h"
#include "i18n/translator.h"
#include "model/linereader.h"

#include <QtTest>

class TstLanguageFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFileIsComplete_data();
    void everyFileIsComplete();
};

void TstLanguageFiles::everyFileIsComplete_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("ita") << "ita";
    QTest::newRow("eng") << "eng";
    QTest::newRow("esp") << "esp";
}

void TstLanguageFiles::everyFileIsComplete()
{
    QFETCH(QString, code);
    const QString path = QStringLiteral(RAMIFEX_LANGUAGES "/") + code + ".lng";
    QVERIFY(QFile::exists(path));
    Translator &tr = Translator::instance();
    tr.clearMessages();
    const QStringList windows{"mainForm",   "configform",  "formEsporta",
                              "importform", "formshuffle", "DialogFont",
                              "aboutForm",  "gridForm",    "checkForm"};
    QStringList badLines;
    for (const QString &window : windows) {
        const QString error = tr.LoadFile(path, window, [&](const TTokens &t, QString &) {
            if (t.size() < 3 || t.first().Data != "mainForm" || t.at(t.size() - 2).Data.isEmpty())
                badLines << t.first().Data;
            return true;
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QVERIFY2(badLines.isEmpty(), qPrintable(badLines.join(", ")));
    for (int slot = 1; slot <= MsgCount(); ++slot)
        QVERIFY2(!tr.messages().at(slot - 1).isEmpty(), qPrintable(QString::number(slot)));
    if (code == "ita")
        QCOMPARE(tr.messages(), ItaMsgs());

    // every line ends with CR LF
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
}

RAMIFEX_TEST_MAIN(TstLanguageFiles)
#include "tst_languagefiles.moc"
