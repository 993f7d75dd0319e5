/*
 * Tests the command-line tool end to end: each case runs it through cli or runCli, which give its
 * exit code, standard output bytes and standard error text, and compares them with what the
 * library's loaders and exporters produce in-process from the same book. Books come from test
 * data, from the bundled example copied by ExportCase, or are written byte by byte in layout 3
 * with CRLF lines. dump's JSON is the common probe, read through dumpOf. The expected statuses are
 * 0 for success, 1 for a failing book or file and 2 for wrong usage, which several cases show is
 * found before anything is written. Cases that write config.ini in the test home remove it right
 * after the run so later cases see no settings.
 */
#include "bookbuilder.h"
#include "clirun.h"
#include "gamebook.h"
#include "testenv.h"
#include "zipmembers.h"

#include "core/document/bookprofile.h"
#include "core/export/dotexporter.h"
#include "core/export/epubexporter.h"
#include "core/export/htmlexporter.h"
#include "core/export/playexporter.h"
#include "core/export/rtfexporter.h"
#include "core/export/txtexporter.h"
#include "core/i18n/translator.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/model/buildinfo.h"
#include "core/settings/apppaths.h"
#include "core/settings/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

using Run = CliRun;

// Runs the tool in the default test environment; cases that need locale variables call runCli
// directly with a second list of assignments.
Run cli(const QStringList &args)
{
    return runCli(args);
}

// Runs dump on path and parses standard output as one JSON object; a failed run only warns with
// its error text, so the caller gets an empty object whose fields read as null or 0 and fails at
// its first comparison.
QJsonObject dumpOf(const QString &path, const QStringList &extra = {})
{
    const Run r = cli(QStringList{QStringLiteral("dump"), path} + extra);
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

class TstCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void version();
    void badUsage_data();
    void badUsage();
    void dumpEveryLayout_data();
    void dumpEveryLayout();
    void dumpEscapesWhatJsonMust();
    void saveRewritesInTheCurrentLayout_data();
    void saveRewritesInTheCurrentLayout();
    void saveWritesABookWithoutParagraphs();
    void failuresReportTheEditorsText();
    void symbolsAndKeepGoing();
    void exampleBook();
    void messagesSpeakTheSettingsLanguage();
    void checkLines_data();
    void checkLines();
    void checkJson();
    void checkJsonReadByJq();
    void checkReadsBooksWithLinkErrors();
    void checkRefusals();
    void checkSpelling();
    void shuffleIsReproducibleAndLeavesTheBook();
    void shuffleRefusalWritesNothing_data();
    void shuffleRefusalWritesNothing();
    void shuffleFixAndTheStart_data();
    void shuffleFixAndTheStart();
    void exportWritesWhatTheEditorWrites();
    void exportRtfStylesAndFailures();
    void exportDot();
    void exportPublishes_data();
    void exportPublishes();
    void exportPrintsOrPlaysTheGameMarks();
    void publishingTakesTheBooksLanguage();
    void htmlOfABookFromSomeoneElse();
    void publishingFindsTheLanguageOfTheText_data();
    void publishingFindsTheLanguageOfTheText();
    void usageSaysWhatWasWrong_data();
    void usageSaysWhatWasWrong();
    void helpAndVersionOnEveryCommand_data();
    void helpAndVersionOnEveryCommand();
    void messagesFollowTheSystemLanguage_data();
    void messagesFollowTheSystemLanguage();
    void exportToOut_data();
    void exportToOut();
    void tweeBothWays();
    void exportPdfWithoutDisplay();
    void exportPdfKeepsTheFormatting();
};

void TstCli::version()
{
    // --version needs no book; the answer is the name, the build string and one newline, nothing
    // else.
    const Run r = cli({QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("Ramifex ") + GetBuild() + QLatin1Char('\n'));
    // The build string must be three dot-separated numbers, a space and a bracketed build number,
    // for example 1.4.2 (build 310).
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+ \\(build \\d+\\)$"))
                .match(GetBuild())
                .hasMatch());
}

void TstCli::badUsage_data()
{
    // None of the named books exist, so if a row were parsed far enough to open its book it would
    // fail with 1; a status of 2 shows each mistake is caught while reading the arguments.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"print", "x.rfx"};
    QTest::newRow("no book") << QStringList{"dump"};
    QTest::newRow("save without output") << QStringList{"save", "x.rfx"};
    QTest::newRow("bad symbols") << QStringList{"dump", "x.rfx", "--symbols", "<"};
    QTest::newRow("unknown option") << QStringList{"dump", "x.rfx", "--fast"};
    QTest::newRow("check without book") << QStringList{"check", "--json"};
    QTest::newRow("check with two books") << QStringList{"check", "a.rfx", "b.rfx"};
    QTest::newRow("check, unknown option") << QStringList{"check", "x.rfx", "--keep-going"};
    QTest::newRow("check, bad symbols") << QStringList{"check", "x.rfx", "--symbols", "<<>"};
    QTest::newRow("export without book") << QStringList{"export", "html"};
    QTest::newRow("unknown export") << QStringList{"export", "odt", "x.rfx"};
    QTest::newRow("page size on epub")
        << QStringList{"export", "epub", "x.rfx", "--page-size", "A4"};
    QTest::newRow("margin, not a number")
        << QStringList{"export", "pdf", "x.rfx", "--margin", "wide"};
    QTest::newRow("dot option on txt") << QStringList{"export", "txt", "x.rfx", "--render"};
    // --size takes a width and a height separated by a comma, as in 12,7; a single number is
    // refused.
    QTest::newRow("bad size") << QStringList{"export", "dot", "x.rfx", "--size", "40"};
    QTest::newRow("rtf option on html") << QStringList{"export", "html", "x.rfx", "--titles"};
    QTest::newRow("fix, not a number")
        << QStringList{"shuffle", "x.rfx", "-o", "y.rfx", "--fix", "1,uno"};
    QTest::newRow("cover on play") << QStringList{"export", "play", "x.rfx", "--cover", "c.png"};
    QTest::newRow("language on txt") << QStringList{"export", "txt", "x.rfx", "--language", "en"};
    QTest::newRow("escaping on txt") << QStringList{"export", "txt", "x.rfx", "--escape-markup"};
    QTest::newRow("html language, no tag")
        << QStringList{"export", "html", "x.rfx", "--language", "english please"};
    QTest::newRow("game marks, neither hidden nor notes")
        << QStringList{"export", "txt", "x.rfx", "--game-marks", "show"};
    QTest::newRow("game marks on the playable book")
        << QStringList{"export", "play", "x.rfx", "--game-marks", "notes"};
    QTest::newRow("locked choices on html")
        << QStringList{"export", "html", "x.rfx", "--locked-choices", "hide"};
    QTest::newRow("locked choices, neither disabled nor hidden")
        << QStringList{"export", "play", "x.rfx", "--locked-choices", "grey"};
}

void TstCli::badUsage()
{
    QFETCH(QStringList, args);
    const Run r = cli(args);
    // Status 2 with the usage text on standard error, so the user sees the accepted forms.
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("Usage:")));
}

void TstCli::dumpEveryLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QJsonValue>("symbols");
    // Each row is the same book in layout 3, 2, 1 or 0; the first three record the link delimiters
    // as <>, while layout 0 records none and dump gives null.
    QTest::newRow("3") << "layout3.rfx" << 3 << QJsonValue(QStringLiteral("<>"));
    QTest::newRow("2") << "layout2.rfx" << 2 << QJsonValue(QStringLiteral("<>"));
    QTest::newRow("1") << "layout1.rfx" << 1 << QJsonValue(QStringLiteral("<>"));
    QTest::newRow("0") << "layout0.rfx" << 0 << QJsonValue(QJsonValue::Null);
}

void TstCli::dumpEveryLayout()
{
    QFETCH(QString, file);
    QFETCH(int, layout);
    QFETCH(QJsonValue, symbols);
    const QJsonObject o = dumpOf(testData(QStringLiteral("books/") + file));
    QCOMPARE(o.value(QStringLiteral("layout")).toInt(), layout);
    QCOMPARE(o.value(QStringLiteral("symbols")), symbols);
    const QJsonArray paras = o.value(QStringLiteral("paragraphs")).toArray();
    QVERIFY(paras.size() >= 2);
    const QJsonObject first = paras.at(0).toObject();
    // Whatever the layout, the first paragraph loads with key 1, number 1 and 21 link slots, the
    // first of which holds 2.
    QCOMPARE(first.value(QStringLiteral("key")).toString(), QStringLiteral("1"));
    QCOMPARE(first.value(QStringLiteral("numero")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("slots")).toArray().size(), 21);
    QCOMPARE(first.value(QStringLiteral("slots")).toArray().at(0).toInt(), 2);
    // stream_text and testo must agree in every paragraph, so loading an older layout leaves the
    // formatted stream's text and the plain text in step.
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        QCOMPARE(p.value(QStringLiteral("stream_text")).toString(),
                 p.value(QStringLiteral("testo")).toString());
    }
}

void TstCli::saveRewritesInTheCurrentLayout_data()
{
    // Reuses the four layout rows: each book, whatever its layout, is saved and read back.
    dumpEveryLayout_data();
}

void TstCli::saveRewritesInTheCurrentLayout()
{
    QFETCH(QString, file);
    const QString in = testData(QStringLiteral("books/") + file);
    const QString out =
        TestEnv::current().makeDir(QStringLiteral("save")) + QLatin1Char('/') + file;
    const Run r = cli({QStringLiteral("save"), in, QStringLiteral("-o"), out});
    QCOMPARE(r.code, 0);
    QJsonObject before = dumpOf(in);
    QJsonObject after = dumpOf(out);
    // save always writes layout 3 with the <> symbols, while the paragraphs and title must compare
    // equal to the original's dump.
    QCOMPARE(after.value(QStringLiteral("layout")).toInt(), 3);
    QCOMPARE(after.value(QStringLiteral("symbols")).toString(), QStringLiteral("<>"));
    QCOMPARE(after.value(QStringLiteral("paragraphs")), before.value(QStringLiteral("paragraphs")));
    QCOMPARE(after.value(QStringLiteral("title")), before.value(QStringLiteral("title")));
}

void TstCli::dumpEscapesWhatJsonMust()
{
    // The string mixes a quote, a backslash, a tab, the control characters U+0001 and U+001F and
    // characters outside ASCII, one of them beyond the Basic Multilingual Plane, so each kind of
    // JSON string escape is exercised.
    const QString tricky = QStringLiteral("a\"b\\c\td") + QChar(0x01) +
                           QStringLiteral(" è € Ω 😀 ") + QChar(0x1f) + QStringLiteral("z");
    const QByteArray t = tricky.toUtf8();
    const QString dir = TestEnv::current().makeDir(QStringLiteral("dump-escapes"));
    // The same string is the book title, the paragraph title and both text lines; the stream holds
    // a minimal RTF body so the book loads.
    const QString book = writeBytes(
        dir + QStringLiteral("/b.rfx"),
        "HEADER4\r\nHEADER3\r\nRFX:x\r\n" + t + "\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n1\r\n" + t +
            "\r\n\r\nFLAGS:000\r\n\r\nBEGIN\r\n" + t + "\r\n" + t +
            "\r\nEND\r\nBEGIN_STREAM\r\n{\\rtf1 x\\par}\r\nEND_STREAM\r\n");
    const Run r = cli({QStringLiteral("dump"), book});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains("\"title\": \"a\\\"b\\\\c\\td\\u0001 " +
                           QStringLiteral("è € Ω 😀 ").toUtf8() + "\\u001fz\""));
    QJsonParseError error;
    // Parsing back must yield the exact string, so nothing was lost or doubled; the paragraph's
    // two text lines come back joined by CRLF.
    const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value(QStringLiteral("title")).toString(), tricky);
    const QJsonObject p = o.value(QStringLiteral("paragraphs")).toArray().at(0).toObject();
    QCOMPARE(p.value(QStringLiteral("titolo")).toString(), tricky);
    QCOMPARE(p.value(QStringLiteral("testo")).toString(), tricky + QStringLiteral("\r\n") + tricky);
}

void TstCli::saveWritesABookWithoutParagraphs()
{
    // The header has an empty version and author and no paragraph follows END_HEADER; saving must
    // still succeed and keep the title.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("save-empty"));
    const QString in = writeBytes(dir + QStringLiteral("/empty.rfx"),
                                  "HEADER3\r\nRFX:0.1.0 (build 1)\r\nTitolo\r\n\r\n\r\n"
                                  "S:<:>:\r\nEND_HEADER\r\n");
    const QString out = dir + QStringLiteral("/out.rfx");
    QCOMPARE(cli({QStringLiteral("save"), in, QStringLiteral("-o"), out}).code, 0);
    QCOMPARE(dumpOf(out).value(QStringLiteral("title")).toString(), QStringLiteral("Titolo"));
}

void TstCli::failuresReportTheEditorsText()
{
    // The expected text is the Italian message with the program name in front and the system's
    // error string after the path.
    const QString missing = TestEnv::current().root() + QStringLiteral("/none.rfx");
    Run r = cli({QStringLiteral("dump"), missing});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("ramifex-cli: Errore nell'aprire il file ") + missing +
                                  QStringLiteral(": No such file or directory"));

    const QString bad =
        TestEnv::current().makeDir(QStringLiteral("bad")) + QStringLiteral("/bad.rfx");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // uno stands where a paragraph number belongs, so loading fails with the conversion error in
    // brackets and nothing reaches standard output.
    f.write("HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\nuno\r\n");
    f.close();
    r = cli({QStringLiteral("dump"), bad});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("ramifex-cli: Errore nel caricare il libro ") + bad +
                                  QStringLiteral(" [ 'uno' is not a valid integer value ]"));
    QVERIFY(r.out.isEmpty());
}

void TstCli::symbolsAndKeepGoing()
{
    const QString in = testData(QStringLiteral("books/layout3.rfx"));
    // The book records < and > as symbols, so reading it with [] fails with 1, and the message
    // shows the symbols that were given.
    Run r = cli({QStringLiteral("dump"), in, QStringLiteral("--symbols"), QStringLiteral("[]")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("sono diversi da quelli usati attualmente [ ]")));

    const QString dir = TestEnv::current().makeDir(QStringLiteral("keep"));
    QFile f(dir + QStringLiteral("/k.rfx"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Paragraph 1 links to <2> and to <due>, which is no number; paragraph 2 links only to <tre>,
    // so both paragraphs hold a link error.
    f.write("HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n"
            "1\r\n\r\n\r\nFLAGS:000\r\n\r\nBEGIN\r\n<2> "
            "<due>\r\nEND\r\nBEGIN_STREAM\r\n\r\nEND_STREAM\r\n"
            "2\r\n\r\n\r\nFLAGS:000\r\n\r\nBEGIN\r\n<tre>\r\nEND\r\n"
            "BEGIN_STREAM\r\n\r\nEND_STREAM\r\n");
    f.close();
    // One question for both paragraphs, answered as the window's would be.
    const QString question = QStringLiteral(
        "Errore in un link di paragrafo al n° 1, 2 (1: il link <due> non è un numero). Aprire "
        "comunque il libro?");
    r = cli({QStringLiteral("dump"), f.fileName()});
    QCOMPARE(r.code, 1);
    // Without --keep-going the tool asks the window's question once for all faulty paragraphs,
    // prints the answer no after it and fails with 1.
    QCOMPARE(r.err.count(QStringLiteral("Aprire comunque")), 1);
    QVERIFY2(r.err.contains(question + QStringLiteral(" no\n")), qPrintable(r.err));
    // --keep-going answers yes and loads the book; the readable link of paragraph 1 still fills
    // its first slot with 2.
    r = cli({QStringLiteral("dump"), f.fileName(), QStringLiteral("--keep-going")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, question + QStringLiteral(" yes\n"));
    const QJsonObject p = QJsonDocument::fromJson(r.out)
                              .object()
                              .value(QStringLiteral("paragraphs"))
                              .toArray()
                              .at(0)
                              .toObject();
    QCOMPARE(p.value(QStringLiteral("slots")).toArray().at(0).toInt(), 2);
}

void TstCli::exampleBook()
{
    // The bundled example must load in layout 3 with 20 to 40 paragraphs, at least two deaths and
    // two endings, a fixed first paragraph and no link field reading errore.
    const QJsonObject o = dumpOf(QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"));
    QCOMPARE(o.value(QStringLiteral("layout")).toInt(), 3);
    const QJsonArray paras = o.value(QStringLiteral("paragraphs")).toArray();
    QVERIFY(paras.size() >= 20 && paras.size() <= 40);
    int deadly = 0, final = 0;
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        deadly += p.value(QStringLiteral("morte")).toBool();
        final += p.value(QStringLiteral("finale")).toBool();
        QCOMPARE(p.value(QStringLiteral("stream_text")).toString(),
                 p.value(QStringLiteral("testo")).toString());
        QVERIFY(p.value(QStringLiteral("link")).toString() != QStringLiteral("errore"));
    }
    QVERIFY(paras.at(0).toObject().value(QStringLiteral("fisso")).toBool());
    QVERIFY(deadly >= 2 && final >= 2);
}

void TstCli::messagesSpeakTheSettingsLanguage()
{
    // With this settings value the messages are English, as the expected text shows; the file is
    // removed before the checks so a failing comparison cannot leave it for later cases.
    const QString config = TestEnv::current().home() + QStringLiteral("/config.ini");
    QFile f(config);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[General]\r\nlanguage=1\r\n");
    f.close();
    const QString missing = TestEnv::current().root() + QStringLiteral("/none.rfx");
    const Run r = cli({QStringLiteral("dump"), missing});
    QFile::remove(config);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("ramifex-cli: Error opening the file ") + missing +
                                  QStringLiteral(": No such file or directory"));
}

void TstCli::checkLines_data()
{
    QTest::addColumn<QString>("file");
    // Each expected line follows the book's path and a colon, in output order; code is the status
    // of a plain check and strictCode the status with --strict.
    QTest::addColumn<QStringList>("lines"); // after "BOOK:"
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("strictCode");
    QTest::newRow("errors")
        << "check-errors.rfx"
        << QStringList{"1: error: Link a un paragrafo che non esiste: 9 [missing-target]",
                       "2: error: Link non leggibile: <abc> [link-error]",
                       "3: warning: Nessun link, e il paragrafo non è mortale né "
                       "finale [dead-end]",
                       "3: warning: Paragrafo senza testo [empty]",
                       "4: warning: Il paragrafo rimanda a se stesso [self-link]",
                       "5: warning: Numero senza paragrafo: lo shuffle rifiuta i libri "
                       "con buchi [hole]",
                       "6: info: Paragrafo mortale o finale con dei link "
                       "[ending-with-links]",
                       "7: warning: Nessun percorso dall'inizio porta qui [unreachable]"}
        << 1 << 1;
    // Warnings alone leave the status at 0 and --strict turns them into 1; the no-ending finding
    // belongs to no paragraph, so nothing stands between the path's colon and the space before its
    // severity.
    QTest::newRow("warnings: no paragraph, no number")
        << "check-warnings.rfx"
        << QStringList{"3: warning: Nessun percorso dall'inizio porta qui [unreachable]",
                       " warning: Nessun paragrafo finale è raggiungibile dall'inizio [no-ending]"}
        << 0 << 1;
    QTest::newRow("clean") << "check-clean.rfx" << QStringList{} << 0 << 0;
    // The positions in the message are places of the paragraphs in the file, both of which carry
    // number 2.
    QTest::newRow("duplicate number")
        << "check-duplicate.rfx"
        << QStringList{"2: error: Più paragrafi hanno questo numero, posizioni nel libro: 2, 3 "
                       "[duplicate]"}
        << 1 << 1;
}

void TstCli::checkLines()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(int, code);
    QFETCH(int, strictCode);
    const QString path = testData(QStringLiteral("books/") + file);
    Run r = cli({QStringLiteral("check"), path});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // Each finding is a line ending in a newline, so splitting leaves an empty last item; the line
    // before it is the summary, which starts with Errori.
    QStringList out = QString::fromLocal8Bit(r.out).split(QLatin1Char('\n'));
    QCOMPARE(out.takeLast(), QString()); // every line ends
    const QString summary = out.takeLast();
    QVERIFY(summary.startsWith(QStringLiteral("Errori: ")));
    QStringList expected;
    for (const QString &line : lines)
        expected << path + QLatin1Char(':') + line;
    QCOMPARE(out, expected);
    r = cli({QStringLiteral("check"), path, QStringLiteral("--strict")});
    QCOMPARE(r.code, strictCode);
    // --json names the same kinds
    r = cli({QStringLiteral("check"), path, QStringLiteral("--json")});
    QCOMPARE(r.code, code);
    QStringList kinds;
    for (const QJsonValue &f :
         QJsonDocument::fromJson(r.out).object().value(QStringLiteral("findings")).toArray())
        kinds << QLatin1Char('[') + f.toObject().value(QStringLiteral("kind")).toString() +
                     QLatin1Char(']');
    QStringList expectedKinds;
    // The kind is the last space-separated word of each expected line, for example
    // [missing-target], so the JSON must name the same kinds in the same order.
    for (const QString &line : lines)
        expectedKinds << line.section(QLatin1Char(' '), -1);
    QCOMPARE(kinds, expectedKinds);
}

void TstCli::checkJson()
{
    const Run r = cli({QStringLiteral("check"), testData(QStringLiteral("books/check-errors.rfx")),
                       QStringLiteral("--json")});
    QCOMPARE(r.code, 1);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray findings = o.value(QStringLiteral("findings")).toArray();
    // The eight findings are those of the errors row; keys() returns the keys sorted, so the five
    // names are compared in alphabetical order.
    QCOMPARE(findings.size(), 8);
    const QJsonObject first = findings.at(0).toObject();
    QCOMPARE(first.keys(), (QStringList{"kind", "message", "paragraph", "severity", "target"}));
    QCOMPARE(first.value(QStringLiteral("kind")).toString(), QStringLiteral("missing-target"));
    QCOMPARE(first.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
    QCOMPARE(first.value(QStringLiteral("paragraph")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("target")).toInt(), 9);
    QCOMPARE(first.value(QStringLiteral("message")).toString(),
             QString::fromUtf8("Link a un paragrafo che non esiste: 9"));
    // A finding without a target carries target as JSON null; an absent key would read as
    // undefined and fail isNull.
    QVERIFY(findings.at(1).toObject().value(QStringLiteral("target")).isNull());
    // UTF-8 whatever the locale
    QCOMPARE(findings.at(2).toObject().value(QStringLiteral("message")).toString(),
             QString::fromUtf8("Nessun link, e il paragrafo non è mortale né finale"));

    const QJsonObject s = o.value(QStringLiteral("statistics")).toObject();
    QVariantMap figures = s.toVariantMap();
    // per_paragraph is taken out so the remaining figures compare as one flat map of counts.
    figures.remove(QStringLiteral("per_paragraph"));
    const QVariantMap expected{
        {"paragraphs", 6}, {"words", 35},    {"links", 7},       {"endings", 1},
        {"deaths", 1},     {"dead_ends", 1}, {"unreachable", 1}, {"shortest_ending_path", 3}};
    QCOMPARE(figures, expected);
    const QJsonArray per = s.value(QStringLiteral("per_paragraph")).toArray();
    QCOMPARE(per.size(), 6);
    // The fourth entry, paragraph 4, has seven words, two links out and two links in.
    QCOMPARE(per.at(3).toObject().toVariantMap(),
             (QVariantMap{{"paragraph", 4}, {"words", 7}, {"links_out", 2}, {"links_in", 2}}));

    const Run none =
        cli({QStringLiteral("check"), testData(QStringLiteral("books/check-warnings.rfx")),
             QStringLiteral("--json")});
    const QJsonObject w = QJsonDocument::fromJson(none.out).object();
    // The warnings book reaches no ending, so shortest_ending_path is null, and its second
    // finding, the no-ending one, has a null paragraph.
    QVERIFY(w.value(QStringLiteral("statistics"))
                .toObject()
                .value(QStringLiteral("shortest_ending_path"))
                .isNull());
    QVERIFY(w.value(QStringLiteral("findings"))
                .toArray()
                .at(1)
                .toObject()
                .value(QStringLiteral("paragraph"))
                .isNull());
}

void TstCli::checkJsonReadByJq()
{
    // The object as scripts read it, with a JSON reader of their own.
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    // A missing jq fails the test instead of skipping it, so the JSON is read by a second parser
    // on every run.
    if (jq.isEmpty())
        QFAIL("jq is missing: run scripts/install-deps.sh");
    const Run r = cli({QStringLiteral("check"), testData(QStringLiteral("books/check-errors.rfx")),
                       QStringLiteral("--json")});
    QProcess p;
    // The filter prints paragraph:kind for each finding, then the shortest ending path and the
    // links into the sixth paragraph, all joined by spaces; jq stops with a non-zero status on
    // input that is not valid JSON.
    p.start(jq, {QStringLiteral("-r"),
                 QStringLiteral("[.findings[] | \"\\(.paragraph):\\(.kind)\"] + "
                                "[.statistics.shortest_ending_path, "
                                ".statistics.per_paragraph[5].links_in] | join(\" \")")});
    QVERIFY(p.waitForStarted());
    p.write(r.out);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
             QStringLiteral("1:missing-target 2:link-error 3:dead-end 3:empty 4:self-link 5:hole "
                            "6:ending-with-links 7:unreachable 3 0"));
}

void TstCli::checkReadsBooksWithLinkErrors()
{
    // dump refuses this book without --keep-going; check reads it and reports the link.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("checkkeep"));
    QFile f(dir + QStringLiteral("/k.rfx"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Paragraph 1 links to itself and to <due>; check loads the book without asking, reports the
    // unreadable link as an error and fails with 1.
    f.write("HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n"
            "1\r\n\r\n\r\nFLAGS:001\r\n\r\nBEGIN\r\n<1> "
            "<due>\r\nEND\r\nBEGIN_STREAM\r\n\r\nEND_STREAM\r\n");
    f.close();
    const Run r = cli({QStringLiteral("check"), f.fileName()});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QVERIFY(QString::fromLocal8Bit(r.out).contains(
        QStringLiteral(":1: error: Link non leggibile: <due> [link-error]\n")));
}

void TstCli::checkRefusals()
{
    const QString missing = TestEnv::current().root() + QStringLiteral("/none.rfx");
    // check refuses a missing file with the same message as dump and prints no findings.
    Run r = cli({QStringLiteral("check"), missing});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("ramifex-cli: Errore nell'aprire il file ") + missing +
                                  QStringLiteral(": No such file or directory"));
    QVERIFY(r.out.isEmpty());
    // A book written with other symbols cannot be read with these.
    r = cli({QStringLiteral("check"), testData(QStringLiteral("books/check-clean.rfx")),
             QStringLiteral("--symbols"), QStringLiteral("[]")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
}

void TstCli::checkSpelling()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("spelling"));
    // Paragraph 1 holds one unknown word, portta, and paragraph 2 one, spadda.
    const QString book =
        writeBytes(dir + QStringLiteral("/s.rfx"),
                   "HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n"
                   "1\r\n\r\n2*\r\nFLAGS:000\r\n\r\nBEGIN\r\nvai al <2> la portta\r\n"
                   "END\r\nBEGIN_STREAM\r\n\r\nEND_STREAM\r\n"
                   "2\r\n\r\n\r\nFLAGS:001\r\n\r\nBEGIN\r\nla spadda\r\n"
                   "END\r\nBEGIN_STREAM\r\n\r\nEND_STREAM\r\n");
    // The fixture's Italian dictionary stands in for the system's.
    qputenv("RAMIFEX_DICTIONARIES", testData(QStringLiteral("hunspell")).toLocal8Bit());
    const QString line1 = QStringLiteral(":1: info: Parole sconosciute: portta [spelling]\n");
    const QString line2 = QStringLiteral(":2: info: Parole sconosciute: spadda [spelling]\n");

    Run r = cli({QStringLiteral("check"), book});
    QCOMPARE(r.code, 0);
    // Without --spelling the spell check does not run, even with a dictionary at hand.
    QVERIFY(!r.out.contains("[spelling]")); // off unless asked for
    // With the language given, and found from the text.
    for (const QStringList &extra :
         {QStringList{QStringLiteral("--language"), QStringLiteral("it")}, QStringList{}}) {
        // Spelling findings are info, so the status stays 0 while they are printed.
        r = cli(QStringList{QStringLiteral("check"), book, QStringLiteral("--spelling")} + extra);
        QCOMPARE(r.code, 0);
        const QString out = QString::fromLocal8Bit(r.out);
        QVERIFY2(out.contains(line1) && out.contains(line2), qPrintable(out));
    }
    r = cli(
        {QStringLiteral("check"), book, QStringLiteral("--spelling"), QStringLiteral("--json")});
    // In JSON, the spelling finding of paragraph 1 lists its unknown words in a words array.
    const QJsonArray findings = QJsonDocument::fromJson(r.out).object()["findings"].toArray();
    QJsonArray words;
    for (const QJsonValue &f : findings)
        if (f["kind"] == "spelling" && f["paragraph"] == 1)
            words = f["words"].toArray();
    QCOMPARE(words, QJsonArray{"portta"});

    // No dictionary: the rest of the check runs and the package to install is named.
    qputenv("RAMIFEX_DICTIONARIES", dir.toLocal8Bit());
    r = cli({QStringLiteral("check"), book, QStringLiteral("--spelling"),
             QStringLiteral("--language"), QStringLiteral("es")});
    QCOMPARE(r.code, 0);
    // A missing dictionary is only a note on standard error naming the hunspell package to
    // install; the status stays 0 and no spelling findings appear.
    QVERIFY2(r.err.contains(QStringLiteral("hunspell-es")), qPrintable(r.err));
    QVERIFY(!r.out.contains("[spelling]"));
    r = cli({QStringLiteral("check"), book, QStringLiteral("--spelling"),
             QStringLiteral("--language"), QStringLiteral("xx")});
    // xx is no language the tool accepts, so it is wrong usage with status 2, unlike es whose
    // dictionary is merely absent.
    QCOMPARE(r.code, 2);
    // The variable is set for the whole test process, so it is cleared to keep later cases off the
    // fixture folder.
    qunsetenv("RAMIFEX_DICTIONARIES");
}

namespace {

/** A layout-3 book whose paragraphs link to one another; `numbers` as written. */
QString writeLinkedBook(const QString &name, const QList<int> &numbers)
{
    // Every paragraph k gets the title Tk and links once, in both its text and its RTF stream, to
    // the number after it in the list.
    QByteArray bytes = "HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n";
    for (const int k : numbers) {
        const QByteArray n = QByteArray::number(k);
        // indexOf finds k's place and the modulo wraps the last number to the first: in {1, 2, 3,
        // 5}, 5 links to 1; numbers with a repeat would all link after the first copy.
        const QByteArray next =
            QByteArray::number(numbers.at((numbers.indexOf(k) + 1) % numbers.size()));
        bytes += n + "\r\nT" + n + "\r\n" + next + "*\r\nFLAGS:000\r\n\r\nBEGIN\r\nvai al <" +
                 next + ">\r\nEND\r\nBEGIN_STREAM\r\n{\\rtf1\\ansi\\pard vai al <" + next +
                 ">\\par}\r\nEND_STREAM\r\n";
    }
    return writeBytes(
        TestEnv::current().makeDir(QStringLiteral("shuffle")) + QLatin1Char('/') + name, bytes);
}

} // namespace

void TstCli::shuffleIsReproducibleAndLeavesTheBook()
{
    const QString book = writeLinkedBook(QStringLiteral("ring.rfx"), {1, 2, 3, 4, 5, 6});
    const QByteArray original = readBytes(book);
    const QString dir = QFileInfo(book).absolutePath();
    const QString a = dir + QStringLiteral("/a.rfx");
    const QString b = dir + QStringLiteral("/b.rfx");
    // Two runs with seed 1 must give identical files, and the source book must stay byte for byte
    // as it was.
    QCOMPARE(cli({"shuffle", book, "-o", a, "--seed", "1"}).code, 0);
    QCOMPARE(cli({"shuffle", book, "-o", b, "--seed", "1"}).code, 0);
    QCOMPARE(readBytes(book), original);
    QCOMPARE(readBytes(a), readBytes(b));
    // The draw is defined on every machine: the same seed gives this numbering everywhere.
    const QJsonArray paras = dumpOf(a).value(QStringLiteral("paragraphs")).toArray();
    QStringList order;
    QHash<QString, QString> titleOf;
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        order << p.value(QStringLiteral("titolo")).toString();
        titleOf.insert(QString::number(p.value(QStringLiteral("numero")).toInt()),
                       p.value(QStringLiteral("titolo")).toString());
    }
    // The titles read in file order after the shuffle; with seed 1 they must come out in exactly
    // this order.
    QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("T3 T1 T4 T6 T2 T5"));
    // Every link still leads round the ring.
    for (const QJsonValue &v : paras) {
        const QJsonObject p = v.toObject();
        // The target is the text between the first < and the following >; the paragraph titled Tn
        // must lead to the one titled T(n mod 6 + 1), so T6 leads to T1, and its stream must carry
        // the same renumbered link.
        const QString target =
            p.value(QStringLiteral("testo")).toString().section('<', 1).section('>', 0, 0);
        const int from = p.value(QStringLiteral("titolo")).toString().mid(1).toInt();
        QCOMPARE(titleOf.value(target), QStringLiteral("T%1").arg(from % 6 + 1));
        QVERIFY(p.value(QStringLiteral("stream"))
                    .toString()
                    .contains(QLatin1Char('<') + target + QLatin1Char('>')));
    }
    // Writing the shuffle over the book itself is wrong usage, status 2, and the book keeps its
    // bytes.
    QCOMPARE(cli({"shuffle", book, "-o", book, "--seed", "1"}).code, 2);
    QCOMPARE(readBytes(book), original);
    // Nothing else beside the book: no undo copy, no work files.
    QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name),
             (QStringList{"a.rfx", "b.rfx", "ring.rfx"}));
}

void TstCli::shuffleRefusalWritesNothing_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("message");
    // Number 4 is missing from 1 to 5, so shuffle refuses with the first hole it finds, status 1,
    // and writes no output.
    QTest::newRow("hole") << QList<int>{1, 2, 3, 5}
                          << "ramifex-cli: Ci sono dei buchi nel LG (primo trovato: 4)!";
}

void TstCli::shuffleRefusalWritesNothing()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QString, message);
    const QString book = writeLinkedBook(QStringLiteral("holes.rfx"), numbers);
    const QString out = QFileInfo(book).absolutePath() + QStringLiteral("/out.rfx");
    const Run r = cli({"shuffle", book, "-o", out});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), message);
    QVERIFY(!QFile::exists(out));
}

void TstCli::shuffleFixAndTheStart_data()
{
    QTest::addColumn<QStringList>("fix");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<bool>("warns");
    // kept lists the numbers whose titles must stay Tk; warns is true whenever 1 is not among
    // them, since the start paragraph then moves and the tool says where.
    QTest::newRow("start not fixed") << QStringList{} << QList<int>{} << true;
    QTest::newRow("--fix 1") << QStringList{"--fix", "1"} << QList<int>{1} << false;
    QTest::newRow("a list and a second --fix")
        << QStringList{"--fix", "1,4", "--fix", "6"} << QList<int>{1, 4, 6} << false;
    QTest::newRow("others fixed") << QStringList{"--fix", "2"} << QList<int>{2} << true;
}

void TstCli::shuffleFixAndTheStart()
{
    QFETCH(QStringList, fix);
    QFETCH(QList<int>, kept);
    QFETCH(bool, warns);
    const QString book = writeLinkedBook(QStringLiteral("fix.rfx"), {1, 2, 3, 4, 5, 6});
    const QString out = QFileInfo(book).absolutePath() + QStringLiteral("/fixed.rfx");
    // Seed 1 moves every paragraph when none is fixed (T3 T1 T4 T6 T2 T5).
    const Run r = cli(QStringList{"shuffle", book, "-o", out, "--seed", "1"} + fix);
    QCOMPARE(r.code, 0);
    QHash<int, QString> titleAt;
    for (const QJsonValue &v : dumpOf(out).value(QStringLiteral("paragraphs")).toArray()) {
        const QJsonObject p = v.toObject();
        titleAt.insert(p.value(QStringLiteral("numero")).toInt(),
                       p.value(QStringLiteral("titolo")).toString());
        // Fixed for this run only: the written book has no fixed flag.
        QVERIFY(!p.value(QStringLiteral("fisso")).toBool());
    }
    // A kept number k must still hold the paragraph titled Tk after the shuffle.
    for (const int k : kept)
        QCOMPARE(titleAt.value(k), QStringLiteral("T%1").arg(k));
    // startNow is the number where T1, the old paragraph 1, landed; the warning names it and
    // suggests --fix 1.
    const int startNow = titleAt.key(QStringLiteral("T1"));
    QCOMPARE(r.err.trimmed(),
             warns ? QStringLiteral("Attenzione: il paragrafo 1, dove comincia la lettura, non è "
                                    "fisso ed è diventato il %1 (--fix 1)")
                         .arg(startNow)
                   : QString());

    // A number the book lacks is refused before anything is written.
    QFile::remove(out);
    const Run missing = cli({"shuffle", book, "-o", out, "--fix", "1,9"});
    QCOMPARE(missing.code, 1);
    // The refusal names the missing number as paragraph 9.
    QVERIFY2(missing.err.contains(QStringLiteral("paragraph 9")), qPrintable(missing.err));
    QVERIFY(!QFile::exists(out));
}

namespace {

/** The example book copied into a fresh folder, and what the exporters make of it. */
struct ExportCase
{
    QString book;
    Book loaded;
    ExportBook input;

    // The copy lives in a fresh folder so exports written beside the book land there; the load
    // uses default options and the input gets the same fields and full build string as the CLI's
    // exports.
    explicit ExportCase(const QString &dirName)
    {
        const QString dir = TestEnv::current().makeDir(dirName);
        book = dir + QStringLiteral("/libro.rfx");
        QFile::copy(QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"), book);
        CaricaLibro(loaded, book, LoadOptions());
        // input keeps a pointer to loaded's list, so an ExportCase must stay where it was built: a
        // copy's input would still point at the original's list.
        input.lista = &loaded.listaParagrafi;
        input.titolo = loaded.libro_titolo;
        input.versione = loaded.libro_versione;
        input.autore = loaded.libro_autore;
        input.filename = book;
        input.programVersion = GetBuild(TBuildInfo::biFull);
    }
};

// The Italian start of the verbose success line; a space and the written path follow it.
const QString kDone = QStringLiteral("Esportazione completata sul file");

} // namespace

void TstCli::exportWritesWhatTheEditorWrites()
{
    ExportCase c(QStringLiteral("export"));
    QVERIFY(c.loaded.listaParagrafi.count() > 10);

    // Quiet on success; with -v it says what it wrote, on standard error.
    Run r = cli({QStringLiteral("export"), QStringLiteral("html"), c.book});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.isEmpty());
    r = cli({QStringLiteral("export"), QStringLiteral("html"), c.book, QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, kDone + ' ' + c.book + ".html\n");
    // The written file must equal, byte for byte, what the in-process exporter makes of the same
    // loaded book.
    QCOMPARE(readBytes(c.book + ".html"), HtmlExporter::singleDocument(c.input));

    r = cli({QStringLiteral("export"), QStringLiteral("html-pages"), c.book, QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QStringLiteral("Esportazione completata nella cartella ") +
                        QFileInfo(c.book).absolutePath() + '\n');
    // html-pages writes one file per paragraph; the last one's file is found through its paragraph
    // number and compared with the page built for that index.
    const int last = c.loaded.listaParagrafi.count() - 1;
    QCOMPARE(
        readBytes(HtmlExporter::paragraphPath(c.book, c.loaded.listaParagrafi.at(last)->numero)),
        HtmlExporter::paragraphDocument(c.input, last));

    r = cli({QStringLiteral("export"), QStringLiteral("txt"), c.book, QStringLiteral("--no-br")});
    QCOMPARE(r.code, 0);
    // --no-br corresponds to convertiBr false, so the input is changed to match before the
    // comparison.
    c.input.convertiBr = false;
    QCOMPARE(readBytes(c.book + ".txt"), TxtExporter::bytes(c.input));

    r = cli({QStringLiteral("export"), QStringLiteral("rtf"), c.book, QStringLiteral("--titles"),
             QStringLiteral("--keep-formatting"), QStringLiteral("--verbose")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, kDone + ' ' + c.book + ".rtf\n");
    // --titles and --keep-formatting correspond to titoli and mantenereFormat; --verbose is the
    // long form of -v.
    RtfExportOptions options;
    options.titoli = true;
    options.mantenereFormat = true;
    QCOMPARE(readBytes(c.book + ".rtf"), RtfExporter::bytes(c.input, options));
}

void TstCli::exportRtfStylesAndFailures()
{
    ExportCase c(QStringLiteral("rtfstyles"));
    // The rtf export takes the styles saved in the settings file; changing the first text style's
    // font makes the result differ from the initial sheet.
    const QString config = TestEnv::current().home() + QStringLiteral("/config.ini");
    ExportStyleSheet styles = ExportStyleSheet::initial();
    styles.textStyles[0].font = QStringLiteral("Courier New");
    writeBytes(config, "[General]\r\nUSE_SPLASH=0\r\n");
    SettingsStore store;
    store.load(config);
    QVERIFY(SaveExportStyles(store, styles));
    // OUT is given without a suffix, and the written file gets .rtf appended.
    const QString out = QFileInfo(c.book).path() + QStringLiteral("/scelto");
    Run r = cli({QStringLiteral("export"), QStringLiteral("rtf"), c.book, QStringLiteral("-o"), out,
                 QStringLiteral("-v")});
    QFile::remove(config);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, kDone + ' ' + out + ".rtf\n");
    RtfExportOptions options;
    options.styles = styles;
    QCOMPARE(readBytes(out + ".rtf"), RtfExporter::bytes(c.input, options));

    // Writing into folders that do not exist fails with 1; the message starts with the path
    // exactly as given, so an existing .RTF suffix, whatever its case, gets no second one.
    const QString bad = QFileInfo(c.book).path() + QStringLiteral("/nessuna/cartella/x.RTF");
    r = cli({QStringLiteral("export"), QStringLiteral("rtf"), c.book, QStringLiteral("-o"), bad});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith(QStringLiteral("ramifex-cli: ") + bad + QStringLiteral(": ")),
             qPrintable(r.err));
}

void TstCli::exportDot()
{
    ExportCase c(QStringLiteral("dot"));
    Run r = cli({QStringLiteral("export"), QStringLiteral("dot"), c.book, QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, kDone + ' ' + c.book + ".dot\n");
    // The expected graphs come from the exporter with the Book kind, no trace and a size of 40 by
    // 40; by default both the plain and the block graph are written, as Latin-1 bytes.
    const DotGraphs graphs = DotExporter::EsportaFileGraphviz(c.loaded.listaParagrafi,
                                                              DotExporter::Kind::Book, {}, 40, 40);
    QCOMPARE(readBytes(c.book + ".dot"), graphs.plain.toLatin1());
    QCOMPARE(readBytes(c.book + "_block.dot"), graphs.block.toLatin1());

    // The earlier block file is removed first, so its absence afterwards shows that --block wrote
    // one file, whose size line reads 12,7.
    QFile::remove(c.book + "_block.dot");
    r = cli({QStringLiteral("export"), QStringLiteral("dot"), c.book, QStringLiteral("--block"),
             QStringLiteral("--size"), QStringLiteral("12,7")});
    QCOMPARE(r.code, 0);
    QVERIFY(readBytes(c.book + ".dot").startsWith("digraph G {\r\nsize=\"12,7\";\r\n"));
    QVERIFY(!QFile::exists(c.book + "_block.dot"));

    // Rendering needs Graphviz's dot; --render then writes a JPEG, recognised by its FF D8 start
    // marker.
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz dot is not installed");
    r = cli({QStringLiteral("export"), QStringLiteral("dot"), c.book, QStringLiteral("--render"),
             QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, kDone + ' ' + c.book + ".jpg\n");
    QVERIFY(readBytes(c.book + ".jpg").startsWith("\xff\xd8"));
}

void TstCli::exportPublishes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("defaultSuffix");
    // An empty out means the default name, the book's path plus defaultSuffix; otherwise OUT is
    // taken as given and defaultSuffix stays unused.
    QTest::newRow("epub beside the book") << "epub" << QString() << ".epub";
    QTest::newRow("epub to OUT") << "epub"
                                 << "/chosen.epub" << QString();
    QTest::newRow("play beside the book") << "play" << QString() << ".play.html";
    QTest::newRow("play to OUT") << "play"
                                 << "/chosen.html" << QString();
}

void TstCli::exportPublishes()
{
    QFETCH(QString, format);
    QFETCH(QString, out);
    QFETCH(QString, defaultSuffix);
    // The data tag keeps each row's folder apart, so a row never finds another's output.
    ExportCase c(QStringLiteral("publish") + QTest::currentDataTag());
    const QString dir = QFileInfo(c.book).absolutePath();
    const QString path = out.isEmpty() ? c.book + defaultSuffix : dir + out;
    // The identifier is passed both to the CLI and to the in-process options, so the two outputs
    // have the same identifier.
    const QString id = QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001");
    QStringList args{QStringLiteral("export"),
                     format,
                     c.book,
                     QStringLiteral("--language"),
                     QStringLiteral("en"),
                     QStringLiteral("--identifier"),
                     id};
    if (!out.isEmpty())
        args << QStringLiteral("-o") << path;
    Run r = cli(args << QStringLiteral("-v"));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, kDone + ' ' + path + '\n');
    QString error;
    if (format == "epub") {
        EpubOptions options;
        options.language = QStringLiteral("en");
        options.identifier = id;
        // An EPUB is a ZIP archive, so its file starts with the local file header signature PK 03
        // 04; the in-process exporter must also produce something with the same options.
        QVERIFY(readBytes(path).startsWith("PK\x03\x04"));
        QVERIFY(!EpubExporter::bytes(c.input, options, &error).isEmpty());
    } else {
        PlayOptions options;
        options.language = QStringLiteral("en");
        options.identifier = id;
        // The play page's labels come from the language files, so the translator must look in that
        // folder before the labels are built.
        Translator::instance().setLangDir(QStringLiteral(RAMIFEX_LANGUAGES));
        options.labels = PlayLabels::forLanguage(options.language); // the page's words
        QCOMPARE(readBytes(path), PlayExporter::bytes(c.input, options, &error));
    }

    // a language that is no tag is wrong usage, found before any work: status 2, nothing written
    QFile::remove(path);
    // args[4] is the --language value, just after the option name at index 3.
    args[4] = QStringLiteral("no good");
    r = cli(args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("--language takes a tag")), qPrintable(r.err));
    QVERIFY(!QFile::exists(path));
}

void TstCli::exportPrintsOrPlaysTheGameMarks()
{
    // Hidden unless notes are asked for, in every output a reader reads; played by the page.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("game"));
    Book book;
    GameBook::build(book);
    const QString path = dir + QStringLiteral("/gate.rfx");
    QFile file(path);
    // The book is written with default save options, then exported in several formats.
    QVERIFY(file.open(QIODevice::WriteOnly) && ScriviLibro(book, file, SaveOptions()));
    file.close();
    const QString txt = dir + QStringLiteral("/gate.txt");
    QCOMPARE(cli({"export", "txt", path, "-o", txt}).code, 0);
    // By default neither form of the game mark reaches the text; --game-marks hide must give the
    // same.
    QVERIFY(!readBytes(txt).contains("brass key@") && !readBytes(txt).contains("[+ brass key]"));
    QCOMPARE(cli({"export", "txt", path, "-o", txt, "--game-marks", "hide"}).code, 0);
    QVERIFY(!readBytes(txt).contains("brass key@"));
    // --game-marks notes must succeed in every reading format; OUT without a suffix stays as it is
    // for txt, while rtf gets .rtf appended, as the names read back show.
    for (const char *format : {"txt", "rtf", "html", "html-pages", "epub", "pdf"}) {
        const QString out = dir + "/notes-" + format;
        const Run r = cli({"export", format, path, "-o", out, "--game-marks", "notes"});
        QVERIFY2(r.code == 0, qPrintable(format + (": " + r.err)));
    }
    QVERIFY(readBytes(dir + "/notes-txt").contains("[+ brass key]"));
    QVERIFY(readBytes(dir + "/notes-rtf.rtf").contains("[stamina -2]"));
    const QString page = dir + QStringLiteral("/gate.html");
    // --locked-choices hide is written into the play page as a data-locked attribute, and the raw
    // mark text never shows there.
    QCOMPARE(cli({"export", "play", path, "-o", page, "--locked-choices", "hide"}).code, 0);
    QVERIFY(readBytes(page).contains("data-locked=\"hide\""));
    QVERIFY(!readBytes(page).contains("brass key@"));
}

void TstCli::publishingTakesTheBooksLanguage()
{
    // The language chosen for the book in the window, when the command names none.
    ExportCase c(QStringLiteral("booklanguage"));
    // The language is stored for the book in the app's config file; with no --language the CLI
    // takes it, turning es_ES into the tag es-ES for the page.
    BookProfile profile;
    profile.language = QStringLiteral("es_ES");
    QVERIFY(bookprofile::store(AppPaths::configFile(), c.book, profile));
    const QString path = c.book + QStringLiteral(".play.html");
    const Run r = cli({QStringLiteral("export"), QStringLiteral("play"), c.book});
    QCOMPARE(r.code, 0);
    PlayOptions options;
    options.language = QStringLiteral("es-ES");
    Translator::instance().setLangDir(QStringLiteral(RAMIFEX_LANGUAGES));
    options.labels = PlayLabels::forLanguage(options.language); // Spanish, as the page
    QString error;
    QCOMPARE(readBytes(path), PlayExporter::bytes(c.input, options, &error));
    // The HTML pages' own words too.
    QCOMPARE(cli({QStringLiteral("export"), QStringLiteral("html"), c.book}).code, 0);
    // The HTML export takes the same stored language, named in English in its CONTENT attribute.
    QVERIFY(readBytes(c.book + ".html").contains("CONTENT=\"Spanish\""));
}

void TstCli::htmlOfABookFromSomeoneElse()
{
    // A book opened anyway: its unreadable link stays text; its markup is escaped when asked.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("hostile"));
    const QString book = dir + QStringLiteral("/h.rfx");
    // The title holds & and HTML tags; the first link is no number and contains quotes and
    // attribute-like text, the second is <1>, so the book only opens with --keep-going.
    writeBytes(book, "HEADER3\r\nRFX:x\r\nT & <b>U</b>\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n"
                     "1\r\n\r\n\r\nFLAGS:000\r\n\r\nBEGIN\r\n<x\" onmouseover=\"alert(8)\" y=\"\"> "
                     "<1>\r\nEND\r\nBEGIN_STREAM\r\n\r\nEND_STREAM\r\n");
    const QString html = book + QStringLiteral(".html");
    for (const bool escape : {false, true}) {
        QStringList args{
            QStringLiteral("export"),       QStringLiteral("html"),       book,
            QStringLiteral("--keep-going"), QStringLiteral("--language"), QStringLiteral("en")};
        if (escape)
            args << QStringLiteral("--escape-markup");
        QCOMPARE(cli(args).code, 0);
        const QByteArray page = readBytes(html);
        // In both runs the unreadable link comes out as escaped text and <1> as a real link;
        // --escape-markup decides only the title, which without it goes out raw.
        QVERIFY(page.contains("<div class=\"paragrafo\">&lt;x&quot; onmouseover=&quot;alert(8)"
                              "&quot; y=&quot;&quot;&gt; <a href=\"#1\">1</a></div>"));
        QVERIFY(page.contains(escape ? "<title>T &amp; &lt;b&gt;U&lt;/b&gt;</title>"
                                     : "<title>T & <b>U</b></title>"));
        QVERIFY(page.contains("CONTENT=\"English\""));
    }
}

void TstCli::publishingFindsTheLanguageOfTheText_data()
{
    // A book that names no language is published in the one its text is written in, with the
    // words around the text (buttons, the contents' title) in that language, whatever the
    // interface's.
    const QString english = QStringLiteral("You open the door and walk to the end of the hall. If "
                                           "you want to fight, turn to <2>.");
    const QString british = QStringLiteral("The grey harbour is quiet and the colour of the sea is "
                                           "dark. If you want to sail, turn to <2>.");
    const QString spanish = QStringLiteral("Abres la puerta y entras en la sala. Si quieres "
                                           "luchar, pasa al <2>.");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("word");
    // word is text that must appear in the detected language; the British spellings must give
    // en-GB rather than plain en.
    QTest::newRow("play, English") << "play" << english << "en"
                                   << ">Back</button>";
    QTest::newRow("epub, English") << "epub" << english << "en"
                                   << "<h1>Contents</h1>";
    QTest::newRow("play, British") << "play" << british << "en-GB"
                                   << ">Back</button>";
    QTest::newRow("epub, Spanish") << "epub" << spanish << "es"
                                   << "<h1>Índice</h1>";
}

void TstCli::publishingFindsTheLanguageOfTheText()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, language);
    QFETCH(QString, word);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("found-") +
                                                   QString(QTest::currentDataTag()).remove(' '));
    Book book;
    // Two paragraphs: the first holds the language sample and links to the second, which ends the
    // book.
    BookBuilder::addParagraph(book, 1, text);
    BookBuilder::addParagraph(book, 2, QStringLiteral("The end."));
    const QString path = dir + QStringLiteral("/book.rfx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && ScriviLibro(book, file, SaveOptions()));
    file.close();
    const QString out = dir + QStringLiteral("/out.") + format;
    const Run r = cli({QStringLiteral("export"), format, path, QStringLiteral("-o"), out});
    QCOMPARE(r.code, 0);
    QString page = QString::fromUtf8(readBytes(out));
    if (format == QLatin1String("epub")) {
        // For EPUB the language is read from the package document and the words from the
        // navigation document inside the archive; for play from the html element's lang attribute.
        const QList<ZipMembers::Member> members = ZipMembers::unzip(out);
        page = QString::fromUtf8(ZipMembers::member(members, "OEBPS/nav.xhtml"));
        QVERIFY2(ZipMembers::member(members, "OEBPS/content.opf")
                     .contains("<dc:language>" + language.toUtf8() + "</dc:language>"),
                 qPrintable(page));
    } else {
        QVERIFY2(page.contains("<html lang=\"" + language + "\">"), qPrintable(page.left(200)));
    }
    QVERIFY2(page.contains(word), qPrintable(page));
}

void TstCli::usageSaysWhatWasWrong_data()
{
    // reason is the first line of standard error: the program name, the command when one was
    // recognised, and the fault; the second line starts the usage text.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown option") << QStringList{"export", "html", "x.rfx", "--foo"}
                                    << "ramifex-cli export: unknown option --foo";
    QTest::newRow("export without book")
        << QStringList{"export", "html"} << "ramifex-cli export: export needs a BOOK";
    QTest::newRow("export without format")
        << QStringList{"export"} << "ramifex-cli export: export needs a FORMAT";
    QTest::newRow("unknown export")
        << QStringList{"export", "docx", "x.rfx"} << "ramifex-cli export: unknown export docx";
    QTest::newRow("option of another export") << QStringList{"export", "txt", "x.rfx", "--render"}
                                              << "ramifex-cli export: --render is for dot only";
    QTest::newRow("PDF option elsewhere") << QStringList{"export", "epub", "x.rfx", "--margin", "9"}
                                          << "ramifex-cli export: --margin is for pdf only";
    QTest::newRow("save without OUT")
        << QStringList{"save", "x.rfx"} << "ramifex-cli save: save needs -o OUT";
    QTest::newRow("one book too many") << QStringList{"check", "a.rfx", "b.rfx"}
                                       << "ramifex-cli check: one argument too many: b.rfx";
    QTest::newRow("missing value") << QStringList{"shuffle", "x.rfx", "-o"}
                                   << "ramifex-cli shuffle: Missing value after '-o'.";
    QTest::newRow("import-twee without story")
        << QStringList{"import-twee", "-o", "b.rfx"}
        << "ramifex-cli import-twee: import-twee needs a STORY";
    QTest::newRow("unknown command")
        << QStringList{"print", "x.rfx"} << "ramifex-cli: unknown command print";
    QTest::newRow("no command") << QStringList{} << "ramifex-cli: a command is needed";
}

void TstCli::usageSaysWhatWasWrong()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const Run r = cli(args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), reason);
    QVERIFY(r.err.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("Usage:")));
    QVERIFY(r.out.isEmpty());
}

void TstCli::helpAndVersionOnEveryCommand_data()
{
    QTest::addColumn<QString>("command");
    // Every command answers --help and --version; the row without a command checks the general
    // help.
    for (const char *c :
         {"dump", "save", "check", "shuffle", "import", "export", "import-twee", "map", "replace"})
        QTest::newRow(c) << QString::fromLatin1(c);
    QTest::newRow("no command") << QString();
}

void TstCli::helpAndVersionOnEveryCommand()
{
    QFETCH(QString, command);
    const QStringList before = command.isEmpty() ? QStringList() : QStringList{command};
    // In English; the other languages' help is in tst_cli_streams.
    Run r = runCli(before + QStringList{QStringLiteral("--help")}, {QStringLiteral("LANG=C")});
    QCOMPARE(r.code, 0);
    const QString help = QString::fromLocal8Bit(r.out);
    // The general help is checked through the import-twee form it contains; a command's help
    // starts with its own usage line and mentions --help.
    if (command.isEmpty()) {
        QVERIFY(help.contains(QStringLiteral("ramifex-cli import-twee STORY.twee")));
    } else {
        QVERIFY2(help.startsWith(QStringLiteral("Usage: ramifex-cli ") + command + ' '),
                 qPrintable(help));
        QVERIFY(help.contains(QStringLiteral("--help")));
    }
    QVERIFY(r.err.isEmpty());
    r = cli(before + QStringList{QStringLiteral("--version")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("Ramifex ") + GetBuild() + QLatin1Char('\n'));
}

void TstCli::messagesFollowTheSystemLanguage_data()
{
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("message");
    // LC_ALL wins over LC_MESSAGES, which wins over LANG; a language without translations, C,
    // C.UTF-8, POSIX and an empty LANG all fall back to English.
    QTest::newRow("LANG English") << QStringList{"LANG=en_GB.UTF-8"} << QByteArray()
                                  << "Error opening the file";
    QTest::newRow("LC_MESSAGES Spanish before LANG")
        << QStringList{"LANG=en_GB.UTF-8", "LC_MESSAGES=es_ES.UTF-8"} << QByteArray()
        << "Error al abrir el archivo";
    QTest::newRow("LC_ALL Italian before both")
        << QStringList{"LANG=en_GB.UTF-8", "LC_MESSAGES=es_ES.UTF-8", "LC_ALL=it_IT.UTF-8"}
        << QByteArray() << "Errore nell'aprire il file";
    QTest::newRow("another language: English")
        << QStringList{"LANG=de_DE.UTF-8"} << QByteArray() << "Error opening the file";
    for (const char *c : {"C", "C.UTF-8", "POSIX"})
        QTest::addRow("%s: English", c) << QStringList{QStringLiteral("LANG=") + QLatin1String(c)}
                                        << QByteArray() << "Error opening the file";
    QTest::newRow("no language at all: English")
        << QStringList{"LANG="} << QByteArray() << "Error opening the file";
    // A language in the settings overrides every locale variable; this value gives Spanish, as the
    // expected message shows.
    QTest::newRow("the settings' language wins")
        << QStringList{"LANG=en_GB.UTF-8"} << QByteArray("[General]\r\nLANGUAGE=2\r\n")
        << "Error al abrir el archivo";
}

void TstCli::messagesFollowTheSystemLanguage()
{
    QFETCH(QStringList, locale);
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);
    const QString config = TestEnv::current().home() + QStringLiteral("/config.ini");
    // Only rows with settings write config.ini, and it is removed right after the run so no row
    // sees another's.
    if (!settings.isEmpty())
        writeBytes(config, settings);
    const QString missing = TestEnv::current().root() + QStringLiteral("/none.rfx");
    const Run r = runCli({QStringLiteral("dump"), missing}, locale);
    QFile::remove(config);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("ramifex-cli: ") + message + ' ' + missing +
                                  QStringLiteral(": No such file or directory"));
}

void TstCli::exportToOut_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("shown");
    // written are the files that must exist below the book's folder and shown the path in the
    // verbose line; dot into a folder writes both graphs named after the book, and the line names
    // the plain one.
    QTest::newRow("html") << "html"
                          << "out/one.htm" << QStringList{"out/one.htm"} << "out/one.htm";
    QTest::newRow("txt") << "txt"
                         << "out/book.text" << QStringList{"out/book.text"} << "out/book.text";
    QTest::newRow("twee") << "twee"
                          << "out/story.tw" << QStringList{"out/story.tw"} << "out/story.tw";
    QTest::newRow("html-pages into a new folder")
        << "html-pages"
        << "pages/new"
        << QStringList{"pages/new/libro.rfx_001.html", "pages/new/libro.rfx_002.html"}
        << "pages/new";
    QTest::newRow("dot into a folder")
        << "dot"
        << "graphs" << QStringList{"graphs/libro.rfx.dot", "graphs/libro.rfx_block.dot"}
        << "graphs/libro.rfx.dot";
}

void TstCli::exportToOut()
{
    QFETCH(QString, format);
    QFETCH(QString, out);
    QFETCH(QStringList, written);
    QFETCH(QString, shown);
    ExportCase c(QStringLiteral("out-") + format);
    const QString dir = QFileInfo(c.book).absolutePath() + QLatin1Char('/');
    // The file list before the run lets the test show that nothing new appeared beside the book.
    const QStringList before = QDir(dir).entryList(QDir::Files);
    // out is made for the single-file rows; html-pages and dot must create their own folders.
    QDir().mkpath(dir + QStringLiteral("out"));
    const Run r = cli({QStringLiteral("export"), format, c.book, QStringLiteral("-o"), dir + out,
                       QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    const QString done = format == QLatin1String("html-pages")
                             ? QStringLiteral("Esportazione completata nella cartella")
                             : kDone;
    QCOMPARE(r.err, done + ' ' + dir + shown + '\n');
    for (const QString &file : written)
        QVERIFY2(QFile::exists(dir + file), qPrintable(file));
    // Nothing beside the book: everything went to OUT.
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
    if (format == QLatin1String("html-pages"))
        QVERIFY(readBytes(dir + written.first()).contains("href=\"libro.rfx_002.html\""));

    // OUT is never the book itself.
    const QByteArray book = readBytes(c.book);
    // Every format must refuse the book itself as OUT with a non-zero status, leaving its bytes as
    // they were.
    const Run self = cli({QStringLiteral("export"), format, c.book, QStringLiteral("-o"), c.book});
    QVERIFY(self.code != 0);
    QCOMPARE(readBytes(c.book), book);
}

void TstCli::tweeBothWays()
{
    ExportCase c(QStringLiteral("twee"));
    const QString dir = QFileInfo(c.book).absolutePath();
    Run r = cli({QStringLiteral("export"), QStringLiteral("twee"), c.book, QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, kDone + ' ' + c.book + ".twee\n");

    const QString back = dir + QStringLiteral("/back.rfx");
    // back already holds a file, so import-twee must keep its old content as back.rfx.bak before
    // writing the new book.
    writeBytes(back, "an older book\r\n");
    r = cli({QStringLiteral("import-twee"), c.book + ".twee", QStringLiteral("-o"), back,
             QStringLiteral("-v")});
    QCOMPARE(r.code, 0);
    // The verbose line counts the imported passages, one per paragraph of the exported book.
    QCOMPARE(r.err,
             QStringLiteral("Passaggi importati: %1\n").arg(c.loaded.listaParagrafi.count()));
    QCOMPARE(readBytes(back + ".bak"), QByteArray("an older book\r\n"));
    const QJsonArray was = dumpOf(c.book).value(QStringLiteral("paragraphs")).toArray();
    const QJsonArray now = dumpOf(back).value(QStringLiteral("paragraphs")).toArray();
    QCOMPARE(now.size(), was.size());
    for (int i = 0; i < was.size(); ++i) {
        // Only these fields must survive the round trip; the other fields of dump are not
        // compared.
        for (const char *field : {"numero", "titolo", "testo", "slots", "fisso", "morte", "finale"})
            QCOMPARE(now.at(i).toObject().value(QLatin1String(field)),
                     was.at(i).toObject().value(QLatin1String(field)));
    }

    // A story that cannot be read: its name, the reason with the line, nothing written.
    const QString bad = writeBytes(dir + QStringLiteral("/bad.twee"), ":: 1 [open\nx\n");
    const QString none = dir + QStringLiteral("/none.rfx");
    r = cli({QStringLiteral("import-twee"), bad, QStringLiteral("-o"), none});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("ramifex-cli: ") + bad +
                                  QStringLiteral(": Intestazione di passaggio non valida, riga 1"));
    QVERIFY(!QFile::exists(none));
}

void TstCli::exportPdfWithoutDisplay()
{
    // No display at all: the command finds a platform of its own instead of aborting.
    ExportCase c(QStringLiteral("pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL"})
        env.remove(QLatin1String(name));
    // LC_ALL is removed because it would override LANG, which is set to Italian so the verbose
    // line matches kDone.
    env.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    const auto pdf = [&](const QStringList &extra) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RAMIFEX_CLI),
                QStringList{QStringLiteral("export"), QStringLiteral("pdf"), c.book} + extra);
        p.waitForFinished(60000);
        // A crash gives -1 as the status, since an exit code means nothing after an abnormal exit.
        return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                   p.readAllStandardOutput(), QString::fromLocal8Bit(p.readAllStandardError())};
    };
    // a4 in lower case is accepted as a page size, and 20 is the margin.
    Run r = pdf({QStringLiteral("--page-size"), QStringLiteral("a4"), QStringLiteral("--margin"),
                 QStringLiteral("20"), QStringLiteral("-v")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(kDone + ' ' + c.book + ".pdf\n"), qPrintable(r.err));
    QVERIFY(readBytes(c.book + ".pdf").startsWith("%PDF-"));

    // A size the exporter does not know is wrong usage: the sizes, status 2, nothing written.
    const QString out = QFileInfo(c.book).absolutePath() + "/other.pdf";
    r = pdf({QStringLiteral("-o"), out, QStringLiteral("--page-size"), QStringLiteral("A9x")});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("A9x")), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));

    // ramifex-cli hands the PDF to its own program; without that program it says so.
    const QString alone = TestEnv::current().makeDir(QStringLiteral("alone"));
    // Copied alone into a new folder, the tool finds no companion PDF program beside it, so it
    // must fail with 1 and write nothing.
    QVERIFY(QFile::copy(QStringLiteral(RAMIFEX_CLI), alone + QStringLiteral("/ramifex-cli")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(alone + QStringLiteral("/ramifex-cli"),
            {QStringLiteral("export"), QStringLiteral("pdf"), c.book, QStringLiteral("-o"), out});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("ramifex-cli-pdf is missing")), qPrintable(err));
    QVERIFY(!QFile::exists(out));
}

void TstCli::exportPdfKeepsTheFormatting()
{
    // The PDF, as the window's, takes each paragraph's own formatting: a centred paragraph of
    // the book comes out centred, not flush left as its plain text would.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    ExportCase c(QStringLiteral("pdfformat"));
    QFile file(c.book);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The first paragraph, flush left in the example, centred.
    const QByteArray left = "\\pard\\plain\\ql";
    const qsizetype at = bytes.indexOf(left);
    QVERIFY(at > 0);
    bytes.replace(at, left.size(), "\\pard\\plain\\qc");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const Run r = cli({QStringLiteral("export"), QStringLiteral("pdf"), c.book});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QProcess text;
    // -layout keeps horizontal positions, and -f 2 -l 2 limits the text to page 2, the page the
    // test reads the paragraph from.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("2"),
                QStringLiteral("-l"), QStringLiteral("2"), c.book + ".pdf", QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    // The paragraph's short last line stands in the middle of the page.
    const QString last = page.split(QLatin1Char('\n')).filter(QStringLiteral("no sign.")).value(0);
    // Ten leading spaces show the line stands away from the margin, as centring puts it, rather
    // than flush left.
    QVERIFY2(last.startsWith(QStringLiteral("          ")), qPrintable(page));
}

RAMIFEX_TEST_MAIN(TstCli)
#include "tst_cli.moc"
