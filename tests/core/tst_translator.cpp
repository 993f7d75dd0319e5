/*
 * Tests the shared Translator: how it classifies and splits language-file lines, how LoadFile
 * fills the message list from msg[NNN] lines and hands window lines to a callback, how TrMsg maps
 * a catalogued text to its loaded message and logs misses, and how language codes choose a file
 * name. Language files are written as win1252 text with CRLF line ends into the test directory.
 * Every test uses Translator::instance(), so init() clears the messages and the missing log before
 * each function, while settings such as the language directory carry over.
 */
#include "testenv.h"

#include "core/i18n/catalogue.h"
#include "core/i18n/translator.h"
#include "core/i18n/trmsg.h"
#include "core/text/win1252.h"

#include <QtTest>

namespace {
// Returns the directory, not the file, so callers append "/<name>.lng" themselves.
QString langFile(const QString &name, const QString &text)
{
    const QString dir = TestEnv::current().makeDir("lang");
    QFile f(dir + "/" + name + ".lng");
    f.open(QIODevice::WriteOnly);
    f.write(win1252::encode(text));
    return dir;
}

QStringList missingLines()
{
    QFile f(Translator::instance().missingLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Each log entry ends in CRLF, so the split leaves an empty last piece, which removeLast
    // drops; a log that cannot be opened reads as no lines.
    QStringList lines = win1252::decode(f.readAll()).split("\r\n");
    lines.removeLast();
    return lines;
}
} // namespace

class TstTranslator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void lineKinds_data();
    void lineKinds();
    void removeQuotes_data();
    void removeQuotes();
    void tokenizeKeepsTheValueWhole();
    void readsMessagesAndDispatchesWindowLines();
    void badLinesStopTheReading_data();
    void badLinesStopTheReading();
    void trMsgAndMissingLog();
    void missingFileIsNoError();
    void languageCodes();
};

// Qt Test calls init() before each test function; without it, messages loaded by one function
// would still answer TrMsg in the next.
void TstTranslator::init()
{
    Translator::instance().clearMessages();
    QFile::remove(Translator::instance().missingLogPath());
}

void TstTranslator::lineKinds_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::newRow("empty") << "   \t" << int(LineKind::tkUnknown);
    QTest::newRow("slashes") << "  // comment = x" << int(LineKind::tkComment);
    QTest::newRow("semicolon") << "\t; comment = x" << int(LineKind::tkComment);
    QTest::newRow("message") << "msg[001]=x" << int(LineKind::tkMessage);
    QTest::newRow("message after blanks") << "  msg[001]=x" << int(LineKind::tkMessage);
    // The msg prefix counts only in lower case; MSG[001]=x still has an '=', so it falls back to a
    // translation line.
    QTest::newRow("MSG is no message") << "MSG[001]=x" << int(LineKind::tkTranslation);
    QTest::newRow("translation") << "mainForm.Salva1.Caption=Save" << int(LineKind::tkTranslation);
    QTest::newRow("no equals") << "mainForm.Salva1" << int(LineKind::tkUnknown);
}

void TstTranslator::lineKinds()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QCOMPARE(int(Translator::GetTokenKind(line)), kind);
}

void TstTranslator::removeQuotes_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("double") << "\"Export done\""
                            << "Export done";
    QTest::newRow("single") << "'Done'"
                            << "Done";
    // An opening quote removes the first and the last character whatever the last one is, so the
    // unbalanced input loses its final 'e'.
    QTest::newRow("unbalanced loses its last character") << "\"Export done"
                                                         << "Export don";
    QTest::newRow("bare") << "Done"
                          << "Done";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("lone quote") << "\""
                                << "";
    QTest::newRow("blanks kept") << "\"Total of \""
                                 << "Total of ";
}

void TstTranslator::removeQuotes()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Translator::RemoveQuotes(in), out);
}

void TstTranslator::tokenizeKeepsTheValueWhole()
{
    // Only the first '=' splits: the dotted name gives four tokens, and everything after the '=',
    // dots and a second '=' included, stays one data token, five in all.
    const TTokens t = Translator::Tokenize("mainForm.configform.okbtn.Caption=a = b. c");
    QCOMPARE(t.size(), 5);
    QCOMPARE(t.at(0).Data, QStringLiteral("mainForm"));
    QCOMPARE(t.at(0).Kind, tkScoper);
    QCOMPARE(t.at(2).Data, QStringLiteral("okbtn"));
    QCOMPARE(t.at(3).Data, QStringLiteral("Caption"));
    QCOMPARE(t.at(3).Kind, tkProperty);
    QCOMPARE(t.at(4).Data, QStringLiteral("a = b. c"));
    QCOMPARE(t.at(4).Kind, tkData);
    // blanks are not removed: a blank before "=" is part of the property name
    QCOMPARE(Translator::Tokenize("mainForm.x.Caption =v").at(2).Data, QStringLiteral("Caption "));
}

void TstTranslator::readsMessagesAndDispatchesWindowLines()
{
    Translator &tr = Translator::instance();
    // Slots count from one, so msg[019] lands at index 18 of messages(); the slot written "[ 20]"
    // on a line with a leading blank still fills index 19.
    const QString dir = langFile("xx", "// header\r\nmsg[019]=\"Process finished\"\r\n"
                                       "mainForm.Salva1.Caption=Save\r\n"
                                       "mainForm.configform.okbtn.Caption=OK\r\n"
                                       "other.thing.Caption=x\r\n msg[ 20]=nobody points here\r\n"
                                       "msg[019]=\"Done\"\r\n");
    QStringList seen;
    const QString error =
        tr.LoadFile(dir + "/xx.lng", "configform", [&](const TTokens &t, QString &) {
            seen << t.first().Data + "." + t.at(t.size() - 2).Data;
            return true;
        });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both mainForm lines would record the same string, so the single entry shows that only one
    // window line reached the callback.
    QCOMPARE(seen, QStringList{"mainForm.Caption"});        // only the line naming the window
    QCOMPARE(tr.messages().at(18), QStringLiteral("Done")); // a later line wins
    QCOMPARE(tr.messages().at(19), QStringLiteral("nobody points here"));
}

void TstTranslator::badLinesStopTheReading_data()
{
    QTest::addColumn<QString>("badLine");
    QTest::newRow("single digit") << "msg[7]=x";
    QTest::newRow("slot zero") << "msg[000]=x";
    QTest::newRow("beyond the catalogue") << "msg[999]=x";
    QTest::newRow("letters") << "msg[abc]=x";
    QTest::newRow("window line refused") << "mainForm.combo.7=x";
}

void TstTranslator::badLinesStopTheReading()
{
    QFETCH(QString, badLine);
    Translator &tr = Translator::instance();
    const QString dir = langFile("bad", "msg[001]=first\r\n" + badLine + "\r\nmsg[002]=never\r\n");
    const QString error =
        tr.LoadFile(dir + "/bad.lng", "mainForm", [](const TTokens &, QString &e) {
            e = "List index out of bounds (7)";
            return false;
        });
    QVERIFY(!error.isEmpty());
    // Lines before the bad one stay loaded and the line after it is never read, leaving index 1
    // empty.
    QCOMPARE(tr.messages().at(0), QStringLiteral("first"));
    QVERIFY(tr.messages().at(1).isEmpty());
}

void TstTranslator::trMsgAndMissingLog()
{
    Translator &tr = Translator::instance();
    QCOMPARE(ItaMsgs().at(18), QStringLiteral("Processo concluso"));
    const QString dir = langFile("eng", "msg[019]=\"Process finished\"\r\n");
    tr.setLangDir(dir);
    tr.setLangFile("eng");
    QVERIFY(tr.LoadLanguage(QString(), PropertySetter()).isEmpty());
    // TrMsg finds the text at catalogue index 18 and returns the loaded message at that index; a
    // hit logs nothing.
    QCOMPARE(TrMsg("Processo concluso"), QStringLiteral("Process finished"));
    QVERIFY(missingLines().isEmpty());

    // Misses, whether catalogued but not loaded or not catalogued at all, return the text
    // unchanged and log one line per call, repeats included.
    QCOMPARE(TrMsg("Procedere?"), QStringLiteral("Procedere?")); // catalogued, not translated
    QCOMPARE(TrMsg("Procedere?"), QStringLiteral("Procedere?"));
    QCOMPARE(TrMsg("non è nel catalogo"), QStringLiteral("non è nel catalogo"));
    QCOMPARE(missingLines(), (QStringList{"Procedere?", "Procedere?", "non è nel catalogo"}));

    // A Missing.log that cannot be written changes nothing for the caller.
    tr.setMissingLogPath(TestEnv::current().root() + "/no/such/dir/Missing.log");
    QCOMPARE(TrMsg("Procedere?"), QStringLiteral("Procedere?"));
    tr.setMissingLogPath(QString());
}

void TstTranslator::missingFileIsNoError()
{
    Translator &tr = Translator::instance();
    tr.setLangDir(TestEnv::current().root() + "/nowhere");
    tr.setLangFile("eng");
    // A missing file is no error, and with the messages cleared by init() TrMsg returns its source
    // text.
    QVERIFY(tr.LoadLanguage("mainForm", PropertySetter()).isEmpty());
    QCOMPARE(TrMsg("Processo concluso"), QStringLiteral("Processo concluso"));
}

void TstTranslator::languageCodes()
{
    Translator &tr = Translator::instance();
    tr.setLangFile(QString());
    tr.setLanguage(1);
    QCOMPARE(tr.langFile(), QStringLiteral("eng"));
    // An unknown code keeps the previous name; codes 0, 1 and 2 give "ita", "eng" and "esp".
    tr.setLanguage(7); // unknown: unchanged
    QCOMPARE(tr.langFile(), QStringLiteral("eng"));
    tr.setLanguage(2);
    QCOMPARE(tr.langFile(), QStringLiteral("esp"));
    tr.setLanguage(0);
    QCOMPARE(tr.langFile(), QStringLiteral("ita"));
}

RAMIFEX_TEST_MAIN(TstTranslator)
#include "tst_translator.moc"
