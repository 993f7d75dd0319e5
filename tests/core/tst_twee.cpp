// Twee 3 both ways: the story written for Twine tools and read back, and stories Twine writes.

#include "bookbuilder.h"
#include "testenv.h"

#include "core/export/tweeexporter.h"
#include "core/import/tweeimport.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Builds a paragraph through BookBuilder, fills its link fields from the text and sets note and
// flags, which default to off and empty.
void add(Book &book, qint32 n, const QString &titolo, const QString &testo, bool fisso = false,
         bool morte = false, bool finale = false, const QString &note = QString())
{
    TParagrafo &p = BookBuilder::addParagraph(book, n, testo, titolo);
    // Counted as the editor counts them, a link to 0 included.
    Parser(testo, QLatin1Char('<'), QLatin1Char('>'), p.link, p.link_a, &p.link_n);
    p.note = note;
    p.fisso = fisso;
    p.morte = morte;
    p.finale = finale;
}

// The default path is fixed because the exported IFID is derived from it: the same path gives the
// same identity, another path a different one.
ExportBook input(const Book &book, const QString &filename = QStringLiteral("/libri/storia.rfx"))
{
    return BookBuilder::exportInput(book, filename);
}

/** A small book with what a story can trip on: every flag, titles, a note, odd lines. */
void sampleBook(Book &book)
{
    book.libro_titolo = QStringLiteral("La torre");
    book.libro_versione = QStringLiteral("1.2");
    book.libro_autore = QStringLiteral("Anna Σ");
    add(book, 1, QStringLiteral("L'inizio"), QStringLiteral("Vai al <2> oppure al <12>."), true);
    // Paragraph 2 has no title and a CRLF text whose second line opens with "::", which Twee would
    // take for a passage header, plus brackets, braces and a backslash.
    add(book, 2, QString(),
        QStringLiteral("Prima riga\r\n:: non un passaggio\r\nsegno [ e { e \\ e\r\nal <3>"), false,
        false, false, QStringLiteral("rivedere"));
    // Braces and brackets in a title, which a passage header uses for tags and metadata, and a
    // character beyond the Basic Multilingual Plane in the text.
    add(book, 3, QStringLiteral("Morte {fredda} [sic]"), QStringLiteral("Sei morto. 😀"), false,
        true);
    add(book, 12, QStringLiteral("Fine"), QStringLiteral("Hai vinto."), false, false, true);
}

TweeImportResult import(Book &book, const QByteArray &twee)
{
    return ImportTwee(book, twee, LinkSymbols());
}

/** What the book keeps of each paragraph, one line each, for comparing two books. */
QStringList summary(const Book &book)
{
    QStringList out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo &p = *book.listaParagrafi.at(i);
        QStringList links;
        forEachLink(p, [&](qint32 n) { links << QString::number(n); });
        // One line per paragraph in list order: number|title|text|fisso, morte and finale as three
        // digits|note|links, so the CR-ended story below becomes "1||prima\r\nseconda <1>|000|a
        // b|1".
        out << QStringLiteral("%1|%2|%3|%4%5%6|%7|%8")
                   .arg(p.numero)
                   .arg(p.titolo, p.testo)
                   .arg(int(p.fisso))
                   .arg(int(p.morte))
                   .arg(int(p.finale))
                   .arg(p.note, links.join(QLatin1Char(',')));
    }
    return out;
}

} // namespace

class TstTwee : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesPassagesTagsAndStoryData();
    void roundTripKeepsEveryParagraphLinkAndFlag_data();
    void roundTripKeepsEveryParagraphLinkAndFlag();
    void roundTripKeepsTextTweeCouldMisread_data();
    void roundTripKeepsTextTweeCouldMisread();
    void gameMarksStayText();
    void storyReadsAsTheBookFileKeepsIt();
    void sharedNumbersAndBadIdentityAreRefused();
    void readsStoriesTwineWrites_data();
    void readsStoriesTwineWrites();
    void badInputIsRefusedWithItsLine_data();
    void badInputIsRefusedWithItsLine();
    void extweeReadsAndWritesOurStory();
};

void TstTwee::writesPassagesTagsAndStoryData()
{
    Book book;
    sampleBook(book);
    QString error;
    const QString twee = QString::fromUtf8(TweeExporter::bytes(input(book), TweeOptions(), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(twee.startsWith(QStringLiteral(":: StoryTitle\nLa torre\n\n:: StoryData\n")));
    // Flags become tags, title and note go into the header's JSON, <n> links become [[n]], and a
    // text line opening with "::" gains a backslash.
    QVERIFY(twee.contains(QStringLiteral(":: 1 [fixed] {\"title\":\"L'inizio\"}\n"
                                         "Vai al [[2]] oppure al [[12]].\n")));
    QVERIFY(twee.contains(QStringLiteral(":: 2 {\"note\":\"rivedere\"}\nPrima riga\n"
                                         "\\:: non un passaggio\n")));
    QVERIFY(twee.contains(QStringLiteral(":: 3 [deadly] ")));
    QVERIFY(twee.contains(QStringLiteral(":: 12 [final] ")));
    // CRLF line ends in the book's text are written as LF only.
    QVERIFY(!twee.contains(QLatin1Char('\r')));
    // The IFID is the book's identity: the one given, else derived from the file's path.
    const qsizetype data = twee.indexOf(QStringLiteral(":: StoryData\n")) + 13;
    const QJsonObject story =
        QJsonDocument::fromJson(
            twee.mid(data, twee.indexOf(QStringLiteral("\n\n"), data) - data).toUtf8())
            .object();
    QCOMPARE(story.value(QStringLiteral("start")).toString(), QStringLiteral("1"));
    QCOMPARE(story.value(QStringLiteral("author")).toString(), QStringLiteral("Anna Σ"));
    const QString derived = story.value(QStringLiteral("ifid")).toString();
    // An IFID derived from the path is an upper-case UUID whose version digit is 5; exporting
    // again gives the same bytes, and another path gives another IFID.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-"))
                .match(derived)
                .hasMatch());
    QCOMPARE(QString::fromUtf8(TweeExporter::bytes(input(book), TweeOptions(), &error)), twee);
    QVERIFY(!QString::fromUtf8(TweeExporter::bytes(input(book, QStringLiteral("/altri/storia.rfx")),
                                                   TweeOptions(), &error))
                 .contains(derived));
    TweeOptions given;
    // A given identifier in braces and lower case comes out bare and in upper case.
    given.identifier = QStringLiteral("{a1b2c3d4-0000-4000-8000-00000000000f}");
    QVERIFY(QString::fromUtf8(TweeExporter::bytes(input(book), given, &error))
                .contains(QStringLiteral("\"ifid\": \"A1B2C3D4-0000-4000-8000-00000000000F\"")));
}

void TstTwee::roundTripKeepsEveryParagraphLinkAndFlag_data()
{
    QTest::addColumn<QString>("book");
    QTest::newRow("sample") << QString();
    QTest::newRow("example book") << QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx");
}

void TstTwee::roundTripKeepsEveryParagraphLinkAndFlag()
{
    QFETCH(QString, book);
    Book before;
    if (book.isEmpty()) {
        sampleBook(before);
    } else {
        LoadOptions options;
        QVERIFY(CaricaLibro(before, book, options).ok());
    }
    QVERIFY(before.listaParagrafi.count() >= 4);
    QString error;
    const QByteArray twee = TweeExporter::bytes(input(before), TweeOptions(), &error);
    Book after;
    const TweeImportResult read = import(after, twee);
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.warnings.isEmpty());
    // The import must rebuild every paragraph as it was, with no warnings, and the header fields
    // must travel through StoryTitle and StoryData.
    QCOMPARE(summary(after), summary(before));
    QCOMPARE(after.libro_titolo, before.libro_titolo);
    QCOMPARE(after.libro_autore, before.libro_autore);
    QCOMPARE(after.libro_versione, before.libro_versione);
    QVERIFY(!read.ifid.isEmpty());

    // And through the book file: what import-twee writes reads back the same.
    const QString path =
        TestEnv::current().makeDir(QStringLiteral("rt")) + QStringLiteral("/b.rfx");
    SaveOptions save;
    // Saving the imported book and loading it back checks that it survives the book file too,
    // compared against the original.
    QVERIFY(SalvaLibro(after, path, save).ok);
    Book reread;
    QVERIFY(CaricaLibro(reread, path, LoadOptions()).ok());
    QCOMPARE(summary(reread), summary(before));
}

void TstTwee::roundTripKeepsTextTweeCouldMisread_data()
{
    QTest::addColumn<QString>("libro");
    QTest::addColumn<qint32>("numero");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("testo");
    // Each paragraph goes into a book beside paragraph 2, the target of its links.
    const QString torre = QStringLiteral("La torre");
    // Text lines opening with "::" or with backslashes before "::" must come back with the same
    // number of backslashes.
    QTest::newRow("lines opening with backslashes and ::")
        << torre << 1 << QString() << QStringLiteral(":: a\r\n\\:: b\r\n\\\\:: c <2>");
    // The book title becomes StoryTitle's body, where a line opening with "::" would start a
    // passage.
    QTest::newRow("book titles opening with ::")
        << QStringLiteral(":: 7 [fixed]") << 1 << QString() << QStringLiteral("vai al <2>");
    QTest::newRow("book titles opening with \\::")
        << QStringLiteral("\\:: sette") << 1 << QString() << QStringLiteral("vai al <2>");
    // Brackets, backslashes and literal [[...]] in the text must stay text, with only the <2>
    // marks read back as links.
    QTest::newRow("brackets around links")
        << torre << 1 << QString() << QStringLiteral("[[ <2> ]] e [<2>] e [[[<2>]]] e [[<2>");
    QTest::newRow("backslashes before links and brackets")
        << torre << 1 << QString()
        << QStringLiteral("\\<2> e \\\\<2> e \\[[2]] e \\\\\\[[ e fine\\ e <2>\\");
    QTest::newRow("Twee links typed as text")
        << torre << 1 << QString()
        << QStringLiteral("[[2]] e [[fine]] e \\[[2]] e [[[[2]]]] e <2>]] e [[a [[2]]");
    // Numbers of zero and below, as paragraph numbers and as link targets, must keep their values.
    QTest::newRow("number 0, links to 0 and below")
        << torre << 0 << QStringLiteral("Zero") << QStringLiteral("vai al <2>, al <0> o al <-3>");
    QTest::newRow("negative number") << torre << -3 << QString() << QStringLiteral("torna al <-3>");
    // A leading U+FEFF, here in a title and, for every row, in the author, must survive the round
    // trip, although at the start of a file it is a byte order mark.
    QTest::newRow("title opening with U+FEFF")
        << torre << 1 << QStringLiteral("\uFEFFLa torre") << QStringLiteral("vai al <2>");
}

void TstTwee::roundTripKeepsTextTweeCouldMisread()
{
    QFETCH(QString, libro);
    QFETCH(qint32, numero);
    QFETCH(QString, titolo);
    QFETCH(QString, testo);
    Book before;
    before.libro_titolo = libro;
    before.libro_autore = QStringLiteral("\uFEFFAnna");
    add(before, numero, titolo, testo);
    add(before, 2, QString(), QStringLiteral("fine"));
    // Imported paragraphs come out ordered by number, as the reading rows below show, so the book
    // is sorted before the summaries are compared.
    before.listaParagrafi.sortByNumero();
    QString error;
    const QByteArray twee = TweeExporter::bytes(input(before), TweeOptions(), &error);
    Book after;
    const TweeImportResult read = import(after, twee);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(summary(after), summary(before));
    QCOMPARE(after.libro_titolo, before.libro_titolo);
    QCOMPARE(after.libro_autore, before.libro_autore);
}

void TstTwee::gameMarksStayText()
{
    // Marks are the author's text: written as typed, never as Twee links or markup, and read
    // back as typed, each condition still before the link it guards.
    Book before;
    const QString marked =
        QStringLiteral("@+brass key@ @*Crimson@ @stamina -2@ @gold =10@\r\n"
                       "@?brass key@ vai al <2>, @!Crimson@ al <3> o @?gold 5..@@!stamina ..0@ "
                       "al <2>; scrivi a keeper@example.org");
    add(before, 1, QString(), marked);
    add(before, 2, QString(), QStringLiteral("@-brass key@ fine"));
    add(before, 3, QString(), QStringLiteral("fine @?gold 2..6@"));
    QString error;
    const QString story =
        QString::fromUtf8(TweeExporter::bytes(input(before), TweeOptions(), &error));
    QVERIFY(story.contains("@?brass key@ vai al [[2]], @!Crimson@ al [[3]] o "
                           "@?gold 5..@@!stamina ..0@ al [[2]]; scrivi a keeper@example.org"));
    // The CRLF after the first line of marks becomes a single LF, leaving that line whole.
    QVERIFY(story.contains("\n@+brass key@ @*Crimson@ @stamina -2@ @gold =10@\n"));
    // Only the three <n> marks of paragraph 1 become links; every @...@ mark, and an @ in ordinary
    // text, stays as typed.
    QCOMPARE(story.count("[["), 3);
    Book after;
    const TweeImportResult read = import(after, story.toUtf8());
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.warnings.isEmpty());
    QCOMPARE(summary(after), summary(before));
}

void TstTwee::storyReadsAsTheBookFileKeepsIt()
{
    // Old Mac line ends, and header values with line breaks, which a book's header lines and
    // texts cannot hold: the breaks stay breaks in the text and become blanks in the header.
    const QByteArray twee(":: StoryData\r{\"author\":\"Anna\\nBianchi\",\"book-version\":"
                          "\"1\\r\\n2\"}\r\r:: 1 {\"note\":\"a\\rb\"}\rprima\rseconda <1>\r\r");
    Book book;
    const TweeImportResult read = import(book, twee);
    QVERIFY2(read.ok, qPrintable(read.error));
    // Lines split by lone CRs are joined with CRLF in the text, while a CR inside the note becomes
    // a blank.
    QCOMPARE(summary(book), QStringList{"1||prima\r\nseconda <1>|000|a b|1"});
    QCOMPARE(book.libro_autore, QStringLiteral("Anna Bianchi"));
    // A CRLF pair in a header value gives one blank, not two.
    QCOMPARE(book.libro_versione, QStringLiteral("1 2"));

    const QString path =
        TestEnv::current().makeDir(QStringLiteral("cr")) + QStringLiteral("/b.rfx");
    // Writing and reloading the book file checks that no value kept a break the file could not
    // hold.
    QVERIFY(SalvaLibro(book, path, SaveOptions()).ok);
    Book reread;
    QVERIFY(CaricaLibro(reread, path, LoadOptions()).ok());
    QCOMPARE(summary(reread), summary(book));
    QCOMPARE(reread.libro_autore, book.libro_autore);
}

void TstTwee::sharedNumbersAndBadIdentityAreRefused()
{
    Book book;
    add(book, 1, QString(), QStringLiteral("a <2>"));
    add(book, 2, QString(), QStringLiteral("b"));
    // Two paragraphs share number 2, the second and third entries of the list, so the error leads
    // with the number and ends with "2, 3".
    add(book, 2, QString(), QStringLiteral("c"));
    QString error;
    QVERIFY(TweeExporter::bytes(input(book), TweeOptions(), &error).isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("2: ")) && error.endsWith(QStringLiteral("2, 3")),
             qPrintable(error));
    const QString out =
        TestEnv::current().makeDir(QStringLiteral("dup")) + QStringLiteral("/d.twee");
    // write() refuses the same book and leaves no file behind, so no partial story is written.
    QVERIFY(!TweeExporter::write(input(book), TweeOptions(), out).ok);
    QVERIFY(!QFile::exists(out));

    Book fine;
    sampleBook(fine);
    TweeOptions bad;
    bad.identifier = QStringLiteral("not-a-uuid");
    error.clear();
    // An identifier that is not a UUID also stops the export, and the error quotes it.
    QVERIFY(TweeExporter::bytes(input(fine), bad, &error).isEmpty());
    QVERIFY(error.contains(QStringLiteral("not-a-uuid")));
}

void TstTwee::readsStoriesTwineWrites_data()
{
    QTest::addColumn<QByteArray>("twee");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("warnings");

    // Mouth, the start passage, becomes 1 and Deep takes 3, since passage 2 keeps its number. Each
    // link form becomes its shown text then <n>: [[Go in|Deep]] reads "Go in <3>", [[Deep<-down]]
    // "down <3>", [[Mouth]] "Mouth <1>", while [[2]] reads just "<2>". Tags that are not flags go
    // to the note as "tags: ...", and position is dropped.
    QTest::newRow("names take free numbers in story order, links follow")
        << QByteArray(
               ":: StoryTitle\nCave\n\n:: StoryData\n{\"ifid\":\"X\",\"start\":\"Mouth\"}\n\n"
               ":: 2\nAlready two. [[Mouth]]\n\n"
               ":: Deep [cold damp] {\"position\":\"100,200\"}\nDark. [[Back->Mouth]] or "
               "[[2]]\n\n"
               ":: Mouth\nEnter: [[Go in|Deep]] [[Deep<-down]]\n")
        << QStringList{"1|Mouth|Enter: Go in <3> down <3>|000||3,3",
                       "2||Already two. Mouth <1>|000||1",
                       "3|Deep|Dark. Back <1> or <2>|000|tags: cold damp|1,2"}
        << 0;
    // A byte order mark and a blank line before the first passage are accepted. The tags final,
    // fixed and deadly set all three flags, "111"; the escaped "\::" loses its backslash; the
    // inner blank line stays while those ending the passage go; and the escaped name becomes the
    // title "Na[me]" of free number 1.
    QTest::newRow("flags, metadata, escapes, blank lines")
        << QByteArray("\xEF\xBB\xBF\n:: 7 [final fixed deadly] {\"title\":\"T\",\"note\":\"n\"}\r\n"
                      "a\r\n\\:: b\r\n\r\nc\r\n\r\n\r\n:: Na\\[me\\] [x]\nz\n")
        << QStringList{"1|Na[me]|z|000|tags: x|", "7|T|a\r\n:: b\r\n\r\nc|111|n|"} << 0;
    // A name with no passage stays as written, while a number with no passage still becomes <9>
    // and counts as a link.
    QTest::newRow("a link to no passage stays as written")
        << QByteArray(":: 1\n[[Nowhere]] and [[9]]\n")
        << QStringList{"1||[[Nowhere]] and <9>|000||9"} << 0;
    // The second passage named 1 takes free number 2, keeps the name as its title, and costs one
    // warning.
    QTest::newRow("a name used twice: the second takes a free number")
        << QByteArray(":: 1\n[[1]]\n:: 1\nsecond\n")
        << QStringList{"1||<1>|000||1", "2|1|second|000||"} << 1;
    // Passages named 0 and -3 keep those numbers and sort with -3 first.
    QTest::newRow("names 0 and below keep their numbers")
        << QByteArray(":: 0\n[[-3]] [[0]]\n:: -3\nx\n")
        << QStringList{"-3||x|000||", "0||<-3> <0>|000||-3,0"} << 0;
    // Only the innermost [[2]] is a link; the outer brackets stay in the text.
    QTest::newRow("stray brackets before a link stay text")
        << QByteArray(":: 1\n[[a [[2]] b]]\n:: 2\nz\n")
        << QStringList{"1||[[a <2> b]]|000||2", "2||z|000||"} << 0;
    // Story-format markup with brackets is kept as text and gives one warning.
    QTest::newRow("markup that reads as a broken link is kept and reported")
        << QByteArray(":: 1\n(if: $x > 2)[ok] <br> [[1]]\n")
        << QStringList{"1||(if: $x > 2)[ok] <br> <1>|000||1"}
        << 1; // the readable link still counts
}

void TstTwee::readsStoriesTwineWrites()
{
    QFETCH(QByteArray, twee);
    QFETCH(QStringList, paragraphs);
    QFETCH(int, warnings);
    Book book;
    const TweeImportResult read = import(book, twee);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(summary(book), paragraphs);
    QCOMPARE(read.warnings.size(), warnings);
}

void TstTwee::badInputIsRefusedWithItsLine_data()
{
    QTest::addColumn<QByteArray>("twee");
    QTest::addColumn<QString>("message");
    // A byte that is not valid UTF-8 refuses the whole file.
    QTest::newRow("not UTF-8") << QByteArray(":: 1\nperch\xE9\n") << "UTF-8";
    QTest::newRow("words before the first passage")
        << QByteArray("\nnotes\n:: 1\nx\n") << "Testo prima del primo passaggio, riga 2";
    QTest::newRow("tags not closed")
        << QByteArray(":: 1\nx\n:: 2 [a b\ny\n") << "Intestazione di passaggio non valida, riga 3";
    QTest::newRow("metadata not JSON")
        << QByteArray(":: 1 {title: x}\nx\n") << "Intestazione di passaggio non valida, riga 1";
    QTest::newRow("no name") << QByteArray(":: [tag]\nx\n")
                             << "Intestazione di passaggio non valida, riga 1";
    // Invalid StoryData is reported at its body line, 2, not at its header.
    QTest::newRow("StoryData not JSON")
        << QByteArray(":: StoryData\n{ifid}\n:: 1\nx\n") << "StoryData non valido, riga 2";
    // Special passages such as StoryTitle do not count, so a file holding only that, like an empty
    // file, has no passage.
    QTest::newRow("no passage") << QByteArray(":: StoryTitle\nT\n") << "Nessun passaggio";
    QTest::newRow("empty file") << QByteArray() << "Nessun passaggio";
}

void TstTwee::badInputIsRefusedWithItsLine()
{
    QFETCH(QByteArray, twee);
    QFETCH(QString, message);
    Book book;
    const TweeImportResult read = import(book, twee);
    QVERIFY(!read.ok);
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    // A refused story leaves no paragraphs in the book.
    QVERIFY(book.listaParagrafi.isEmpty());
}

void TstTwee::extweeReadsAndWritesOurStory()
{
    const QString extwee = QStringLiteral(RAMIFEX_NODE_DIR "/node_modules/extwee/index.js");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFile::exists(extwee))
        QSKIP("node or extwee is not installed (scripts/install-deps.sh installs them)");
    Book book;
    sampleBook(book);
    QString error;
    const QByteArray ours = TweeExporter::bytes(input(book), TweeOptions(), &error);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("extwee"));
    writeBytes(dir + QStringLiteral("/ours.twee"), ours);

    QProcess p;
    // The script gets the package path and our story; a non-zero exit fails the test with its
    // error output, and its standard output is the story to read back.
    p.start(node, {QStringLiteral(RAMIFEX_TWEECHECK), extwee, dir + QStringLiteral("/ours.twee")});
    // Waits at most 60000 ms, one minute, before failing.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QByteArray theirs = p.readAllStandardOutput();
    // The tool's output must keep paragraph 1's fixed tag, and importing it must rebuild the
    // sample book's paragraphs and title.
    QVERIFY(theirs.contains(":: 1 [fixed]"));

    Book back;
    const TweeImportResult read = import(back, theirs);
    QVERIFY2(read.ok, qPrintable(read.error + QLatin1Char('\n') + QString::fromUtf8(theirs)));
    QCOMPARE(summary(back), summary(book));
    QCOMPARE(back.libro_titolo, book.libro_titolo);
}

RAMIFEX_TEST_MAIN(TstTwee)
#include "tst_twee.moc"
