// Game marks in the outputs a reader reads: hidden, or as short notes, on plain and on rich text;
// the adventure sheet of the e-book; the game the playable book carries; and a book without
// marks exported byte for byte as before.

#include "gamebook.h"
#include "testenv.h"
#include "zipmembers.h"

#include "core/export/epubexporter.h"
#include "core/export/gameprint.h"
#include "core/export/htmlexporter.h"
#include "core/export/playexporter.h"
#include "core/export/rtfexporter.h"
#include "core/export/tweeexporter.h"
#include "core/export/txtexporter.h"
#include "core/i18n/translator.h"
#include "core/model/bookfile.h"
#include "core/model/listaparagrafi.h"

#include <QCryptographicHash>
#include <QtTest>
#include <QXmlStreamReader>

namespace {

gameprint::Words englishWords()
{
    gameprint::Words w;
    w.codeword = QStringLiteral("codeword: %1");
    w.ifHeld = QStringLiteral("if %1");
    w.ifNot = QStringLiteral("if not %1");
    w.atLeast = QStringLiteral("%1 at least %2");
    w.atMost = QStringLiteral("%1 at most %2");
    w.between = QStringLiteral("%1 from %2 to %3");
    return w;
}

// Any mode other than "notes" gives Hide, so a misspelt mode in a data row runs the hiding case
// without complaint.
gameprint::Printing printing(const QString &mode)
{
    gameprint::Printing p;
    p.mode = mode == "notes" ? gameprint::Mode::Notes : gameprint::Mode::Hide;
    p.words = englishWords();
    return p;
}

/**
 * A document written as text: lines apart by "\n", bold between asterisks, "#" a bookmark.
 * "Go @+brass *key*@ now." is three runs, the middle one bold.
 */
rtf::Document richDoc(const QString &notation)
{
    // Each line of the notation becomes one paragraph, and each paragraph starts plain, because
    // the format and the text are declared inside the loop.
    rtf::Document doc;
    for (const QString &line : notation.split(QLatin1Char('\n'))) {
        rtf::Paragraph p;
        rtf::CharFormat format;
        QString text;
        // The offset counts only the characters that land in runs, not '*' or '#'. So a bookmark
        // sits at a place in the paragraph's plain text: in "Read @+la#mp@ on." it gets offset 9,
        // the length of "Read @+la".
        int offset = 0;
        // The run takes the format in force before the toggle. Empty text makes no run, so "**" or
        // a leading '*' adds nothing.
        const auto flush = [&] {
            if (!text.isEmpty())
                p.runs.append(rtf::Run{text, format});
            text.clear();
        };
        for (const QChar c : line) {
            if (c == QLatin1Char('*')) {
                flush();
                // The toggle comes after flush, so the text read before the asterisk keeps its old
                // format.
                format.bold = !format.bold;
            } else if (c == QLatin1Char('#')) {
                // Every bookmark gets the same name; only its offset matters to shown.
                p.bookmarks.append(rtf::Bookmark{QStringLiteral("b"), offset, 0});
            } else {
                text += c;
                ++offset;
            }
        }
        // This closes the last run of the line; bold left open at the end of a line ends with the
        // line.
        flush();
        doc.paragraphs.append(p);
    }
    return doc;
}

/** The document in the notation richDoc reads. */
QString shown(const rtf::Document &doc)
{
    // Inverse of richDoc, so that a test can compare a whole document with one string.
    QStringList lines;
    for (const rtf::Paragraph &p : doc.paragraphs) {
        QString line;
        int offset = 0;
        // Adds a '#' for each bookmark whose offset lies in [from, to), one per bookmark when
        // several share a place.
        const auto marks = [&](QString &text, int from, int to) {
            for (const rtf::Bookmark &b : p.bookmarks) {
                if (b.offset >= from && b.offset < to)
                    text += QLatin1Char('#');
            }
        };
        for (const rtf::Run &run : p.runs) {
            QString text;
            for (const QChar c : run.text) {
                // A bookmark is written before the character at its offset, and inside the run's
                // text, so it falls within the asterisks of a bold run.
                marks(text, offset, offset + 1);
                text += c;
                ++offset;
            }
            // Each bold run is wrapped on its own, so two adjacent bold runs show as "*a**b*"
            // rather than "*ab*".
            line += run.format.bold ? QLatin1Char('*') + text + QLatin1Char('*') : text;
        }
        // Bookmarks at or past the end of the text, whatever their offset, are written at the end
        // of the line.
        marks(line, offset, INT_MAX);
        lines << line;
    }
    // Joined with "\n", the separator richDoc splits on.
    return lines.join(QLatin1Char('\n'));
}

/** The first XML error of a document, empty when it is well formed. */
QString xmlError(const QByteArray &data)
{
    QXmlStreamReader r(data);
    // The reader stops at the first error, so atEnd is reached either way and the loop ends.
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? r.errorString() : QString();
}

QByteArray digest(const QByteArray &bytes)
{
    // The first 16 hex digits of SHA-256 (64 bits), the form the expected digests are written in.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

// A fixed identifier, so the exports that carry one (e-book, playable page, twee) come out the
// same on every run.
const QString kIdentity = QStringLiteral("2f1c6d1e-7b9a-4e0b-9d3c-5a8e1f2b3c4d");

} // namespace

// QtTest runs initTestCase first. Each slot with a _data partner then runs once per row that
// partner adds.
class TstGamePrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsPlainText_data();
    void printsPlainText();
    void printsRichText_data();
    void printsRichText();
    void everyOutputPrintsTheMarksAsAsked_data();
    void everyOutputPrintsTheMarksAsAsked();
    void ebookHasAnAdventureSheet();
    void playablePageCarriesTheGame();
    void bookWithoutMarksIsExportedAsBefore_data();
    void bookWithoutMarksIsExportedAsBefore();
};

// This has to come before any export, because the notes and the sheet take their words from these
// files. The e-book digest row swaps the folder for a while and puts it back.
void TstGamePrint::initTestCase()
{
    // The notes and the sheet speak the book's language, from the language files.
    Translator::instance().setLangDir(QStringLiteral(RAMIFEX_LANGUAGES));
}

void TstGamePrint::printsPlainText_data()
{
    // mode is "hide" or "notes". symbols is the opening and closing link character. text is the
    // input and printed is the expected result.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    const QString angle = QStringLiteral("<>");
    QTest::newRow("hidden between sentences")
        << "hide" << angle << "You find a key. @+brass key@ Turn to <12>."
        << "You find a key. Turn to <12>.";
    // A hidden mark takes the blank before it with it, so the full stop closes up to the word.
    QTest::newRow("hidden before a full stop") << "hide" << angle << "Note it @*Crimson@."
                                               << "Note it.";
    QTest::newRow("hidden right before a link")
        << "hide" << angle << "If you have it, @?brass key@<12>."
        << "If you have it, <12>.";
    // Marks that touch go as one, and only one blank stays between the words around them.
    QTest::newRow("marks that touch") << "hide" << angle << "x @+a@@+b@ y"
                                      << "x y";
    QTest::newRow("marks a blank apart") << "hide" << angle << "x @+a@ @stamina -2@ y"
                                         << "x y";
    // A line made only of marks and blanks goes with its own "\r\n", not leaving an empty line.
    QTest::newRow("a line of marks goes")
        << "hide" << angle << "Line one.\r\n@+lamp@ @gold +10@\r\nLine two."
        << "Line one.\r\nLine two.";
    // When the last line goes, the line break before it goes too, so no trailing "\r\n" is left.
    QTest::newRow("the last line of marks goes") << "hide" << angle << "Text.\r\n@stamina =20@"
                                                 << "Text.";
    // An address with an @ and the near-marks written after it are expected back unchanged; only
    // "@+lamp@" goes, with its blank.
    QTest::newRow("e-mail and near-marks stay")
        << "hide" << angle << "Write to keeper@example.org @+lamp@ now, @#notes@ @?@ @+x, y@"
        << "Write to keeper@example.org now, @#notes@ @?@ @+x, y@";
    QTest::newRow("no marks") << "hide" << angle << "Just <3> text."
                              << "Just <3> text.";
    QTest::newRow("every kind as a note")
        << "notes" << angle
        << "@+brass key@ @-brass key@ @*Crimson@ @gold +10@ @stamina -2@ @stamina =20@"
        << "[+ brass key] [- brass key] [codeword: Crimson] [gold +10] [stamina -2] "
           "[stamina = 20]";
    // "5.." prints as at least, "..0" as at most and "2..6" as from..to. A '!' gives the "if not"
    // form. The link right after each note is kept.
    QTest::newRow("every condition as a note")
        << "notes" << angle
        << "@?brass key@<1> @!Crimson@<2> @?gold 5..@<3> @?stamina ..0@<4> @!gold 2..6@<5>"
        << "[if brass key]<1> [if not Crimson]<2> [if gold at least 5]<3> "
           "[if stamina at most 0]<4> [if not gold from 2 to 6]<5>";
    // With "[]" as link brackets, the notes are expected in round brackets, so that no note reads
    // as a link.
    QTest::newRow("notes in round brackets where links take the square ones")
        << "notes"
        << "[]"
        << "Take it @+key@ and go @?key@ [12]."
        << "Take it (+ key) and go (if key) [12].";
}

void TstGamePrint::printsPlainText()
{
    QFETCH(QString, mode);
    QFETCH(QString, symbols);
    QFETCH(QString, text);
    QFETCH(QString, printed);
    // Needs two characters in symbols: the opening and the closing link character.
    const LinkSymbols links{symbols.at(0), symbols.at(1)};
    QCOMPARE(gameprint::printedText(text, links, printing(mode)), printed);
    // The rich text of the same lines prints the same.
    rtf::Document doc = rtf::Document::fromPlainText(text);
    gameprint::printDocument(doc, links, printing(mode));
    QCOMPARE(doc.plainText(), printed);
}

void TstGamePrint::printsRichText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    // A mark whose runs differ in format is removed whole, together with the blank before it.
    QTest::newRow("a mark split by bold goes whole") << "hide"
                                                     << "Go @+brass *key*@ now."
                                                     << "Go now.";
    // The note is expected in the format of the mark's '@', which is plain here, so no asterisks
    // come round it.
    QTest::newRow("a mark split by bold as a note, in its first character's format")
        << "notes"
        << "Go @+brass *key*@ now."
        << "Go [+ brass key] now.";
    QTest::newRow("a note in bold") << "notes"
                                    << "Go *@+brass key@* now."
                                    << "Go *[+ brass key]* now.";
    QTest::newRow("inside a bold stretch") << "hide"
                                           << "*Take @+key@ it*"
                                           << "*Take it*";
    // The mark starts plain and ends inside a bold run; once it goes, the bold " and" keeps its
    // format.
    QTest::newRow("the closing @ in bold") << "hide"
                                           << "*Go* @+brass key*@ and* on"
                                           << "*Go* *and* on";
    QTest::newRow("right before a link") << "hide"
                                         << "If so @?key@<12>."
                                         << "If so <12>.";
    QTest::newRow("an e-mail in bold stays") << "hide"
                                             << "*a@b.com* and @+x@."
                                             << "*a@b.com* and.";
    QTest::newRow("a line of marks goes") << "hide"
                                          << "Intro.\n@+lamp@ *@gold +1@*\nGo on."
                                          << "Intro.\nGo on.";
    // Removing "@+lamp@ " moves the bookmark from offset 13 back to 5, so it stays before "on".
    QTest::newRow("a bookmark after a mark moves back") << "hide"
                                                        << "Read @+lamp@ #on."
                                                        << "Read #on.";
    // A bookmark inside a removed mark goes to where the mark began: offset 9 becomes 5.
    QTest::newRow("a bookmark inside a mark goes to its place") << "hide"
                                                                << "Read @+la#mp@ on."
                                                                << "Read #on.";
}

void TstGamePrint::printsRichText()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, printed);
    rtf::Document doc = richDoc(text);
    // Default link symbols. The "<12>" link row shows these take angle brackets.
    gameprint::printDocument(doc, LinkSymbols(), printing(mode));
    QCOMPARE(shown(doc), printed);
}

void TstGamePrint::everyOutputPrintsTheMarksAsAsked_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("has");
    // Strings from the built game book that must still appear once its marks are hidden, the
    // address among them.
    const QStringList hidden{"here.", "Back to the gate", "with the key open it",
                             "keeper@example.org"};
    const QStringList notes{"[+ brass key] [codeword: Crimson]", "[if brass key]",
                            "[stamina = 20] [gold +5]", "[stamina -2]", "keeper@example.org"};
    // Each format gives a "hidden" row and an "as notes" row.
    for (const char *format : {"html", "html-pages", "txt", "rtf", "epub"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(format) + " hidden"))
            << format << "hide" << hidden;
        QTest::newRow(qPrintable(QString::fromLatin1(format) + " as notes"))
            << format << "notes" << notes;
    }
}

void TstGamePrint::everyOutputPrintsTheMarksAsAsked()
{
    QFETCH(QString, format);
    QFETCH(QString, mode);
    QFETCH(QStringList, has);
    Book book;
    GameBook::build(book);
    ExportBook in = BookBuilder::exportInput(book, QStringLiteral("/libri/gate.rfx"));
    in.language = QStringLiteral("en");
    // Only gameMarks differs between the two rows of a format.
    in.gameMarks = mode == "notes" ? gameprint::Mode::Notes : gameprint::Mode::Hide;
    QString out;
    if (format == "html") {
        out = QString::fromLatin1(HtmlExporter::singleDocument(in));
    } else if (format == "html-pages") {
        // The pages of all paragraphs are joined, so the checks cover every paragraph.
        for (int i = 0; i < book.listaParagrafi.count(); ++i)
            out += QString::fromLatin1(HtmlExporter::paragraphDocument(in, i));
    } else if (format == "txt") {
        out = TxtExporter::text(in);
    } else if (format == "rtf") {
        RtfExportOptions options;
        options.mantenereFormat = true; // the shed's stored text splits its mark with bold
        out = QString::fromLatin1(RtfExporter::bytes(in, options));
    } else {
        EpubOptions options;
        options.language = QStringLiteral("en");
        QString error;
        const QByteArray epub = EpubExporter::bytes(in, options, &error);
        // One folder per mode, so the two e-book rows never share a file.
        const QString path = TestEnv::current().makeDir("epub" + mode) + "/b.epub";
        writeBytes(path, epub);
        // Only the first text part of the e-book is read; the checks below apply to that member
        // alone.
        out = QString::fromUtf8(
            ZipMembers::member(ZipMembers::unzip(path), QStringLiteral("OEBPS/part001.xhtml")));
    }
    // On failure the message shows the missing string and then the whole output.
    for (const QString &text : has)
        QVERIFY2(out.contains(text), qPrintable(text + "\n" + out));
    // No mark is left as written, whichever way they are printed.
    for (const char *mark : {"@+", "@*", "@?", "@stamina", "@gold", "key@", "Crimson@"})
        QVERIFY2(!out.contains(QLatin1String(mark)), mark);
    // Hiding must drop the names too, not just the '@' signs: no codeword and no score name may
    // appear anywhere.
    if (mode == "hide")
        QVERIFY(!out.contains("Crimson") && !out.contains("stamina"));
}

void TstGamePrint::ebookHasAnAdventureSheet()
{
    Book book;
    GameBook::build(book);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("sheet"));
    // One e-book per language, each checked for the sheet's place, contents and headings.
    for (const char *language : {"en", "it"}) {
        EpubOptions options;
        options.language = QLatin1String(language);
        const QString path = dir + "/" + language + ".epub";
        const ExportResult r =
            EpubExporter::write(BookBuilder::exportInput(book, dir + "/b.rfx"), options, path);
        // A failed write stops the test with the exporter's message.
        QVERIFY2(r.ok, qPrintable(r.message()));
        const QList<ZipMembers::Member> members = ZipMembers::unzip(path);
        const QByteArray sheet = ZipMembers::member(members, "OEBPS/sheet.xhtml");
        // The sheet must parse as XML; xmlError is empty only then.
        QVERIFY(xmlError(sheet).isEmpty());
        const QString text = QString::fromUtf8(sheet);
        const QString opf = QString::fromUtf8(ZipMembers::member(members, "OEBPS/content.opf"));
        const QString nav = QString::fromUtf8(ZipMembers::member(members, "OEBPS/nav.xhtml"));
        // After the title page, in the contents, scores at their start values, boxes to tick.
        QVERIFY(opf.contains("<itemref idref=\"title\"/>\n<itemref idref=\"sheet\"/>"));
        // Scores show their start values followed by two blanks; items and codewords each get an
        // empty ballot box (U+2610).
        for (const char *line : {"<p>stamina: 20  ", "<p>gold: 5  ", "<p>\u2610 brass key</p>",
                                 "<p>\u2610 Crimson</p>"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        const QStringList words =
            language == QLatin1String("en")
                ? QStringList{"Adventure Sheet", "Scores", "Items", "Codewords"}
                : QStringList{"Foglio d'avventura", "Punteggi", "Oggetti", "Parole chiave"};
        for (const QString &word : words)
            QVERIFY2(text.contains(word.toHtmlEscaped()) || text.contains(word), qPrintable(word));
        // The contents must link to the sheet as well as list it in the spine.
        QVERIFY(nav.contains("<a href=\"sheet.xhtml\">"));
    }
}

void TstGamePrint::playablePageCarriesTheGame()
{
    Book book;
    GameBook::build(book);
    // A name with an apostrophe, and a link to no paragraph before the guarded one: the guard
    // counts the choices the page shows.
    BookBuilder::addParagraph(book, 5,
                              QStringLiteral("A sign to <77>. Ann's map @?Ann's map@ leads to <4>."
                                             " @+Ann's map@"));
    // hideLocked is expected to appear as data-locked="hide" on the page.
    PlayOptions options;
    options.identifier = kIdentity;
    options.hideLocked = true;
    QString error;
    const QString page = QString::fromUtf8(
        PlayExporter::bytes(BookBuilder::exportInput(book, "/libri/gate.rfx"), options, &error));
    QVERIFY(error.isEmpty());
    // The names list is JSON, HTML-escaped inside the attribute; its first entry is the score
    // stamina with kind "s".
    QVERIFY(page.contains("<body class=\"game\" data-names=\"[{&quot;k&quot;:&quot;s&quot;,"
                          "&quot;n&quot;:&quot;stamina&quot;},"));
    // The apostrophe in "Ann's map" stays as written inside the double-quoted attribute; items
    // have kind "i".
    QVERIFY(page.contains("{&quot;k&quot;:&quot;i&quot;,&quot;n&quot;:&quot;Ann's map&quot;}"));
    QVERIFY(page.contains("data-locked=\"hide\""));
    QVERIFY(page.contains("<aside id=\"sheet\""));
    // The door: stamina lost on entering, the second choice needs the key (name 2).
    QVERIFY(page.contains("id=\"p3\" data-marks=\"{&quot;e&quot;:[[0,&quot;a&quot;,-2]],"
                          "&quot;g&quot;:[[1,[{&quot;n&quot;:2}]]]}\""));
    // The sign: the link to 77 is no choice, so the guarded link is the first choice.
    QVERIFY(page.contains("id=\"p5\" data-marks=\"{&quot;e&quot;:[[4,&quot;+&quot;]],"
                          "&quot;g&quot;:[[0,[{&quot;n&quot;:4}]]]}\""));
    // The marks are played, never shown; the e-mail address is text.
    for (const char *mark : {"@+", "@*", "@?", "@stamina", "@gold", "key@"})
        QVERIFY2(!page.contains(QLatin1String(mark)), mark);
    // The address must survive as text while every mark goes.
    QVERIFY(page.contains("keeper@example.org"));
    // The play code is expected inline, with the call "    play(s);" indented exactly four blanks.
    QVERIFY(page.contains("function sheetOf(p)") && page.contains("    play(s);\n"));
    // All the game code sits in one script element.
    QCOMPARE(page.count("<script>"), 1);

    // A book without marks has none of it.
    Book plain;
    // A plain book whose only '@' is in an address. The same options are used, so hideLocked alone
    // must add nothing.
    BookBuilder::addParagraph(plain, 1, QStringLiteral("Write to a@b.com <2>"));
    BookBuilder::addParagraph(plain, 2, QStringLiteral("The end."));
    const QString none = QString::fromUtf8(
        PlayExporter::bytes(BookBuilder::exportInput(plain, "/libri/p.rfx"), options, &error));
    for (const char *part :
         {"class=\"game\"", "data-names", "data-marks", "id=\"sheet\"", "sheetOf", "data-locked"})
        QVERIFY2(!none.contains(QLatin1String(part)), part);
}

void TstGamePrint::bookWithoutMarksIsExportedAsBefore_data()
{
    // The digests of the exports of the example book as they were before game marks: a book
    // without marks, or with `@` that make none, must come out of every export unchanged.
    QTest::addColumn<bool>("atSigns");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("digest");
    // Each row holds a format, the digest of the book as loaded, and the digest with the '@' text
    // added.
    const struct
    {
        const char *format;
        const char *plain;
        const char *atSigns;
    } rows[] = {
        {"html", "5bd8f17ffe87189d", "e3ebb74cd749092f"},
        {"html-pages", "81aae44f31e02fc8", "b8ca6270632453cb"},
        {"txt", "a1bf09073c24322a", "e0d6f48674f6332f"},
        {"rtf", "ea9e8517ca764d02", "e20a93e0465545d3"},
        {"rtf-formatted", "d08e578bacadcc3a", "9695b1523dabb1fd"},
        {"epub", "d5226dc9e1f0f1a0", "2d47763a6dd5322b"},
        {"play", "6892a7262a3f384c", "75c9a311e2e0d31c"},
        {"twee", "f89f374b17a4c0a5", "bf241df22f833c1b"},
    };
    // Two rows per format: the unchanged book, and the book with its first paragraph extended.
    for (const auto &row : rows) {
        QTest::newRow(row.format) << false << row.format << QByteArray(row.plain);
        QTest::newRow(qPrintable(QString::fromLatin1(row.format) + " with @"))
            << true << row.format << QByteArray(row.atSigns);
    }
}

void TstGamePrint::bookWithoutMarksIsExportedAsBefore()
{
    QFETCH(bool, atSigns);
    QFETCH(QString, format);
    QFETCH(QByteArray, digest);
    Book book;
    LoadOptions load;
    QVERIFY(CaricaLibro(book, QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"), load)
                .ok());
    if (atSigns) {
        // Text that looks like marks and is none: the plain text read, not the stored one.
        TParagrafo *p = book.listaParagrafi.at(0);
        // An address, a near-mark and a name with '@' in it. None of them is a mark, so nothing
        // may be noted or hidden.
        p->testo +=
            QStringLiteral(" Mail keeper@example.org, see @#notes@, @?@ and @+lamp, a@b@c.");
        p->stream.clear();
    }
    // Built by hand, not with exportInput, so that the file name and the program version written
    // into the outputs stay fixed.
    ExportBook in;
    in.lista = &book.listaParagrafi;
    in.titolo = book.libro_titolo;
    in.autore = book.libro_autore;
    in.versione = book.libro_versione;
    in.filename = QStringLiteral("/libri/the-lighthouse-keeper.rfx");
    in.programVersion = QStringLiteral("1.0");
    in.language = QStringLiteral("en");
    // Notes asked for change nothing either: there is nothing to note.
    in.gameMarks = gameprint::Mode::Notes;
    QString error;
    QByteArray out;
    if (format == "html") {
        out = HtmlExporter::singleDocument(in);
    } else if (format == "html-pages") {
        for (int i = 0; i < book.listaParagrafi.count(); ++i)
            out += ::digest(HtmlExporter::paragraphDocument(in, i));
    } else if (format == "txt") {
        out = TxtExporter::bytes(in);
    } else if (format.startsWith("rtf")) {
        RtfExportOptions options;
        // "rtf-formatted" sets both titoli and mantenereFormat; plain "rtf" clears both.
        options.titoli = options.mantenereFormat = format == "rtf-formatted";
        out = RtfExporter::bytes(in, options);
    } else if (format == "epub") {
        // The digests were taken with no language file to read: the e-book's own words (its
        // contents' heading) as the program writes them.
        const QString languages = Translator::instance().langDir();
        // An empty folder means no language file is found. The guard puts the old folder back even
        // when a failed check returns early from this slot.
        Translator::instance().setLangDir(TestEnv::current().makeDir("nolanguages"));
        const auto restore =
            qScopeGuard([&languages] { Translator::instance().setLangDir(languages); });
        EpubOptions options;
        options.identifier = kIdentity;
        options.language = QStringLiteral("en");
        // A fixed change time, so the package metadata comes out the same on every run.
        options.modified = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        // One folder per row value, so the two e-book rows never overwrite each other.
        const QString path = TestEnv::current().makeDir("golden" + QString::number(atSigns)) +
                             QStringLiteral("/b.epub");
        writeBytes(path, EpubExporter::bytes(in, options, &error));
        // The members, not the archive: compression may differ from one zlib to the next.
        for (const ZipMembers::Member &m : ZipMembers::unzip(path))
            out += m.name.toUtf8() + ::digest(m.data);
    } else if (format == "play") {
        PlayOptions options;
        options.identifier = kIdentity;
        options.language = QStringLiteral("en");
        out = PlayExporter::bytes(in, options, &error);
    } else {
        TweeOptions options;
        options.identifier = kIdentity;
        out = TweeExporter::bytes(in, options, &error);
    }
    // Formats that never set error leave it empty, so this check covers all of them.
    QVERIFY(error.isEmpty());
    // The whole output, or the joined digests for pages and e-book, must match the recorded value.
    QCOMPARE(::digest(out), digest);
}

// Builds the program's main function for this test class.
RAMIFEX_TEST_MAIN(TstGamePrint)
#include "tst_gameprint.moc"
