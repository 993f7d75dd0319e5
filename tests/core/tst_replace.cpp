// Find and replace across a book: what is found, what it becomes in the plain and the formatted
// text, and the links read again afterwards.

#include "bookbuilder.h"
#include "testenv.h"

#include "core/document/bookdocument.h"
#include "core/replace/replace.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Default link symbols shared by every call. replaceAll reads links with '<' and '>' and expects
// the same result as these give.
const LinkSymbols kSymbols;

rtf::CharFormat bold()
{
    rtf::CharFormat f;
    f.bold = true;
    return f;
}

rtf::CharFormat italic()
{
    rtf::CharFormat f;
    f.italic = true;
    return f;
}

/** A paragraph whose formatted text is `doc`, its plain text read from it. */
TParagrafo &addFormatted(Book &book, qint32 n, const rtf::Document &doc,
                         const QString &titolo = QString())
{
    // The plain text is the document's text with CRLF between paragraphs, and the stream is the
    // same document written as RTF, so both agree from the start.
    return BookBuilder::addParagraph(book, n, doc.plainText(QStringLiteral("\r\n")), titolo,
                                     rtf::write(doc));
}

rtf::Document documentOf(const TParagrafo &p)
{
    // Read errors are ignored; only the document is used.
    const rtf::ReadResult read = rtf::read(p.stream);
    return read.document;
}

/** Finds, rewrites and stores every match; returns the keys created. */
QStringList replaceEverything(Book &book, const replace::Options &options, int *count = nullptr)
{
    // Search, rewrite into edits, then store them. applyEdits returns the keys of the paragraphs
    // it created; count, when given, receives the number of matches.
    const QList<replace::Match> matches = replace::findAll(book, options, kSymbols);
    if (count)
        *count = int(matches.size());
    return replace::applyEdits(book, replace::rewrite(book, matches, options, kSymbols), kSymbols);
}

/** The plain text and the formatted text of every paragraph say the same. */
bool textsAgree(const Book &book)
{
    // Paragraphs without a stream are skipped. For the rest, the stream's text joined with CRLF
    // must equal testo.
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo &p = *book.listaParagrafi.at(i);
        if (!p.stream.isEmpty() && documentOf(p).plainText(QStringLiteral("\r\n")) != p.testo) {
            qWarning() << "paragraph" << p.numero << "text" << p.testo << "stream" << p.stream;
            return false;
        }
    }
    return true;
}

} // namespace

class TstReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceAll_data();
    void replaceAll();
    void formattingIsKept();
    void formattingAcrossParagraphsAndBookmarks();
    void neverEditedTargetsChangeOnlyTheirText();
    void aFormattedTextThatReadsOtherwise();
    void staleMatchesAreLeftOut();
    void contextAroundTheMatch();
    void problems_data();
    void problems();
    void cancelStopsTheSearch();
    void theDocumentSignalsEveryParagraph();
};

void TstReplace::replaceAll_data()
{
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("testo");
    // find, with, then any of: case, words, regex, titles, links
    QTest::addColumn<QStringList>("how");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("newTitolo");
    QTest::addColumn<QString>("newTesto");
    QTest::addColumn<QStringList>("created");

    const QString t = QStringLiteral("Il drago");
    // Letter case counts, so "Drago" is skipped: 2 matches.
    QTest::newRow("plain, letter case counts")
        << t << "Drago! il drago e il drago" << QStringList{"drago", "orco"} << 2 << t
        << "Drago! il orco e il orco" << QStringList();
    // With full case folding ß folds to "ss", so "Straße", "STRASSE" and "strasse" all match
    // "strasse".
    QTest::newRow("ignore case, full folding")
        << t << "Straße, STRASSE e strasse" << QStringList{"strasse", "via", "case"} << 3 << t
        << "via, via e via" << QStringList();
    QTest::newRow("ignore case, ß finds SS")
        << t << "STRASSE" << QStringList{"straße", "via", "case"} << 1 << t << "via"
        << QStringList();
    // "_drago" fails because '_' counts as a word character; "dragone" and "ildrago" fail for the
    // same reason.
    QTest::newRow("whole words") << t << "dragone drago _drago drago. ildrago"
                                 << QStringList{"drago", "orco", "words"} << 2 << t
                                 << "dragone orco _drago orco. ildrago" << QStringList();
    // \0 stands for the whole match and \1, \2 for the groups.
    QTest::newRow("regex with groups")
        << t << "nord-sud, est-ovest" << QStringList{"(\\w+)-(\\w+)", "\\2-\\1 (\\0)", "regex"} << 2
        << t << "sud-nord (nord-sud), ovest-est (est-ovest)" << QStringList();
    QTest::newRow("regex ignoring case")
        << t << "DRAGO drago" << QStringList{"dr[a]go", "orco", "regex", "case"} << 2 << t
        << "orco orco" << QStringList();
    // "^" matches at each line's start: two lines, two matches.
    QTest::newRow("regex, a line start on every line")
        << t << "uno\r\ndue" << QStringList{"^", "> ", "regex"} << 2 << t << "> uno\r\n> due"
        << QStringList();
    // Only the space before CRLF matches; "$" never falls between CR and LF.
    QTest::newRow("regex, a line end never splits CR LF")
        << t << "uno \r\ndue" << QStringList{"\\s$", "", "regex"} << 1 << t << "uno\r\ndue"
        << QStringList();
    // "x*" matches empty at offsets 0, 1 and 2: three matches, giving "-a-b-".
    QTest::newRow("regex matching empty strings ends")
        << t << "ab" << QStringList{"x*", "-", "regex"} << 3 << t << "-a-b-" << QStringList();
    // The title "Il drago" and the text each hold one match.
    QTest::newRow("titles too") << t << "il drago" << QStringList{"drago", "orco", "titles"} << 2
                                << "Il orco"
                                << "il orco" << QStringList();
    // The line end that 849 puts in the replacement becomes a space in a title: "Il a b".
    QTest::newRow("a title takes no line end")
        << t << "x" << QStringList{"drago", "a\\nb", "titles"} << 1 << "Il a b"
        << "x" << QStringList();
    // Without the links option, only the free 12 changes. Paragraph 12 exists from the start, so
    // nothing is created.
    QTest::newRow("numbers inside links are left alone")
        << t << "vai al <12> con 12 monete" << QStringList{"12", "13"} << 1 << t
        << "vai al <12> con 13 monete" << QStringList{"12"};
    QTest::newRow("link symbols are left alone")
        << t << "a <12> b < c" << QStringList{"<", "[", "regex"} << 1 << t << "a <12> b [ c"
        << QStringList{"12"};
    // With links, <12> becomes <13> as well, and 13 is created.
    QTest::newRow("numbers inside links, when asked")
        << t << "vai al <12> con 12 monete" << QStringList{"12", "13", "links"} << 2 << t
        << "vai al <13> con 13 monete" << QStringList{"12", "13"};
    QTest::newRow("a new link made by the replacement")
        << t << "vai al 40" << QStringList{"al (\\d+)", "al <\\1>", "regex"} << 1 << t
        << "vai al <40>" << QStringList{"40"};
    // The replacement writes <1000>, but no paragraph 1000 is made.
    QTest::newRow("targets beyond 999 are not created")
        << t << "vai al 1000" << QStringList{"1000", "<1000>"} << 1 << t << "vai al <1000>"
        << QStringList();
    QTest::newRow("several in one paragraph, longer and shorter")
        << t << "a b a\r\nb a" << QStringList{"a", "xyz"} << 3 << t << "xyz b xyz\r\nb xyz"
        << QStringList();
    QTest::newRow("a line end in the replacement")
        << t << "uno, due" << QStringList{", ", "\n", "regex"} << 1 << t << "uno\r\ndue"
        << QStringList();
    QTest::newRow("an empty find finds nothing")
        << t << "drago" << QStringList{"", "orco"} << 0 << t << "drago" << QStringList();
}

void TstReplace::replaceAll()
{
    QFETCH(QString, titolo);
    QFETCH(QString, testo);
    QFETCH(QStringList, how);
    QFETCH(int, count);
    QFETCH(QString, newTitolo);
    QFETCH(QString, newTesto);
    QFETCH(QStringList, created);

    replace::Options options;
    options.find = how.at(0);
    options.with = how.at(1);
    // The table writes a line end as backslash and n; here it becomes a real line feed, which the
    // text stores as CRLF (see "uno\r\ndue").
    options.with.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    options.ignoreCase = how.contains(QStringLiteral("case"));
    options.words = how.contains(QStringLiteral("words"));
    options.regex = how.contains(QStringLiteral("regex"));
    options.titles = how.contains(QStringLiteral("titles"));
    options.links = how.contains(QStringLiteral("links"));
    QVERIFY(replace::problem(options).isEmpty());

    Book book;
    // Paragraph 1 gets a stream written from its own text; paragraph 12 is plain text and a link
    // target.
    BookBuilder::addParagraph(book, 1, testo, titolo,
                              rtf::write(rtf::Document::fromPlainText(testo)));
    BookBuilder::addParagraph(book, 12, QStringLiteral("dodici"));
    int found = 0;
    // Counts only paragraph 1's matches, since some patterns, such as "^", also match "dodici".
    for (const replace::Match &m : replace::findAll(book, options, kSymbols))
        found += m.numero == 1;
    QCOMPARE(found, count);
    const QStringList made = replaceEverything(book, options);
    const TParagrafo &p = *book.listaParagrafi.byKey(QStringLiteral("1"));
    QCOMPARE(p.titolo, newTitolo);
    QCOMPARE(p.testo, newTesto);
    QVERIFY(textsAgree(book));
    // The links are read from the new text, and only the targets it lacked were created.
    QString links;
    // Parser reads the link field from the new text into links; slots is sized MAX_LINK + 1.
    std::array<qint32, MAX_LINK + 1> slots{};
    Parser(p.testo, QLatin1Char('<'), QLatin1Char('>'), links, slots);
    QCOMPARE(p.link, links);
    // The book starts with 2 paragraphs, and each created key adds one.
    QCOMPARE(made.size() + 2, book.listaParagrafi.count());
    for (const QString &key : created)
        QVERIFY2(book.listaParagrafi.byKey(key), qPrintable(key));
}

void TstReplace::formattingIsKept()
{
    // "Il " plain, "drago" bold, " rosso vola" italic.
    rtf::Document doc;
    rtf::Paragraph para;
    para.runs = {{QStringLiteral("Il "), rtf::CharFormat()},
                 {QStringLiteral("drago"), bold()},
                 {QStringLiteral(" rosso vola"), italic()}};
    doc.paragraphs = {para};
    Book book;
    addFormatted(book, 1, doc, QStringLiteral("Il drago"));

    // Each case runs on a fresh copy of doc. For "l d" the match starts in the plain run "Il ",
    // and the empty replacement leaves "I" plain and "rago" bold.
    const struct
    {
        const char *find, *with;
        QList<rtf::Run> runs;
    } cases[] = {
        // The word takes the bold it replaces; what stands around keeps its own format.
        {"drago",
         "grande orco",
         {{"Il ", rtf::CharFormat()}, {"grande orco", bold()}, {" rosso vola", italic()}}},
        // Across runs: the format of its first character.
        {"go ro", "X", {{"Il ", rtf::CharFormat()}, {"draX", bold()}, {"sso vola", italic()}}},
        {"l d", "", {{"I", rtf::CharFormat()}, {"rago", bold()}, {" rosso vola", italic()}}},
        // Every occurrence at once, later ones placed right after earlier ones changed length.
        {"o", "OO", {{"Il ", rtf::CharFormat()}, {"dragOO", bold()}, {" rOOssOO vOOla", italic()}}},
    };
    for (const auto &c : cases) {
        Book copy;
        addFormatted(copy, 1, doc);
        replace::Options options;
        options.find = QString::fromUtf8(c.find);
        options.with = QString::fromUtf8(c.with);
        replaceEverything(copy, options);
        const TParagrafo &p = *copy.listaParagrafi.at(0);
        const rtf::Document after = documentOf(p);
        // A match inside one paragraph keeps it a single paragraph.
        QCOMPARE(after.paragraphs.size(), 1);
        QCOMPARE(after.paragraphs.first().runs, c.runs);
        QVERIFY(textsAgree(copy));
    }
}

void TstReplace::formattingAcrossParagraphsAndBookmarks()
{
    rtf::Document doc;
    rtf::Paragraph first;
    first.runs = {{QStringLiteral("primo drago"), bold()}};
    // Offset 11 is the end of "primo drago".
    first.bookmarks = {rtf::Bookmark{QStringLiteral("fine"), 11, 0}};
    rtf::Paragraph second;
    second.align = rtf::Align::Center;
    second.runs = {
        {QStringLiteral("secondo"), rtf::CharFormat()},
        {QString(QStringLiteral("a")) + QChar(0x2028) + QStringLiteral("capo drago"), italic()}};
    second.bookmarks = {rtf::Bookmark{QStringLiteral("qui"), 8, 0}};
    doc.paragraphs = {first, second};
    Book book;
    addFormatted(book, 1, doc);
    QCOMPARE(book.listaParagrafi.at(0)->testo,
             QStringLiteral("primo drago\r\nsecondoa\r\ncapo drago"));

    replace::Options options;
    options.find = QStringLiteral("drago");
    options.with = QStringLiteral("orco");
    replaceEverything(book, options);
    rtf::Document after = documentOf(*book.listaParagrafi.at(0));
    QCOMPARE(after.paragraphs.size(), 2);
    QCOMPARE(after.paragraphs.at(0).runs, (QList<rtf::Run>{{"primo orco", bold()}}));
    // "orco" is a character shorter than "drago", so the bookmark at the end moves from 11 to 10.
    QCOMPARE(after.paragraphs.at(0).bookmarks.first().offset, 10); // still at the end
    QCOMPARE(after.paragraphs.at(1).align, rtf::Align::Center);
    QCOMPARE(after.paragraphs.at(1).runs.at(1).text,
             QStringLiteral("a") + QChar(0x2028) + QStringLiteral("capo orco"));
    // "qui" sits at offset 8, before the replaced word, so it stays where it was.
    QCOMPARE(after.paragraphs.at(1).bookmarks.first(), (rtf::Bookmark{"qui", 8, 0}));
    QVERIFY(textsAgree(book));

    // A match over a paragraph's end joins the two; a line end replaced in splits them again.
    options.find = QStringLiteral("orco\\r\\nsec");
    options.with = QStringLiteral("X");
    options.regex = true;
    replaceEverything(book, options);
    after = documentOf(*book.listaParagrafi.at(0));
    QCOMPARE(after.paragraphs.size(), 1);
    QCOMPARE(after.paragraphs.at(0).runs.at(0), (rtf::Run{"primo X", bold()}));
    QCOMPARE(after.paragraphs.at(0).runs.at(1), (rtf::Run{"ondo", rtf::CharFormat()}));
    QVERIFY(textsAgree(book));
    options.find = QStringLiteral("X");
    // The line feed splits the paragraph again, and "Z" keeps the bold of the X it replaced.
    options.with = QStringLiteral("Y\nZ");
    replaceEverything(book, options);
    after = documentOf(*book.listaParagrafi.at(0));
    QCOMPARE(after.paragraphs.size(), 2);
    QCOMPARE(after.paragraphs.at(1).runs.at(0), (rtf::Run{"Z", bold()}));
    QVERIFY(textsAgree(book));
}

void TstReplace::neverEditedTargetsChangeOnlyTheirText()
{
    Book book;
    BookBuilder::addParagraph(book, 1, QStringLiteral("il drago <2>"));
    replace::Options options;
    options.find = QStringLiteral("drago");
    options.with = QStringLiteral("orco");
    replaceEverything(book, options);
    const TParagrafo &p = *book.listaParagrafi.at(0);
    QCOMPARE(p.testo, QStringLiteral("il orco <2>"));
    // A paragraph with only plain text is edited in its text alone and gets no stream.
    QVERIFY(p.stream.isEmpty());
    QCOMPARE(p.link, QStringLiteral("2*"));
}

void TstReplace::aFormattedTextThatReadsOtherwise()
{
    // An older file's plain text need not be what its formatted text reads: the formatted one
    // is replaced in by its own matches, and the plain text follows it.
    Book book;
    BookBuilder::addParagraph(
        book, 1, QStringLiteral("il drago"), QString(),
        rtf::write(rtf::Document::fromPlainText(QStringLiteral("il drago vola"), bold())));
    replace::Options options;
    options.find = QStringLiteral("drago");
    options.with = QStringLiteral("orco");
    replaceEverything(book, options);
    const TParagrafo &p = *book.listaParagrafi.at(0);
    QCOMPARE(p.testo, QStringLiteral("il orco vola"));
    QCOMPARE(documentOf(p).paragraphs.first().runs.first().format, bold());

    // When the two hold different counts, the paragraph is left as it was, and said so.
    BookBuilder::addParagraph(
        book, 2, QStringLiteral("drago"), QString(),
        rtf::write(rtf::Document::fromPlainText(QStringLiteral("drago drago"))));
    // Kept to prove that a skipped paragraph's stream is left untouched.
    const QString stream = book.listaParagrafi.at(1)->stream;
    QList<qint32> skipped;
    // Paragraph 1 no longer holds "drago", so paragraph 2 is the only candidate. Its plain text
    // has one match and its stream two, so it is skipped and no edit is made.
    const auto edits = replace::rewrite(book, replace::findAll(book, options, kSymbols), options,
                                        kSymbols, &skipped);
    QCOMPARE(edits.size(), 0);
    QCOMPARE(skipped, QList<qint32>{2});
    QCOMPARE(book.listaParagrafi.at(1)->stream, stream);
}

void TstReplace::staleMatchesAreLeftOut()
{
    Book book;
    BookBuilder::addParagraph(book, 1, QStringLiteral("drago e drago"));
    replace::Options options;
    options.find = QStringLiteral("drago");
    options.with = QStringLiteral("orco");
    const QList<replace::Match> matches = replace::findAll(book, options, kSymbols);
    QCOMPARE(matches.size(), 2);
    // The author typed in the paragraph since the search: the first match moved.
    book.listaParagrafi.at(0)->testo = QStringLiteral("DRAGO e drago");
    QList<qint32> skipped;
    const auto edits = replace::rewrite(book, matches, options, kSymbols, &skipped);
    // Paragraph 1 is listed as skipped because of its stale match, yet its still valid second
    // match yields an edit.
    QCOMPARE(skipped, QList<qint32>{1});
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.first().testo, QStringLiteral("DRAGO e orco"));
}

void TstReplace::contextAroundTheMatch()
{
    Book book;
    BookBuilder::addParagraph(
        book, 1,
        QStringLiteral("prima riga\r\nuna lunga frase che precede il drago e una lunga frase che "
                       "lo segue fino alla fine\r\nultima"));
    replace::Options options;
    options.find = QStringLiteral("drago");
    options.with = QStringLiteral("orco");
    const QList<replace::Match> matches = replace::findAll(book, options, kSymbols);
    QCOMPARE(matches.size(), 1);
    const replace::Match &m = matches.first();
    // The context is cut from the match's own line, with "..." where it was shortened;
    // contextAfter is the same with the replacement in place.
    QCOMPARE(m.context,
             QStringLiteral("...lunga frase che precede il drago e una lunga frase che lo..."));
    QCOMPARE(m.contextAfter,
             QStringLiteral("...lunga frase che precede il orco e una lunga frase che lo..."));
    QCOMPARE(m.numero, 1);
    QCOMPARE(m.found, QStringLiteral("drago"));

    // A match that opens the text takes its own line, not the text's last one.
    options.find = QStringLiteral("prima");
    const QList<replace::Match> first = replace::findAll(book, options, kSymbols);
    QCOMPARE(first.size(), 1);
    // The whole first line is short enough to need no "...".
    QCOMPARE(first.first().context, QStringLiteral("prima riga"));
}

// The expected texts are substrings of the regular expression engine's messages. The last row's
// replacement refers to a group the pattern lacks.
void TstReplace::problems_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("says");
    QTest::newRow("unclosed group") << "(drago"
                                    << ""
                                    << "missing closing parenthesis";
    QTest::newRow("nothing to repeat") << "*drago"
                                       << ""
                                       << "quantifier does not follow";
    QTest::newRow("a group it lacks") << "(dr)ago"
                                      << "\\2"
                                      << "\\2";
}

void TstReplace::problems()
{
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(QString, says);
    replace::Options options;
    options.find = find;
    options.with = with;
    // As plain text, even invalid patterns pose no problem.
    QVERIFY(replace::problem(options).isEmpty()); // as plain text, any text will do
    options.regex = true;
    const QString problem = replace::problem(options);
    QVERIFY2(problem.contains(says), qPrintable(problem));
    Book book;
    BookBuilder::addParagraph(book, 1, QStringLiteral("(drago *drago"));
    // A pattern with a problem finds nothing, though the text holds its characters literally.
    QVERIFY(replace::findAll(book, options, kSymbols).isEmpty());
}

void TstReplace::cancelStopsTheSearch()
{
    Book book;
    for (int n = 1; n <= 5; ++n)
        BookBuilder::addParagraph(book, n, QStringLiteral("drago"));
    replace::Options options;
    options.find = QStringLiteral("drago");
    int asked = 0;
    // The callback returns true from its third call onward. Of five paragraphs, each holding one
    // match, two matches come back.
    const auto matches =
        replace::findAll(book, options, kSymbols, [&asked] { return ++asked > 2; });
    QCOMPARE(matches.size(), 2);
}

void TstReplace::theDocumentSignalsEveryParagraph()
{
    Book book;
    // Paragraph 5, the target of 1, is missing: storing 1 again creates it.
    BookBuilder::addParagraph(book, 1, QStringLiteral("vai al <5> via"));
    BookBuilder::addParagraph(book, 2, QStringLiteral("vai al <3>"));
    BookBuilder::addParagraph(book, 3, QStringLiteral("via"));
    BookDocument document;
    document.openImported(book);
    // Cleared so the later isModified check shows that replaceAll set it.
    document.setModified(false);
    QSignalSpy changed(&document, &BookDocument::paragraphChanged);
    replace::Options options;
    // An empty replacement deletes "via", which leaves paragraph 3 empty.
    options.find = QStringLiteral("via");
    const auto matches = replace::findAll(document.book(), options, document.linkSymbols());
    const replace::Outcome outcome = document.replaceAll(
        replace::rewrite(document.book(), matches, options, document.linkSymbols()));
    // Paragraph 2 holds no "via" and is not changed; storing 1 creates 5.
    QCOMPARE(outcome.changed, (QStringList{"1", "3"}));
    QCOMPARE(outcome.created, QStringList{"5"});
    QVERIFY(document.isModified());
    QStringList signalled;
    for (const QList<QVariant> &args : std::as_const(changed))
        signalled << args.first().toString();
    // 3 became empty: 2, which links to it, is shown again too.
    QCOMPARE(signalled, (QStringList{"5", "1", "3", "2"}));
    // The link field is read again from 1's new text.
    QCOMPARE(document.book().listaParagrafi.byKey("1")->link, QStringLiteral("5*"));
    QVERIFY(document.book().listaParagrafi.byKey("3")->testo.isEmpty());
}

RAMIFEX_TEST_MAIN(TstReplace)
#include "tst_replace.moc"
