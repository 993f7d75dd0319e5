// ramifex-cli replace on a small book whose counts are known: occurrences in the texts, in the
// titles, inside link symbols and across formatting runs.

#include "bookbuilder.h"
#include "clirun.h"
#include "testenv.h"

#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"

#include <QtTest>

namespace {

// Only bold and italic are set; every other field of the format keeps its default value.
rtf::CharFormat formatted(bool bold, bool italic)
{
    rtf::CharFormat f;
    f.bold = bold;
    f.italic = italic;
    return f;
}

/**
 * 1 "Il drago nero": "drago" across a plain and a bold run, links to 2 and 12; 2: "drago" and
 * "12" in plain text, a link to 12; 12: "drago" in italics. In all: 3 "drago" in the texts and 1
 * in a title; 1 "12" outside links and 2 inside.
 */
QString writeFixture()
{
    Book book;
    rtf::Document first;
    rtf::Paragraph line;
    // "drago" is split across a plain run "Il dr" and a bold run "ago dorme.", so a match has to
    // span both runs.
    line.runs = {{QStringLiteral("Il dr"), formatted(false, false)},
                 {QStringLiteral("ago dorme."), formatted(true, false)}};
    first.paragraphs.append(line);
    // The same Paragraph is reused for the second line of paragraph 1, with links to 2 and 12
    // inside the symbols.
    line.runs = {{QStringLiteral("vai al <2> o al <12>"), formatted(false, false)}};
    first.paragraphs.append(line);
    // The plain text joins the two lines with CRLF, which is why paragraph 1's testo is later
    // compared as "…dorme.\r\nvai al <2> o al <12>".
    BookBuilder::addParagraph(book, 1, first.plainText(QStringLiteral("\r\n")),
                              QStringLiteral("Il drago nero"), rtf::write(first));
    // "12" appears once in plain text and once inside <12>, which lets the tests tell the two
    // apart.
    const QString second = QStringLiteral("Scappi dal drago 12 volte. vai al <12>");
    BookBuilder::addParagraph(book, 2, second, QStringLiteral("Fuga"),
                              rtf::write(rtf::Document::fromPlainText(second)));
    const QString last = QStringLiteral("Il drago ti mangia.");
    // Sets finale on the paragraph that addParagraph returns, marking 12 as an ending;
    // replacesTextTitlesAndKeepsFormattingAndLinks checks that the flag survives.
    BookBuilder::addParagraph(
        book, 12, last, QStringLiteral("Fine"),
        rtf::write(rtf::Document::fromPlainText(last, formatted(false, true))))
        .finale = true;
    book.libro_titolo = QStringLiteral("Prova");
    const QString path = TestEnv::current().makeDir(QStringLiteral("book")) + "/book.rfx";
    SaveOptions options;
    options.version = QStringLiteral("test");
    // An empty path tells initTestCase that the fixture could not be saved.
    if (!SalvaLibro(book, path, options).ok)
        return QString();
    return path;
}

Book read(const QString &path)
{
    Book book;
    // The load result is not checked here; the assertions on the returned book's paragraphs and
    // counts fail instead.
    CaricaLibro(book, path, LoadOptions());
    return book;
}

// Returns one shared, default-constructed paragraph for a missing number, so a lookup that finds
// nothing fails on its fields instead of dereferencing null.
const TParagrafo &paragraph(const Book &book, qint32 n)
{
    static const TParagrafo none;
    const TParagrafo *p = book.listaParagrafi.byKey(QString::number(n));
    return p ? *p : none;
}

QList<rtf::Run> runsOf(const TParagrafo &p, int para = 0)
{
    // value() gives an empty Paragraph when `para` is out of range, so the result is an empty list
    // rather than a crash.
    return rtf::read(p.stream).document.paragraphs.value(para).runs;
}

/** What check says of a book, its name left out. */
QString checked(const QString &path)
{
    // LANG=C fixes the report's language. Replacing the path with BOOK lets the reports of two
    // differently named books be compared.
    const CliRun r = runCli({QStringLiteral("check"), path}, {QStringLiteral("LANG=C")});
    return QString::fromUtf8(r.out).replace(path, QStringLiteral("BOOK")) + r.err;
}

} // namespace

class TstCliReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dryRunListsAndWritesNothing();
    void replacesTextTitlesAndKeepsFormattingAndLinks();
    void numbersInsideLinksOnlyWhenAsked();
    void refusals_data();
    void refusals();

private:
    // Path of the fixture book that every test reads, and its bytes, which each test compares
    // against to show the book is never written.
    QString m_book;
    QByteArray m_bytes;
};

void TstCliReplace::initTestCase()
{
    m_book = writeFixture();
    QVERIFY(!m_book.isEmpty());
    m_bytes = readBytes(m_book);
}

void TstCliReplace::dryRunListsAndWritesNothing()
{
    const QString out = QFileInfo(m_book).dir().filePath(QStringLiteral("dry.rfx"));
    // --dry-run is given together with -o; the test expects the output file not to be created.
    const CliRun r = runCli({"replace", m_book, "--find", "drago", "--with", "orco", "--titles",
                             "--dry-run", "-o", out},
                            {QStringLiteral("LANG=C")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // Four lines, one for each changed text: the title of 1, the first line of 1 (its second line
    // has no match), paragraph 2 and paragraph 12. That gives "Replacements: 4, paragraphs: 3".
    const QStringList expected{
        m_book + ":1: Il drago nero -> Il orco nero",
        m_book + ":1: Il drago dorme. -> Il orco dorme.",
        m_book + ":2: Scappi dal drago 12 volte. vai al <12> -> Scappi dal orco 12 volte. vai al "
                 "<12>",
        m_book + ":12: Il drago ti mangia. -> Il orco ti mangia.",
        "Replacements: 4, paragraphs: 3",
    };
    QCOMPARE(lines, expected);
    QVERIFY(!QFile::exists(out));
    QCOMPARE(readBytes(m_book), m_bytes);
}

void TstCliReplace::replacesTextTitlesAndKeepsFormattingAndLinks()
{
    const QString out = QFileInfo(m_book).dir().filePath(QStringLiteral("orco.rfx"));
    // Without --titles, so the title "Il drago nero" must stay.
    CliRun r = runCli({"replace", m_book, "--find", "drago", "--with", "orco", "-o", out});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // quiet on success
    QCOMPARE(readBytes(m_book), m_bytes);
    Book book = read(out);
    QCOMPARE(book.listaParagrafi.count(), 3);
    QCOMPARE(paragraph(book, 1).titolo, QStringLiteral("Il drago nero")); // titles not asked
    QCOMPARE(paragraph(book, 1).testo, QStringLiteral("Il orco dorme.\r\nvai al <2> o al <12>"));
    // Across runs: the word takes the format of its first letter; the bold around it stays.
    QCOMPARE(runsOf(paragraph(book, 1)), (QList<rtf::Run>{{"Il orco", formatted(false, false)},
                                                          {" dorme.", formatted(true, false)}}));
    QCOMPARE(paragraph(book, 2).testo, QStringLiteral("Scappi dal orco 12 volte. vai al <12>"));
    // Paragraph 12's only run keeps the italics it was written with.
    QCOMPARE(runsOf(paragraph(book, 12)).first().format, formatted(false, true));
    QCOMPARE(paragraph(book, 12).testo, QStringLiteral("Il orco ti mangia."));
    // Each link target is followed by "*"; replacing words in the text leaves both lists
    // unchanged.
    QCOMPARE(paragraph(book, 1).link, QStringLiteral("2*12*"));
    QCOMPARE(paragraph(book, 2).link, QStringLiteral("12*"));
    QVERIFY(paragraph(book, 12).finale);
    // check reports the same findings for the original book and for the new one.
    QCOMPARE(checked(out), checked(m_book));

    // Titles too, and -v lists each change beside the run.
    const QString titled = QFileInfo(m_book).dir().filePath(QStringLiteral("titled.rfx"));
    // --ignore-case lets "DRAGO" match the lowercase word; -v writes the changes to standard error
    // and leaves standard output empty.
    r = runCli({"replace", m_book, "--find", "DRAGO", "--with", "orco", "--ignore-case", "--titles",
                "-v", "-o", titled},
               {QStringLiteral("LANG=C")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(m_book + ":1: Il drago nero -> Il orco nero\n"), qPrintable(r.err));
    QVERIFY(r.err.contains("Replacements: 4, paragraphs: 3\n"));
    book = read(titled);
    QCOMPARE(paragraph(book, 1).titolo, QStringLiteral("Il orco nero"));
    QCOMPARE(paragraph(book, 12).testo, QStringLiteral("Il orco ti mangia."));

    // To standard output: the book, and nothing else.
    r = runCli({"replace", m_book, "--find", "drago", "--with", "orco", "-o", "-"});
    // With -o - the book's bytes go to standard output and nothing is written to a file.
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith("HEADER"));
    QVERIFY(r.out.contains("Il orco ti mangia."));
}

void TstCliReplace::numbersInsideLinksOnlyWhenAsked()
{
    const QString dir = QFileInfo(m_book).dir().path();
    // Without --links only the "12" in plain text changes; <12>, the link list and the three
    // paragraphs stay.
    CliRun r = runCli({"replace", m_book, "--find", "12", "--with", "13", "-o", dir + "/13.rfx"});
    QCOMPARE(r.code, 0);
    Book book = read(dir + "/13.rfx");
    QCOMPARE(paragraph(book, 2).testo, QStringLiteral("Scappi dal drago 13 volte. vai al <12>"));
    QCOMPARE(paragraph(book, 1).link, QStringLiteral("2*12*"));
    QCOMPARE(book.listaParagrafi.count(), 3);
    QCOMPARE(checked(dir + "/13.rfx"), checked(m_book));

    // An empty --with deletes.
    r = runCli({"replace", m_book, "--find", "12 ", "--with", "", "-o", dir + "/gone.rfx"});
    // The --find is "12 " with a trailing space, so deleting it joins "drago" and "volte." with
    // one space.
    QCOMPARE(r.code, 0);
    QCOMPARE(paragraph(read(dir + "/gone.rfx"), 2).testo,
             QStringLiteral("Scappi dal drago volte. vai al <12>"));

    // With --links the links change and their new target is created.
    r = runCli({"replace", m_book, "--find", "<12>", "--with", "<13>", "--links", "-o",
                dir + "/links.rfx"});
    // <12> becomes <13> in paragraphs 1 and 2 and in their link lists, and a paragraph 13 now
    // exists.
    QCOMPARE(r.code, 0);
    book = read(dir + "/links.rfx");
    QCOMPARE(paragraph(book, 1).testo, QStringLiteral("Il drago dorme.\r\nvai al <2> o al <13>"));
    QCOMPARE(paragraph(book, 1).link, QStringLiteral("2*13*"));
    QCOMPARE(paragraph(book, 2).link, QStringLiteral("13*"));
    QVERIFY(book.listaParagrafi.byKey(QStringLiteral("13")));
    QCOMPARE(paragraph(book, 2).testo, QStringLiteral("Scappi dal drago 12 volte. vai al <13>"));
}

void TstCliReplace::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("bad expression")
        << QStringList{"--find", "(drago", "--with", "x", "--regex", "-o", "{dir}/out.rfx"}
        << "ramifex-cli replace: --find: Invalid regular expression: missing closing parenthesis "
           "(at character 7)";
    QTest::newRow("a group the expression lacks")
        << QStringList{"--find", "dr(ago)", "--with", "\\2", "--regex", "-o", "{dir}/out.rfx"}
        << "ramifex-cli replace: --find: The replacement uses a group the expression does not "
           "have: \\2";
    QTest::newRow("nothing to find")
        << QStringList{"--find", "", "--with", "x", "-o", "{dir}/out.rfx"}
        << "ramifex-cli replace: replace needs --find TEXT";
    QTest::newRow("no OUT") << QStringList{"--find", "a", "--with", "b"}
                            << "ramifex-cli replace: replace needs -o OUT";
    QTest::newRow("no --with") << QStringList{"--find", "a", "-o", "{dir}/out.rfx"}
                               << "ramifex-cli replace: replace needs --with TEXT";
    // An empty reason makes refusals check only the exit code, the empty standard output and the
    // unchanged files.
    QTest::newRow("OUT is BOOK") << QStringList{"--find", "a", "--with", "b", "-o", "{book}"} << "";
}

void TstCliReplace::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const QString dir = QFileInfo(m_book).dir().path();
    args.replaceInStrings("{dir}", dir);
    args.replaceInStrings("{book}", m_book);
    // Other tests leave their outputs in the same folder, so the test compares the names before
    // and after rather than against a fixed list.
    const QStringList before = QDir(dir).entryList(QDir::Files);
    // Each row supplies only its options; "replace" and the book are added in front of them.
    const CliRun r = runCli(QStringList{"replace", m_book} + args, {QStringLiteral("LANG=C")});
    QCOMPARE(r.code, 2);
    if (!reason.isEmpty())
        QCOMPARE(r.err.section('\n', 0, 0), reason);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
    QCOMPARE(readBytes(m_book), m_bytes);
}

RAMIFEX_TEST_MAIN(TstCliReplace)
#include "tst_cli_replace.moc"
