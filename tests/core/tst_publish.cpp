// The e-book and the playable book: what they hold, checked in their files, and the e-book
// checked by the EPUB validator from Debian when it is installed.

#include "bookbuilder.h"
#include "gamebook.h"
#include "testenv.h"
#include "zipmembers.h"

#include "bookgenerator.h"
#include "core/export/epubexporter.h"
#include "core/export/playexporter.h"
#include "core/export/publishcommon.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <QUuid>
#include <QXmlStreamReader>

namespace {

// Forwards to BookBuilder::addParagraph, which takes the title before the stream, while this
// helper takes the stream first; the call puts them back in that order. The returned paragraph
// then gets its death and final flags. With the defaults the paragraph has no title, no stored
// formatted text and neither flag.
void add(Book &book, qint32 n, const QString &testo, const QString &stream = QString(),
         const QString &titolo = QString(), bool morte = false, bool finale = false)
{
    TParagrafo &p = BookBuilder::addParagraph(book, n, testo, titolo, stream);
    p.morte = morte;
    p.finale = finale;
}

// Builds the exporter's input as if the book were saved at filename. The EPUB tests use a path
// inside the test directory; the play test uses a path that is never written.
ExportBook input(const Book &book, const QString &filename)
{
    return BookBuilder::exportInput(book, filename);
}

/** A small book with formatting, characters beyond Windows-1252, markup characters, a link
 * to a missing paragraph and a number given twice. */
void sampleBook(Book &book)
{
    // The title holds '&' and '<...>', so the package document can only match the later check if
    // it escapes them.
    book.libro_titolo = QStringLiteral("Ὀδύσσεια & <co>");
    // The octopus lies outside the Basic Multilingual Plane, so it travels as a surrogate pair and
    // must come out whole in UTF-8.
    book.libro_autore = QStringLiteral("Ὅμηρος 🐙");
    // Paragraph 2 is added before paragraph 1 and marked final, so the later order check proves
    // the output sorts by number rather than by insertion.
    add(book, 2, QStringLiteral("Fine del viaggio. 🏁"), QString(), QString(), false, true);
    add(book, 1, QStringLiteral("Κύκλωψ: vai al <2> o al <3>; a < b & c"),
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\pard\\qc\\f0 {\\b \\u922?\\u973?\\u954?\\u955?\\u969?\\u968?}: "
                       "{\\cf1 vai} al <2> o al <3>; a < b & c\\par}"),
        QStringLiteral("L'inizio"));
    // A death paragraph whose only link points at 77, a number no paragraph has.
    add(book, 3, QStringLiteral("Morte. Torna al <77>"), QString(), QString(), true);
    // A second paragraph numbered 3; the export must still carry its text.
    add(book, 3, QStringLiteral("Un secondo 3, mai perso"));
}

using ZipMembers::Member;
using ZipMembers::member;
using ZipMembers::unzip;

/** The first XML error of a document, empty when it is well formed. */
QString xmlError(const QByteArray &data)
{
    // Reads to the end. QXmlStreamReader stops at its first error, so errorString and lineNumber
    // describe that first error.
    QXmlStreamReader r(data);
    while (!r.atEnd())
        r.readNext();
    return r.hasError()
               ? r.errorString() + QStringLiteral(" at line ") + QString::number(r.lineNumber())
               : QString();
}

// Fixed bytes used as the cover; the EPUB test expects OEBPS/cover.png to hold exactly these
// bytes.
const QByteArray kPng = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUl"
                                               "EQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

} // namespace

class TstPublish : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void epubHoldsTheBook();
    void epubLinksLeadToTheirAnchors();
    void badOptionsWriteNothing_data();
    void badOptionsWriteNothing();
    void identityIsStable();
    void playPageHoldsTheBook();
    void epubcheckFindsNothing_data();
    void epubcheckFindsNothing();
};

// Exports the sample book with a language and a cover, then opens the archive and checks its
// container layout, the metadata, the content document and the navigation document.
void TstPublish::epubHoldsTheBook()
{
    Book book;
    sampleBook(book);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("epub"));
    EpubOptions options;
    options.language = QStringLiteral("el");
    // The value writeBytes returns is stored as the cover path.
    options.coverPath = writeBytes(dir + "/cover.png", kPng);
    const ExportResult r =
        EpubExporter::write(input(book, dir + "/b.rfx"), options, dir + "/b.rfx.epub");
    QVERIFY2(r.ok, qPrintable(r.message()));

    // unzip gives the members in archive order. EPUB requires "mimetype" to come first and to be
    // stored uncompressed, which the next three checks assert.
    const QList<Member> members = unzip(dir + "/b.rfx.epub");
    QVERIFY(members.size() > 5);
    QCOMPARE(members.first().name, QStringLiteral("mimetype"));
    QVERIFY(members.first().stored);
    QCOMPARE(members.first().data, QByteArray("application/epub+zip"));
    // Each XHTML, OPF and XML member must parse as well-formed XML; the failure message names the
    // member and its first error.
    for (const Member &m : members) {
        if (m.name.endsWith(".xhtml") || m.name.endsWith(".opf") || m.name.endsWith(".xml"))
            QVERIFY2(xmlError(m.data).isEmpty(), qPrintable(m.name + ": " + xmlError(m.data)));
    }
    const QString opf = QString::fromUtf8(member(members, "OEBPS/content.opf"));
    QVERIFY(opf.contains("<dc:title>Ὀδύσσεια &amp; &lt;co&gt;</dc:title>"));
    QVERIFY(opf.contains("<dc:creator>Ὅμηρος 🐙</dc:creator>"));
    QVERIFY(opf.contains("<dc:language>el</dc:language>"));
    QVERIFY(opf.contains("properties=\"cover-image\""));
    QCOMPARE(member(members, "OEBPS/cover.png"), kPng);

    // The sample is small enough that every paragraph lands in the first content document.
    const QString part = QString::fromUtf8(member(members, "OEBPS/part001.xhtml"));
    // number order, whatever the book's order
    QVERIFY(part.indexOf("id=\"p1\"") < part.indexOf("id=\"p2\""));
    // formatting from the stored text: centred, bold Greek, red word
    QVERIFY(part.contains("<p class=\"center\"><b>Κύκλωψ</b>: "
                          "<span style=\"color:#ff0000\">vai</span> al "
                          "<a class=\"choice\" href=\"part001.xhtml#p2\" data-to=\"2\">2</a>"));
    // Markup characters typed as plain text come out escaped, not as tags.
    QVERIFY(part.contains("a &lt; b &amp; c"));
    QVERIFY(part.contains("🏁"));
    // a link to no paragraph reads as written; the second 3 keeps its text
    QVERIFY(part.contains("Torna al &lt;77&gt;"));
    QVERIFY(part.contains("Un secondo 3, mai perso"));
    const QString nav = QString::fromUtf8(member(members, "OEBPS/nav.xhtml"));
    QVERIFY(nav.contains("epub:type=\"toc\""));
    // Either spelling of the apostrophe is accepted, since an XML writer may or may not escape it
    // in text.
    QVERIFY(nav.contains("1. L&apos;inizio") || nav.contains("1. L'inizio"));
}

// With 180 generated paragraphs the export spreads over several content documents. Every fragment
// link must name a file that holds that id.
void TstPublish::epubLinksLeadToTheirAnchors()
{
    // More than one content document: links across them name the right one.
    Book book;
    BookGenerator::generate(book, 180);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("chunks"));
    const ExportResult r =
        EpubExporter::write(input(book, dir + "/g.rfx"), EpubOptions(), dir + "/g.epub");
    QVERIFY2(r.ok, qPrintable(r.message()));
    const QList<Member> members = unzip(dir + "/g.epub");
    // Maps each member to the ids it holds. mid(6) drops the six characters of "OEBPS/", so
    // "OEBPS/part004.xhtml" becomes "part004.xhtml", the form the hrefs use.
    QHash<QString, QSet<QString>> ids;
    static const QRegularExpression idRe(QStringLiteral("id=\"([^\"]+)\""));
    for (const Member &m : members) {
        auto it = idRe.globalMatch(QString::fromUtf8(m.data));
        while (it.hasNext())
            ids[m.name.mid(6)].insert(it.next().captured(1));
    }
    // Proves the book was split into at least four content documents.
    QVERIFY(ids.contains("part004.xhtml"));
    // Captures the target file and the fragment of each cross-document link.
    static const QRegularExpression hrefRe(QStringLiteral("href=\"(part\\d+\\.xhtml)#([^\"]+)\""));
    int links = 0;
    for (const Member &m : members) {
        auto it = hrefRe.globalMatch(QString::fromUtf8(m.data));
        while (it.hasNext()) {
            const auto match = it.next();
            ++links;
            QVERIFY2(ids.value(match.captured(1)).contains(match.captured(2)),
                     qPrintable(m.name + " -> " + match.captured(0)));
        }
    }
    // Hrefs are counted over every member. More than 360 means the 180 paragraphs average more
    // than two checked links each.
    QVERIFY(links > 180 * 2);
}

// The cover column works as follows: empty means no cover, "-" means a cover path that is never
// written, and any other bytes are written as the cover file. The message column is a substring
// the error must contain.
void TstPublish::badOptionsWriteNothing_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("cover");
    QTest::addColumn<QString>("message");
    // A language code holding a semicolon and a space must be refused.
    QTest::newRow("language") << "it_IT; rm" << QByteArray() << "Codice di lingua non valido";
    QTest::newRow("cover not a picture") << "it" << QByteArray("GIF? no") << "copertina";
    QTest::newRow("cover missing") << "it" << QByteArray("-") << "copertina";
}

void TstPublish::badOptionsWriteNothing()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, cover);
    QFETCH(QString, message);
    Book book;
    sampleBook(book);
    // Each row gets its own directory, so the output check of one row cannot see files from
    // another.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("bad") + QTest::currentDataTag());
    EpubOptions options;
    options.language = language;
    if (!cover.isEmpty())
        options.coverPath = cover == "-" ? dir + "/none.jpg" : writeBytes(dir + "/c.jpg", cover);
    const ExportResult r = EpubExporter::write(input(book, dir + "/b.rfx"), options, dir + "/o");
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(message), qPrintable(r.error));
    // A refused export leaves no output file behind.
    QVERIFY(!QFile::exists(dir + "/o"));
    PlayOptions play;
    play.language = language;
    // The play page takes no cover, so only the rows without a cover, here the bad-language row,
    // are also tried against it.
    if (cover.isEmpty()) {
        QVERIFY(!PlayExporter::write(input(book, dir + "/b.rfx"), play, dir + "/p").ok);
        QVERIFY(!QFile::exists(dir + "/p"));
    }
}

// The default identifier is a name-based SHA-1 UUID of the book's path.
// "/libri/../libri/storia.rfx" gives the same value, so the path is normalised before hashing, and
// a different file gives a different value.
void TstPublish::identityIsStable()
{
    const QString a = publish::defaultIdentifier(QStringLiteral("/libri/storia.rfx"));
    QCOMPARE(QUuid(a).version(), QUuid::Sha1);
    QCOMPARE(publish::defaultIdentifier(QStringLiteral("/libri/../libri/storia.rfx")), a);
    QVERIFY(publish::defaultIdentifier(QStringLiteral("/libri/altra.rfx")) != a);
    // With an empty identifier, the URN falls back to the one derived from the path.
    QCOMPARE(publish::identifierUrn(QString(), QStringLiteral("/libri/storia.rfx")),
             "urn:uuid:" + a);
    // A given identifier in braces and upper case comes out lower case without braces, prefixed
    // with "urn:uuid:".
    QCOMPARE(publish::identifierUrn(QStringLiteral("{A1B2C3D4-0000-4000-8000-000000000001}"), {}),
             QStringLiteral("urn:uuid:a1b2c3d4-0000-4000-8000-000000000001"));
}

void TstPublish::playPageHoldsTheBook()
{
    Book book;
    sampleBook(book);
    // Paragraph 5 carries a script tag and both quote kinds. They must reach the page escaped,
    // with only '"' turned into an entity.
    add(book, 5, QStringLiteral("<script>alert(1)</script> \" ' vai al <1>"));
    PlayOptions options;
    // The identifier is given bare; the page's storage key must add the "ramifex-play:urn:uuid:"
    // prefix.
    options.identifier = QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001");
    QString error;
    // bytes returns the page directly and reports failure through the error pointer, which must
    // stay empty here.
    const QString page =
        QString::fromUtf8(PlayExporter::bytes(input(book, "/x/b.rfx"), options, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(
        page.contains("data-key=\"ramifex-play:urn:uuid:a1b2c3d4-0000-4000-8000-000000000001\""));
    QVERIFY(page.contains("data-start=\"1\""));
    QVERIFY(page.contains("&lt;script&gt;alert(1)&lt;/script&gt; &quot; '"));
    // Exactly one script element appears: the page's own, since paragraph 5's was escaped.
    QCOMPARE(page.count("<script>"), 1);
    // The page must load nothing from outside: no http or https URLs and no src attributes.
    QVERIFY(!page.contains("http://") && !page.contains("https://") && !page.contains(" src="));
    // endings marked; with scripts off every choice is an anchor on the page
    QVERIFY(page.contains("class=\"paragraph ending final\" id=\"p2\""));
    QVERIFY(page.contains("class=\"paragraph ending death\" id=\"p3\""));
    QVERIFY(page.contains("<p class=\"ending-mark\">Sei morto.</p>"));
    // Every in-page link "#pN" must land on an element with id "pN". Paragraph 3's link to 77 has
    // no target, so it yields no anchor.
    static const QRegularExpression toRe(QStringLiteral("href=\"#p(\\d+)\""));
    auto it = toRe.globalMatch(page);
    int links = 0;
    while (it.hasNext()) {
        ++links;
        QVERIFY(page.contains("id=\"p" + it.next().captured(1) + "\""));
    }
    // 1 to 2 and 3; paragraph 5's readable link to 1 counts beside its unreadable notation
    QCOMPARE(links, 3);
}

void TstPublish::epubcheckFindsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("example book") << "example";
    QTest::newRow("Greek and emoji") << "sample";
    QTest::newRow("999 paragraphs") << "generated";
    QTest::newRow("a game: its sheet and notes") << "game";
}

// Runs the validator on four kinds of book. The case is skipped unless a java executable is on the
// PATH and epubcheck.jar is at its packaged location.
void TstPublish::epubcheckFindsNothing()
{
    QFETCH(QString, kind);
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    const QString jar = QStringLiteral("/usr/share/java/epubcheck.jar");
    if (java.isEmpty() || !QFile::exists(jar))
        QSKIP("epubcheck is not installed");
    Book book;
    const QString dir = TestEnv::current().makeDir(QStringLiteral("check") + kind);
    EpubOptions options;
    if (kind == "example") {
        LoadOptions lo;
        QVERIFY(CaricaLibro(book, QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"), lo)
                    .ok());
    } else if (kind == "sample") {
        sampleBook(book);
        options.coverPath = writeBytes(dir + "/cover.png", kPng);
    } else if (kind == "game") {
        GameBook::build(book);
    } else {
        BookGenerator::generate(book, 999);
    }
    const QString out = dir + "/book.epub";
    ExportBook in = input(book, dir + "/book.rfx");
    // Game marks are written as notes in every row, so the "game" row's sheet and notes are
    // validated too.
    in.gameMarks = gameprint::Mode::Notes;
    const ExportResult r = EpubExporter::write(in, options, out);
    QVERIFY2(r.ok, qPrintable(r.message()));
    QProcess p;
    p.start(java, {QStringLiteral("-jar"), jar, out});
    // Waits up to 600000 ms, that is ten minutes, for the 999-paragraph book.
    QVERIFY(p.waitForFinished(600000));
    const QString report = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // Passes only when the validator exits with 0 and its report says it found neither errors nor
    // warnings; stdout and stderr are joined for the failure message.
    QVERIFY2(p.exitCode() == 0 && report.contains("No errors or warnings detected"),
             qPrintable(report));
}

RAMIFEX_TEST_MAIN(TstPublish)
#include "tst_publish.moc"
