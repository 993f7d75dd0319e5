// Import of a plain-text gamebook: paragraphs at number lines, link phrases turned into links,
// the log with its results, and the files written.

#include "testenv.h"

#include "core/import/textimport.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/text/win1252.h"

#include <QtTest>

namespace {

// Builds importer options from the phrases, the window and the line-joining flag, leaving every
// other field at its ImportOptions default. For example, options({"vai al"}) gives window 3 and no
// joining.
ImportOptions options(const QStringList &phrases, int window = 3, bool join = false)
{
    ImportOptions o;
    o.phrases = phrases;
    o.window = window;
    o.joinLines = join;
    return o;
}

// Joins lines with CRLF and ends the last one too: {"1","x"} gives "1\r\nx\r\n", the layout of
// both importer input and book output here.
QString crlf(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Header lines the importer writes before the first paragraph, expected verbatim in bookLayout.
const QStringList kHeader{"HEADER",     "RFX:0.0.0.0", "da editare", "0.0.0.1",
                          "traduzione", "S:<:>:",      "END_HEADER"};

// One paragraph as the book holds it: the number line exactly as in the input (leading blank
// kept), two empty lines, FLAGS:0, BEGIN, the text lines and END.
QStringList record(const QString &number, const QStringList &text)
{
    return QStringList{number, "", "", "FLAGS:0", "BEGIN"} + text + QStringList{"END"};
}

/** The ready phrase list of a language, as the import dialog loads it. */
QStringList readyList(const QString &language)
{
    // RAMIFEX_PHRASES names the folder of ready phrase lists, one .lst per language. A file that
    // will not open gives an empty list, which both callers treat as a failure.
    QFile file(QStringLiteral(RAMIFEX_PHRASES "/") + language + QStringLiteral(".lst"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TextImporter::readPhraseList(file.readAll());
}

} // namespace

class TstTextImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linkConversion_data();
    void linkConversion();
    void addingLines_data();
    void addingLines();
    void numberLines_data();
    void numberLines();
    void bookLayout_data();
    void bookLayout();
    void notAGamebookFails_data();
    void notAGamebookFails();
    void resultsAndTotals_data();
    void resultsAndTotals();
    void utf8AndWindows1252Input();
    void writtenBookReadsBack();
    void savesBookAndLogBeside();
    void phraseListFiles();
    void readyListsFindEveryChoice_data();
    void readyListsFindEveryChoice();
    void readyListsLeaveOtherNumbers_data();
    void readyListsLeaveOtherNumbers();
};

void TstTextImport::linkConversion_data()
{
    // counts holds, per phrase and in list order, the links that phrase converted, or for an
    // exclusion the occurrences it spared. log holds the lines Links appends, one per occurrence
    // it meets.
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QList<int>>("counts");

    // vai al converts 12 first. al then meets the same number already inside <>, logs Link già
    // processato and counts nothing.
    QTest::newRow("longer phrase first")
        << QStringList{"vai al", "al"} << 3 << "vai al 12"
        << "vai al <12>" << QStringList{"Link 12", "Link già processato"} << QList<int>{1, 0};
    // The number must start within the window after the phrase. paragrafo pushes it out, so only
    // Link non corretto is logged and the text is unchanged.
    QTest::newRow("number beyond the window")
        << QStringList{"vai al"} << 3 << "vai al paragrafo 12"
        << "vai al paragrafo 12" << QStringList{"Link non corretto"} << QList<int>{0};
    // The two blanks between phrase and number shrink to one before the link.
    QTest::newRow("blanks before the number dropped")
        << QStringList{"vai al"} << 3 << "vai al  12 ora"
        << "vai al <12> ora" << QStringList{"Link 12"} << QList<int>{1};
    // Phrases also match inside words: the al in finale links 3.
    QTest::newRow("inside a word") << QStringList{"al"} << 3 << "il finale 3"
                                   << "il finale <3>" << QStringList{"Link 3"} << QList<int>{1};
    // A window of 0 leaves no room for any number, so both occurrences are logged as not correct
    // and nothing converts.
    QTest::newRow("window 0") << QStringList{"al"} << 0 << "vai al 1 o al 2"
                              << "vai al 1 o al 2"
                              << QStringList{"Link non corretto", "Link non corretto"}
                              << QList<int>{
                                     0,
                                 };
    // Matching ignores case in the text but not in the phrase. A phrase with a capital letter
    // never matches and logs nothing, while vai al does match VAI AL.
    QTest::newRow("capital phrase never matches") << QStringList{"Vai al"} << 3 << "Vai al 5"
                                                  << "Vai al 5" << QStringList{} << QList<int>{0};
    QTest::newRow("capital text matches") << QStringList{"vai al"} << 3 << "VAI AL 5"
                                          << "VAI AL <5>" << QStringList{"Link 5"} << QList<int>{1};
    // Several links on one text and across CRLF lines are all converted; counts stay per phrase, 2
    // for vai al and 1 for torna al.
    QTest::newRow("several on one text")
        << QStringList{"vai al", "torna al"} << 3 << "vai al 1, vai al 22\r\ntorna al 333."
        << "vai al <1>, vai al <22>\r\ntorna al <333>."
        << QStringList{"Link 1", "Link 22", "Link 333"} << QList<int>{2, 1};
    // List order changes the counts, not the text: al converts the 4 first, and vai al then finds
    // it already processed.
    QTest::newRow("shorter phrase first converts both")
        << QStringList{"al", "vai al"} << 3 << "vai al 4"
        << "vai al <4>" << QStringList{"Link 4", "Link già processato"} << QList<int>{1, 0};
    // A phrase with nothing after it is logged as not correct.
    QTest::newRow("phrase at the end of the text")
        << QStringList{"vai al"} << 3 << "poi vai al"
        << "poi vai al" << QStringList{"Link non corretto"} << QList<int>{0};
    // Words between the phrase and the number stay; the window of 12 reaches past número.
    QTest::newRow("words before the number stay")
        << QStringList{"pasa al"} << 12 << "pasa al número 2."
        << "pasa al número <2>." << QStringList{"Link 2"} << QList<int>{1};
    // Several blanks before the number become one, and the word page stays.
    QTest::newRow("page kept, blanks before the number become one")
        << QStringList{"turn to"} << 10 << "turn to page   2."
        << "turn to page <2>." << QStringList{"Link 2"} << QList<int>{1};
    // A number glued to the preceding word gets a blank before its link: n.12 becomes n. <12>.
    QTest::newRow("number right after a word")
        << QStringList{"vai al"} << 5 << "vai al n.12"
        << "vai al n. <12>" << QStringList{"Link 12"} << QList<int>{1};
    // With window 12, pasa al reaches the <2> the longer phrase made, and logs it as already
    // processed instead of linking twice.
    QTest::newRow("wide window meets a converted link")
        << QStringList{"pasa al número", "pasa al"} << 12 << "pasa al número 2"
        << "pasa al número <2>" << QStringList{"Link 2", "Link già processato"} << QList<int>{1, 0};
    // An empty phrase never matches, yet keeps its own zero in counts.
    QTest::newRow("empty phrase ignored") << QStringList{"", "al"} << 3 << "al 7"
                                          << "al <7>" << QStringList{"Link 7"} << QList<int>{0, 1};
    // An exclusion spares the occurrences it overlaps, wherever it stands in the list, and counts
    // them; the others still link.
    QTest::newRow("exclusion spares what it covers")
        << QStringList{"!igual al número", "al número"} << 3
        << "Si es igual al número 6, pasa al número 7."
        << "Si es igual al número 6, pasa al número <7>." << QStringList{"Link 7"}
        << QList<int>{1, 1};
    // Listed after the phrase and covering only its start, el, the exclusion Anota el still spares
    // the 45. The lowercase exclusion matches the capital in Anota, as phrases do.
    QTest::newRow("exclusion after the phrase, overlapping its start")
        << QStringList{"el número", "!anota el"} << 3 << "Anota el número 45 y lee el número 3."
        << "Anota el número 45 y lee el número <3>." << QStringList{"Link 3"} << QList<int>{1, 1};
    // An exclusion that does not occur in the text spares nothing and counts 0.
    QTest::newRow("exclusion elsewhere in the text spares nothing")
        << QStringList{"!anota el número", "el número"} << 3 << "Anota la clave; pasa el número 4"
        << "Anota la clave; pasa el número <4>" << QStringList{"Link 4"} << QList<int>{0, 1};
    // A lone ! is taken as an ordinary phrase, not an empty exclusion, so Ah! 5 links the 5.
    QTest::newRow("a lone ! is a phrase")
        << QStringList{"!"} << 3 << "Ah! 5 monete"
        << "Ah! <5> monete" << QStringList{"Link 5"} << QList<int>{1};
}

void TstTextImport::linkConversion()
{
    QFETCH(QStringList, phrases);
    QFETCH(int, window);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QStringList, log);
    QFETCH(QList<int>, counts);
    TextImporter importer(options(phrases, window));
    QString appo = text;
    // Links rewrites the string in place, while log and counts build up on the importer.
    importer.Links(appo);
    QCOMPARE(appo, expected);
    QCOMPARE(importer.log(), log);
    // A row may list fewer counts than phrases. resize pads the missing ones with zeros before the
    // comparison.
    if (counts.size() < phrases.size())
        counts.resize(phrases.size());
    QCOMPARE(importer.counts(), counts);
}

void TstTextImport::addingLines_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    // Without joining, lines are separated by CRLF, and a line ending in a full stop gets a blank
    // after it: uno and due. give "uno\r\ndue. ".
    QTest::newRow("lines kept") << false << QStringList{"uno", "due."} << "uno\r\ndue. ";
    // Blank lines are dropped only while nothing has been added yet; a later blank line stays as
    // an empty line.
    QTest::newRow("blank lines at the start dropped")
        << false << QStringList{"", "", "uno", "", "due"} << "uno\r\n\r\ndue";
    // Joining glues lines with a blank until a line ends in a full stop. That line gets its blank
    // and then CRLF: "grotta buia. \r\nPoi".
    QTest::newRow("joined into a sentence")
        << true << QStringList{"Entri nella grotta", "buia.", "Poi esci"}
        << "Entri nella grotta buia. \r\nPoi esci";
    // ? and : also end a line, without the blank, while ; does not, so ora and basta; are joined.
    QTest::newRow("question and colon end a line")
        << true << QStringList{"Chi sei?", "Dimmi:", "ora", "basta;", "fine"}
        << "Chi sei?\r\nDimmi:\r\nora basta;\r\nfine";
}

void TstTextImport::addingLines()
{
    QFETCH(bool, join);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QString appo;
    for (const QString &l : lines)
        TextImporter::AggiungiStringa(appo, l, join);
    QCOMPARE(appo, expected);
}

void TstTextImport::numberLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("number");
    QTest::newRow("plain") << "12" << true;
    // Leading blanks and a + sign are allowed. A trailing blank, text after the digits,
    // hexadecimal forms, a tab, an empty line or a lone sign are rejected.
    QTest::newRow("leading blanks") << "   12" << true;
    QTest::newRow("sign") << "+7" << true;
    QTest::newRow("trailing blank") << "12 " << false;
    QTest::newRow("text after") << "12." << false;
    QTest::newRow("hexadecimal") << "$1F" << false;
    QTest::newRow("0x") << "0x10" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign only") << "-" << false;
    // 99999999999 exceeds a 32-bit int, whose maximum is 2147483647, and is rejected.
    QTest::newRow("beyond 32 bits") << "99999999999" << false;
    QTest::newRow("tab") << "\t3" << false;
}

void TstTextImport::numberLines()
{
    QFETCH(QString, line);
    QFETCH(bool, number);
    QCOMPARE(TextImporter::isNumberLine(line), number);
}

void TstTextImport::bookLayout_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<bool>("join");
    QTest::addColumn<QStringList>("book");

    // vai al 2 becomes a link, the number line " 2" keeps its blank in the record, and lines
    // ending in a full stop get a trailing blank.
    QTest::newRow("two paragraphs")
        << QStringList{"1", "Sei in un bosco.", "vai al 2", " 2", "Fine."} << false
        << kHeader + record("1", {"Sei in un bosco. ", "vai al <2>"}) + record(" 2", {"Fine. "});
    // A number line with no text yields a paragraph with one empty text line.
    QTest::newRow("only a number line") << QStringList{"5"} << false << kHeader + record("5", {""});
    // A number line right after another closes the first as an empty paragraph.
    QTest::newRow("two number lines in a row")
        << QStringList{"1", "2", "testo"} << false
        << kHeader + record("1", {""}) + record("2", {"testo"});
    QTest::newRow("number line last opens an empty paragraph")
        << QStringList{"1", "testo vai al 2", "2"} << false
        << kHeader + record("1", {"testo vai al <2>"}) + record("2", {""});
    QTest::newRow("joined lines") << QStringList{"1", "Entri nella grotta", "buia.", "Esci"} << true
                                  << kHeader + record("1", {"Entri nella grotta buia. ", "Esci"});
    // A text line END stays inside the paragraph, written as "END " with a trailing blank, and x
    // follows it in the same record.
    QTest::newRow("a text line END stays text")
        << QStringList{"1", "END", "x"} << false << kHeader + record("1", {"END ", "x"});
}

void TstTextImport::bookLayout()
{
    QFETCH(QStringList, input);
    QFETCH(bool, join);
    QFETCH(QStringList, book);
    // Only vai al is a phrase here. The CRLF input is encoded in Windows-1252, and the book, all
    // of whose characters fit that encoding, is decoded the same way and compared whole, header
    // included.
    TextImporter importer(options({"vai al"}, 3, join));
    const ImportResult r = importer.run(win1252::encode(crlf(input)));
    QVERIFY(r.ok);
    QCOMPARE(win1252::decode(r.book), crlf(book));
}

void TstTextImport::notAGamebookFails_data()
{
    QTest::addColumn<QByteArray>("input");
    // Input must start with a number line. Leading text, a leading blank line, no bytes at all or
    // a single text line all fail.
    QTest::newRow("text first") << QByteArray("C'era una volta\r\n1\r\nx\r\n");
    QTest::newRow("blank first") << QByteArray("\r\n1\r\nx\r\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("a lone text line") << QByteArray("ciao");
}

void TstTextImport::notAGamebookFails()
{
    QFETCH(QByteArray, input);
    TextImporter importer(options({"al"}));
    const ImportResult r = importer.run(input);
    QVERIFY(!r.ok);
    // Failure gives this fixed message, no book bytes, and a log without the results section.
    QCOMPARE(r.error, QStringLiteral("Errore nel caricare il file."));
    QVERIFY(r.book.isEmpty());
    QVERIFY(!r.log.contains(QStringLiteral("Risultati:")));
}

void TstTextImport::resultsAndTotals_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("total");
    QTest::newRow("none") << 0 << "."
                          << "Totale di 0 link convertiti";
    QTest::newRow("one") << 1 << "."
                         << "Totale di 1 link convertiti";
    QTest::newRow("thousands, Italian") << 1234 << "."
                                        << "Totale di 1.234 link convertiti";
    QTest::newRow("thousands, English") << 1234 << ","
                                        << "Totale di 1,234 link convertiti";
}

void TstTextImport::resultsAndTotals()
{
    QFETCH(int, links);
    QFETCH(QString, separator);
    QFETCH(QString, total);
    QString text = QStringLiteral("1\r\n");
    // One paragraph with the given number of lines "vai al N", where N = i % 900 + 2, so N runs
    // from 2 to 901 and then repeats: i = 0 gives 2, and i = 900 gives 2 again.
    for (int i = 0; i < links; ++i)
        text += QStringLiteral("vai al %1\r\n").arg(i % 900 + 2);
    text += QStringLiteral("fine\r\n");
    text += QStringLiteral("non vai al 3\r\n"); // spared by the exclusion: not in the total
    // torna al never occurs, and the exclusion spares the last line.
    ImportOptions o = options({"vai al", "torna al", "!non vai al"});
    // The separator appears only in the total: with 1234 links the phrase line reads "vai al :
    // 1234", while the total reads 1.234 or 1,234.
    o.groupSeparator = separator;
    TextImporter importer(o);
    const ImportResult r = importer.run(text.toLatin1());
    QVERIFY(r.ok);
    QCOMPARE(r.total, links);
    // The last eight log lines are the results block: blank-space lines around Risultati:, one
    // "phrase : count" line per phrase in list order (the exclusion with its spared count), then
    // the total.
    const QStringList tail = r.log.mid(r.log.size() - 8);
    QCOMPARE(tail, (QStringList{" ", "Risultati:", " ", "vai al : " + QString::number(links),
                                "torna al : 0", "!non vai al : 1", " ", total}));
    // Before the results, the log starts with the paragraph's number line as read.
    QCOMPARE(r.log.first(), QStringLiteral("1"));
}

void TstTextImport::utf8AndWindows1252Input()
{
    const QString text = QStringLiteral("1\r\nPerché è così? vai al 2\r\n2\r\nFine\r\n");
    // The same text as UTF-8, as Windows-1252 and as UTF-8 after a byte order mark must import
    // alike. A plain HEADER first line comes with a book that decodes from Windows-1252.
    for (const QByteArray &bytes :
         {text.toUtf8(), win1252::encode(text), QByteArray("\xEF\xBB\xBF") + text.toUtf8()}) {
        TextImporter importer(options({"vai al"}));
        const ImportResult r = importer.run(bytes);
        QVERIFY(r.ok);
        QVERIFY(r.book.startsWith("HEADER\r\n"));
        QVERIFY2(win1252::decode(r.book).contains(QStringLiteral("Perché è così? vai al <2>")),
                 r.book.constData());
    }
    // a character Windows-1252 cannot hold is kept: the book is written in UTF-8
    TextImporter importer(options({"go to"}));
    const ImportResult r = importer.run(QStringLiteral("1\r\nΩ go to 2\r\n2\r\nx\r\n").toUtf8());
    QVERIFY(r.ok);
    // With Ω, which Windows-1252 lacks, the book opens with HEADER4 and then HEADER3, and it reads
    // back as UTF-8.
    QVERIFY(r.book.startsWith("HEADER4\r\nHEADER3\r\n"));
    QVERIFY(QString::fromUtf8(r.book).contains(QStringLiteral("Ω go to <2>")));
}

void TstTextImport::writtenBookReadsBack()
{
    const QString text = QStringLiteral("1\r\nvai al 2 o vai al 3\r\n2\r\nÈ la fine. torna al 1\r\n"
                                        "3\r\nΩ\r\n");
    for (const QString &symbols :
         {QStringLiteral("<>"), QStringLiteral("[]"), QStringLiteral("§§")}) {
        ImportOptions o = options({"vai al", "torna al"});
        o.linkIn = symbols.at(0);
        o.linkOut = symbols.at(1);
        TextImporter importer(o);
        const ImportResult r = importer.run(text.toUtf8());
        QVERIFY(r.ok);
        Book book;
        LoadOptions load;
        load.symbols = LinkSymbols{symbols.at(0), symbols.at(1)};
        const LoadResult loaded = CaricaLibroDaDati(book, r.book, "x.rfx", load);
        QVERIFY2(loaded.ok(), qPrintable(loaded.message));
        QCOMPARE(book.listaParagrafi.count(), 3);
        // link_a holds a paragraph's targets in text order: paragraph 1 links 2 then 3, and
        // paragraph 2 links back to 1.
        QCOMPARE(book.listaParagrafi.at(0)->link_a[0], 2);
        QCOMPARE(book.listaParagrafi.at(0)->link_a[1], 3);
        QCOMPARE(book.listaParagrafi.at(1)->link_a[0], 1);
        QCOMPARE(book.listaParagrafi.at(1)->testo,
                 QStringLiteral("È la fine. torna al ") + symbols.at(0) + "1" + symbols.at(1));
        QCOMPARE(book.listaParagrafi.at(2)->testo, QStringLiteral("Ω"));
    }
}

void TstTextImport::savesBookAndLogBeside()
{
    const QString dir = TestEnv::current().makeDir("save");
    const QString out = dir + "/libro.rfx";
    TextImporter importer(options({"vai al"}));
    const ImportResult r = importer.run("1\r\nvai al 2\r\n2\r\nè\r\n");
    QVERIFY(r.ok);
    // saveImport returns an empty string on success and writes the book bytes unchanged;
    // importLogPath puts the log beside the book as links.txt.
    QCOMPARE(saveImport(r, out), QString());
    QCOMPARE(readBytes(out), r.book);
    QCOMPARE(importLogPath(out), dir + "/links.txt");
    const QByteArray log = readBytes(dir + "/links.txt");
    // The log file holds the number lines and one line per link, followed by the results.
    QVERIFY(log.startsWith("1\r\nLink 2\r\n2\r\n \r\nRisultati:\r\n"));
    QVERIFY(log.endsWith("Totale di 1 link convertiti\r\n"));
    // Every line end is CRLF: the number of \n equals the number of \r\n, so no bare LF is
    // written.
    QCOMPARE(log.count('\n'), log.count("\r\n"));
    // a folder that does not exist is reported, nothing is written
    QVERIFY(!saveImport(r, dir + "/missing/libro.rfx").isEmpty());
    QVERIFY(!QFile::exists(dir + "/missing/links.txt"));
}

void TstTextImport::phraseListFiles()
{
    const QStringList phrases{"vai al", "torna all'", "ve al"};
    // phraseListFile ends every phrase with CRLF, the last one included.
    const QByteArray bytes = TextImporter::phraseListFile(phrases);
    QCOMPARE(bytes, QByteArray("vai al\r\ntorna all'\r\nve al\r\n"));
    QCOMPARE(TextImporter::readPhraseList(bytes), phrases);
    // Reading accepts bare LF, skips empty lines and decodes UTF-8, so và keeps its accent.
    QCOMPARE(TextImporter::readPhraseList("a\n\nb\r\n"), (QStringList{"a", "b"}));
    QCOMPARE(TextImporter::readPhraseList(QStringLiteral("và al\r\n").toUtf8()),
             QStringList{QStringLiteral("và al")});
}

void TstTextImport::readyListsFindEveryChoice_data()
{
    QTest::addColumn<QString>("language");
    // The loop below takes the first run of digits in each choice as its expected link target.
    QTest::addColumn<QStringList>("choices"); // one number each

    QTest::newRow("eng") << "eng"
                         << QStringList{"If you open the door, turn to 2.",
                                        "Turning to 2, you see the sea.",
                                        "If you flee, turn immediately to 2.",
                                        "To fight, turn to paragraph 2.",
                                        "Otherwise turn to section 2.",
                                        "If not, go to 2.",
                                        "Go to paragraph 2.",
                                        "To rest, proceed to 2.",
                                        "You may return to 2.",
                                        "Return to section 2.",
                                        "Then go on to 2.",
                                        "Now turn to page 2.",
                                        "Turn back to 2.",
                                        "Go back to 2.",
                                        "Turn now to 2.",
                                        "Then quickly to paragraph 2."};
    QTest::newRow("ita") << "ita"
                         << QStringList{"Se apri la porta vai al 2.",
                                        "Altrimenti vai al paragrafo 2.",
                                        "Se fuggi torna al 2.",
                                        "Poi prosegui al 2.",
                                        "Oppure prosegui al paragrafo 2.",
                                        "Se hai la chiave vai all'8.",
                                        "Ritorna al 2.",
                                        "Passa al 2.",
                                        "Continua al paragrafo 2.",
                                        "Recati al 2.",
                                        "Vai alla sezione 2.",
                                        "Leggi il 2.",
                                        "Va' al 2.",
                                        "Se hai la chiave vai all’8.",
                                        "Vai allora al 2.",
                                        "Vai quindi al paragrafo 2.",
                                        "Vai al n. 2.",
                                        "Torna indietro al 2."};
    QTest::newRow("esp") << "esp"
                         << QStringList{"Si abres la puerta, pasa al número 2.",
                                        "Pasando al número 2 verás el mar.",
                                        "Si huyes, pasas al 2.",
                                        "Dirígete al número 2.",
                                        "Ve a la sección 2.",
                                        "Ve al 2.",
                                        "Vuelve al 2.",
                                        "Vuelve a la sección 2.",
                                        "Pasa a la sección 2.",
                                        "Sigue en el 2.",
                                        "Ve al párrafo 2.",
                                        "Pasa al 2.",
                                        "Pasa entonces al número 2.",
                                        "En ese caso al número 2.",
                                        "Puedes pasar al número 2.",
                                        "Pasa el número 2.",
                                        "Y ahora al número 2.",
                                        "Pasa entonces al 2."};
}

void TstTextImport::readyListsFindEveryChoice()
{
    QFETCH(QString, language);
    QFETCH(QStringList, choices);
    const QStringList phrases = readyList(language);
    // An empty list here means the ready list file could not be read.
    QVERIFY(!phrases.isEmpty());
    // Longer phrases first: none may come after a shorter one found inside it.
    for (qsizetype i = 0; i < phrases.size(); ++i)
        for (qsizetype j = i + 1; j < phrases.size(); ++j)
            QVERIFY2(!phrases.at(j).contains(phrases.at(i)),
                     qPrintable(phrases.at(i) + " before " + phrases.at(j)));

    // All choices go into paragraph 1, one per line, and paragraph 2 follows so that the common
    // target exists.
    QString text = QStringLiteral("1\r\n");
    for (const QString &choice : choices)
        text += choice + QStringLiteral("\r\n");
    text += QStringLiteral("2\r\nFine.\r\n");
    TextImporter importer(options(phrases));
    const ImportResult r = importer.run(text.toUtf8());
    QVERIFY(r.ok);
    // The total must equal the number of choices: one link per choice overall.
    QCOMPARE(r.total, int(choices.size()));
    Book book;
    QVERIFY(CaricaLibroDaDati(book, r.book, "x.rfx", LoadOptions()).ok());
    QCOMPARE(book.listaParagrafi.count(), 2);
    // Every choice becomes a link to its number and keeps all its words.
    const QStringList lines = book.listaParagrafi.at(0)->testo.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), choices.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString number =
            QRegularExpression(QStringLiteral("\\d+")).match(choices.at(i)).captured();
        // Each line must hold its own number inside <> after a blank. Removing <, > and blanks
        // from both sides must then leave equal strings, so no word is lost or added.
        QVERIFY2(lines.at(i).contains(" <" + number + ">"), qPrintable(lines.at(i)));
        // The link always stands after one blank, also in "all'8".
        QCOMPARE(QString(lines.at(i)).remove('<').remove('>').remove(' '),
                 QString(choices.at(i)).remove(' '));
    }
}

void TstTextImport::readyListsLeaveOtherNumbers_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // Numbers that are no paragraph: a count, a die, a code to note, a range.
    QTest::newRow("esp count") << "esp"
                               << "El número de soldados es 5.";
    QTest::newRow("esp code") << "esp"
                              << "Anota el número 45 en tu Hoja de Aventura.";
    QTest::newRow("esp die") << "esp"
                             << "Si sacas el número 6, ganas la apuesta.";
    QTest::newRow("esp die result") << "esp"
                                    << "Obtienes el número 3 en el dado.";
    QTest::newRow("esp threshold") << "esp"
                                   << "Si es igual o superior al número 8, ganas.";
    QTest::newRow("esp range") << "esp"
                               << "Tira un dado: del 1 al 6.";
    QTest::newRow("ita range") << "ita"
                               << "Tira un dado: dal 1 al 6.";
    QTest::newRow("ita count") << "ita"
                               << "Il numero di soldati è 5.";
    QTest::newRow("eng range") << "eng"
                               << "Roll a die: 1 to 6.";
    QTest::newRow("eng score") << "eng"
                               << "Add 2 to your SKILL score.";
    QTest::newRow("eng loss") << "eng"
                              << "Lose 1 to 3 STAMINA points.";
}

void TstTextImport::readyListsLeaveOtherNumbers()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    const QStringList phrases = readyList(language);
    QVERIFY(!phrases.isEmpty());
    // The window is 3, as in readyListsFindEveryChoice, so both tests run the same lists under the
    // same options.
    TextImporter importer(options(phrases));
    QString appo = text;
    importer.Links(appo);
    // Only the text is compared; the log and counts are not checked here.
    QCOMPARE(appo, text);
}

RAMIFEX_TEST_MAIN(TstTextImport)
#include "tst_textimport.moc"
