// The HTML, text and RTF exports: the link conversion, the files byte for byte, the style sheet in
// the settings, and the mends (link targets, characters beyond Windows-1252, failed writes). The
// table of every export format: names, places and the files each writes.

#include "bookbuilder.h"
#include "testenv.h"

#include "core/export/exportformats.h"
#include "core/export/htmlexporter.h"
#include "core/export/rtfexporter.h"
#include "core/export/txtexporter.h"
#include "core/model/book.h"
#include "core/model/links.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "core/settings/inifile.h"
#include "core/settings/settingsstore.h"
#include "core/text/win1252.h"

#include <QDir>
#include <QtTest>

namespace {

// Each expected line of the HTML and text exports ends in CR LF, so the expected documents below
// are built by joining lines with this value.
const QString kCrLf = QStringLiteral("\r\n");

/** Adds a paragraph whose links are read from its text, as the editor's apply does. */
TParagrafo *add(Book &book, qint32 n, const QString &testo, const QString &titolo = QString(),
                const QString &stream = QString())
{
    // Returns the address of the paragraph that BookBuilder::addParagraph returns by reference;
    // the stream argument is the stored rich text used when the RTF export keeps formatting.
    return &BookBuilder::addParagraph(book, n, testo, titolo, stream);
}

// The fixed metadata here reappears in the expected output: the title in the head and the book
// block, the version line, the author, and programVersion in the page credits. lista stores the
// address of the book's list, not a copy, so the book must outlive the returned value.
ExportBook input(const Book &book, const QString &filename = QStringLiteral("/libri/storia.rfx"))
{
    ExportBook e;
    e.lista = &book.listaParagrafi;
    e.titolo = QStringLiteral("Storia");
    e.versione = QStringLiteral("1.0");
    e.autore = QStringLiteral("Anna");
    e.filename = filename;
    e.programVersion = QStringLiteral("0.1.0 (build 1)");
    return e;
}

// Builds the exact HTML head the exporters emit: the title goes into the title tag and two metas,
// and the author goes into the description (after " di ") and the author meta. Every line matters
// byte for byte, including the blank at the end of the revisit-after line.
QString head(const QString &t, const QString &a)
{
    const QStringList lines{
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                       "\"http://www.w3.org/TR/html4/loose.dtd\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>") + t + QStringLiteral("</title>"),
        QStringLiteral("<meta name=\"description\" content=\"") + t + QStringLiteral(" di ") + a +
            QStringLiteral("\" />"),
        QStringLiteral("<meta name=\"keywords\" content=\"libro game\" />"),
        QStringLiteral("<meta name=\"title\" content=\"") + t + QStringLiteral("\" />"),
        QStringLiteral("<meta name=\"owner\" content=\"autore@example.com\" />"),
        QStringLiteral("<meta name=\"author\" content=\"") + a + QStringLiteral("\" />"),
        QStringLiteral("<meta name=\"distribution\" content=\"global\" />"),
        QStringLiteral("<meta name=\"expires\" content=\"never\" />"),
        QStringLiteral("<meta name=\"rating\" content=\"general\" />"),
        QStringLiteral("<meta name=\"revisit-after\" content=\"7 Days\" /> "),
        QStringLiteral("<meta name=\"Generator\" content=\"Created by Ramifex\"/>"),
        QStringLiteral("<meta name=\"robots\" content=\"index, follow\" />"),
        QStringLiteral("<link rel=\"shortcut icon\" href=\"favicon.ico\" />"),
        QStringLiteral(
            "<meta http-equiv=\"Content-Type\" content=\"text/html;>charset=iso-8859-1\" />"),
        QStringLiteral("<META HTTP-EQUIV=\"CONTENT-LANGUAGE\" CONTENT=\"Italian\">"),
        QStringLiteral("<META HTTP-EQUIV=\"VW96.OBJECT TYPE\" CONTENT=\"Document\">"),
        QStringLiteral("<link href=\"template.css\" rel=\"stylesheet\" type=\"text/css\">"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>")};
    // The trailing CR LF ends the body line too, so the next block can be appended directly.
    return lines.join(kCrLf) + kCrLf;
}

QString lines(const QStringList &l)
{
    // An empty string in the list becomes an empty line, so a QString() entry in an expected block
    // yields the blank line that follows each paragraph.
    return l.join(kCrLf) + kCrLf;
}

/** The paragraphs of an exported document's text, as a reader sees them. */
QStringList paragraphTexts(const rtf::Document &doc)
{
    // One entry per paragraph, in document order, so tests can compare the whole layout of an RTF
    // export as a list.
    QStringList out;
    for (const rtf::Paragraph &p : doc.paragraphs)
        out << p.text();
    return out;
}

// Returns the first paragraph whose text matches exactly, or null when none does. The pointer
// refers into doc and is only valid while doc lives.
const rtf::Paragraph *paragraphWithText(const rtf::Document &doc, const QString &text)
{
    for (const rtf::Paragraph &p : doc.paragraphs) {
        if (p.text() == text)
            return &p;
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows that the slot
// of the same name fetches with QFETCH.
class TstExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseHtml_data();
    void parseHtml();
    void escapedMarkup_data();
    void escapedMarkup();
    void escapedBook();
    void pageWordsFollowTheBooksLanguage_data();
    void pageWordsFollowTheBooksLanguage();
    void parseTxt_data();
    void parseTxt();
    void singleDocumentByteForByte();
    void lineBreaksOnAndOff();
    void paragraphPages();
    void emptyBook();
    void textFile();
    void charactersBeyondTheCodePage();
    void failedWriteIsReported();
    void rtfPlainMode();
    void rtfTitlesAndHeader();
    void rtfKeepFormatting();
    void rtfLinkWalkEdges_data();
    void rtfLinkWalkEdges();
    void rtfLinksAcrossRuns();
    void rtfOutputPath_data();
    void rtfOutputPath();
    void formatTable_data();
    void formatTable();
    void rtfStylesApply();
    void styleSheetInTheSettings();
    void styleSheetFallsBackToTheInitialOne_data();
    void styleSheetFallsBackToTheInitialOne();
};

void TstExport::parseHtml_data()
{
    // The symbols column holds two characters, the opening and closing link symbol, read with
    // at(0) and at(1); every row gives both.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("pages");
    // Page links name the target's file as prefix plus a three-digit, zero-padded number:
    // paragraph 12 becomes storia.rfx_012.html and paragraph 3 becomes storia.rfx_003.html.
    const QString a12 = QStringLiteral("<a href=\"storia.rfx_012.html\">");
    QTest::newRow("two links") << "vai al <12> oppure al <3>."
                               << "<>"
                               << "vai al <a href=\"#12\">12</a> oppure al <a href=\"#3\">3</a>."
                               << "vai al " + a12 +
                                      "12</a> oppure al <a href=\"storia.rfx_003.html\">3</a>.";
    // Without escaping, text outside links passes through untouched: the ampersand and the quotes
    // stay raw.
    QTest::newRow("no links") << "solo testo & \"virgolette\""
                              << "<>"
                              << "solo testo & \"virgolette\""
                              << "solo testo & \"virgolette\"";
    // The target is read as a number, so "012" links to #12, but the visible text keeps the
    // characters as written.
    QTest::newRow("leading zeros") << "torna al <012>"
                                   << "<>"
                                   << "torna al <a href=\"#12\">012</a>"
                                   << "torna al " + a12 + "012</a>";
    // A blank inside the symbols still yields target 12; the blank stays in the shown text.
    QTest::newRow("blank inside") << "< 12>"
                                  << "<>"
                                  << "<a href=\"#12\"> 12</a>" << a12 + " 12</a>";
    // A bracketed word that is no number is not left raw: both symbols are written as entities.
    QTest::newRow("not a number") << "vai <su>"
                                  << "<>"
                                  << "vai &lt;su&gt;"
                                  << "vai &lt;su&gt;";
    // An opening symbol with no closing one is copied as is, unescaped.
    QTest::newRow("unclosed") << "a <12 b"
                              << "<>"
                              << "a <12 b"
                              << "a <12 b";
    QTest::newRow("stray closing") << "a > b <3>"
                                   << "<>"
                                   << "a > b <a href=\"#3\">3</a>"
                                   << "a > b <a href=\"storia.rfx_003.html\">3</a>";
    // The walk restarts at the later opening symbol, so "<b " is copied raw and only "<12>"
    // becomes a link.
    QTest::newRow("two openings") << "a <b <12>"
                                  << "<>"
                                  << "a <b <a href=\"#12\">12</a>"
                                  << "a <b " + a12 + "12</a>";
    // With the same character as opening and closing symbol, pairs are matched in order; the last
    // lone § has no partner and stays.
    QTest::newRow("section signs") << "vai al §12§ o §"
                                   << "§§"
                                   << "vai al <a href=\"#12\">12</a> o §"
                                   << "vai al " + a12 + "12</a> o §";
    // An empty pair is no number, so it is escaped like the "not a number" row.
    QTest::newRow("empty link") << "x <> y"
                                << "<>"
                                << "x &lt;&gt; y"
                                << "x &lt;&gt; y";
    // A link that is no number must not break out of an attribute.
    QTest::newRow("attribute breaker")
        << "<x\" onmouseover=\"alert(8)\" y=\"\"> o <3>"
        << "<>"
        << "&lt;x&quot; onmouseover=&quot;alert(8)&quot; y=&quot;&quot;&gt; o <a href=\"#3\">3</a>"
        << "&lt;x&quot; onmouseover=&quot;alert(8)&quot; y=&quot;&quot;&gt; o <a "
           "href=\"storia.rfx_003.html\">3</a>";
    // Angle brackets that are not the link symbols of this row pass through as markup when
    // escaping is off.
    QTest::newRow("markup outside links stays")
        << "<b>forte</b> & [2]"
        << "[]"
        << "<b>forte</b> & <a href=\"#2\">2</a>"
        << "<b>forte</b> & <a href=\"storia.rfx_002.html\">2</a>";
}

// Each row is checked twice: empty prefix and suffix give in-document anchors ("#n"), and a prefix
// with suffix gives links to the per-paragraph pages.
void TstExport::parseHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, symbols);
    QFETCH(QString, single);
    QFETCH(QString, pages);
    QCOMPARE(HtmlExporter::ParseHTML(text, symbols.at(0), symbols.at(1), {}, {}), single);
    QCOMPARE(HtmlExporter::ParseHTML(text, symbols.at(0), symbols.at(1),
                                     QStringLiteral("storia.rfx_"), QStringLiteral(".html")),
             pages);
}

// Same parser with escaping switched on: everything outside a recognised link is turned into
// entities, including & and quotes.
void TstExport::escapedMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("single");
    QTest::newRow("markup") << "<b>forte</b> & \"tu\" [2]"
                            << "[]"
                            << "&lt;b&gt;forte&lt;/b&gt; &amp; &quot;tu&quot; <a href=\"#2\">2</a>";
    // "[<i>]" is no number, so it is escaped as text; "[ 2]" is still a link whose shown text
    // keeps the blank.
    QTest::newRow("unreadable link") << "[<i>] e [ 2]"
                                     << "[]"
                                     << "[&lt;i&gt;] e <a href=\"#2\"> 2</a>";
    QTest::newRow("attribute breaker") << "<x\" y=\"> <4>"
                                       << "<>"
                                       << "&lt;x&quot; y=&quot;&gt; <a href=\"#4\">4</a>";
}

void TstExport::escapedMarkup()
{
    QFETCH(QString, text);
    QFETCH(QString, symbols);
    QFETCH(QString, single);
    // The sixth argument switches escaping on; the rows in parseHtml use the default and therefore
    // keep markup.
    QCOMPARE(HtmlExporter::ParseHTML(text, symbols.at(0), symbols.at(1), {}, {}, true), single);
}

void TstExport::escapedBook()
{
    // Every text of the book escaped, in both forms; the pages' own markup untouched.
    const QString dir = TestEnv::current().makeDir(QStringLiteral("escaped"));
    Book book;
    add(book, 1, QStringLiteral("<i>a</i> & <2>\r\nfine"), QStringLiteral("<b>Uno</b>"));
    ExportBook e = input(book, dir + QStringLiteral("/storia.rfx"));
    e.titolo = QStringLiteral("T<script>");
    e.autore = QStringLiteral("A \"&\"");
    e.versione = QStringLiteral("<1>");
    e.escapeMarkup = true;
    // With escapeMarkup on, the title and author are escaped wherever they appear, in the head
    // metas as well as the book block.
    const QString t = QStringLiteral("T&lt;script&gt;");
    const QString a = QStringLiteral("A &quot;&amp;&quot;");
    const QStringList book3{"<div class=\"titololibro\">" + t + "</div>",
                            QStringLiteral("<div class=\"versionelibro\">&lt;1&gt;</div>"),
                            "<div class=\"autorelibro\">" + a + "</div>"};
    // The paragraph title is escaped too, while the exporter's own div markup stays as written.
    const QString number = QStringLiteral("<a class=\"linkparagrafo\" name=\"1\"></a>\r\n"
                                          "<div class=\"numeroparagrafo\">1</div>\r\n"
                                          "<div class=\"titoloparagrafo\">&lt;b&gt;Uno&lt;/b&gt;"
                                          "</div><br>\r\n\r\n");
    // The CR LF in the text becomes <br> because convertiBr is on by default. %1 is filled with
    // "#2" for the single document and with the page file name for the page form.
    const QString text = QStringLiteral("&lt;i&gt;a&lt;/i&gt; &amp; <a href=\"%1\">2</a><br>fine");
    QCOMPARE(HtmlExporter::singleDocument(e),
             win1252::encode(head(t, a) + lines(book3) + number + "<div class=\"paragrafo\">" +
                             text.arg("#2") + "</div><br>\r\n\r\n</body></html>\r\n"));
    // paragraphDocument takes an index into the list (0 is paragraph 1). The page form adds the
    // outer pagina div, the credits line and a back link to page 001.
    QCOMPARE(HtmlExporter::paragraphDocument(e, 0),
             win1252::encode(
                 head(t, a) + lines(QStringList{"<div class=\"pagina\">"} + book3) +
                 "<a href=\"https://www.librogame.net/\" class=\"credits\">Scritto con Ramifex "
                 "0.1.0 (build 1)</a>\r\n" +
                 number + "<div class=\"paragrafo\">" + text.arg("storia.rfx_002.html") + "\r\n" +
                 lines({"<div class=\"ontop\"><a href=\"storia.rfx_001.html\" "
                        "class=\"ontop\">Torna al paragrafo 1</a></div>",
                        "</div></div>", "</body></html>"})));
}

void TstExport::pageWordsFollowTheBooksLanguage_data()
{
    QTest::addColumn<QString>("language");
    // Per row, the words are the content-language value, the joining word of the description, the
    // keywords, the credits text and the back-link text, in that order.
    QTest::addColumn<QStringList>("words"); // content language, by, keywords, credits, back
    const QStringList italian{"Italian", " di ", "libro game", "Scritto con Ramifex",
                              "Torna al paragrafo 1"};
    const QStringList english{"English", " by ", "gamebook", "Written with Ramifex",
                              "Back to paragraph 1"};
    const QStringList spanish{"Spanish", " de ", "librojuego", "Escrito con Ramifex",
                              QStringLiteral("Volver al párrafo 1")};
    // A book that states no language gets the Italian words.
    QTest::newRow("none") << "" << italian;
    QTest::newRow("Italian") << "it_IT" << italian;
    QTest::newRow("English") << "en_US" << english;
    // A hyphenated tag is read like an underscore one: en-GB selects English.
    QTest::newRow("British, as a tag") << "en-GB" << english;
    QTest::newRow("Spanish") << "es_ES" << spanish;
    // The language alone, without a region, is enough.
    QTest::newRow("Spanish, language only") << "es" << spanish;
    // A language without its own words falls back to Italian.
    QTest::newRow("another language") << "fr_FR" << italian;
}

void TstExport::pageWordsFollowTheBooksLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, words);
    Book book;
    add(book, 1, QStringLiteral("vai al <2>"));
    ExportBook e = input(book);
    e.language = language;
    // The bytes are read as Latin-1. The only non-ASCII compared character, the á of the Spanish
    // back link, has the same single byte in Latin-1 and Windows-1252, so this comparison matches.
    const QString single = QString::fromLatin1(HtmlExporter::singleDocument(e));
    const QString page = QString::fromLatin1(HtmlExporter::paragraphDocument(e, 0));
    // Both forms carry the head metas; only the page form has the credits and the back link, which
    // are checked just after.
    for (const QString &html : {single, page}) {
        QVERIFY(html.contains("CONTENT-LANGUAGE\" CONTENT=\"" + words.at(0) + "\">"));
        QVERIFY(html.contains("content=\"Storia" + words.at(1) + "Anna\" />"));
        QVERIFY(html.contains("<meta name=\"keywords\" content=\"" + words.at(2) + "\" />"));
    }
    QVERIFY(page.contains("class=\"credits\">" + words.at(3) + " 0.1.0 (build 1)</a>"));
    QVERIFY(page.contains("class=\"ontop\">" + words.at(4) + "</a></div>"));
    // Italian pages are those of a book that states no language, byte for byte.
    if (words.first() == QLatin1String("Italian")) {
        // The copy differs only by its cleared language, so equal bytes show that "it_IT" and an
        // unsupported language produce exactly what a book with no language produces.
        ExportBook plain = e;
        plain.language.clear();
        QCOMPARE(HtmlExporter::singleDocument(e), HtmlExporter::singleDocument(plain));
        QCOMPARE(HtmlExporter::paragraphDocument(e, 0), HtmlExporter::paragraphDocument(plain, 0));
    }
}

void TstExport::parseTxt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("expected");
    // The text export drops the link symbols and keeps the shown text, blank included; unclosed
    // and stray symbols stay as written.
    QTest::newRow("link") << "vai al <2>"
                          << "<>"
                          << "vai al 2";
    QTest::newRow("blank inside") << "< 12>"
                                  << "<>"
                                  << " 12";
    QTest::newRow("section signs") << "vai al §12§"
                                   << "§§"
                                   << "vai al 12";
    QTest::newRow("unclosed") << "a <12"
                              << "<>"
                              << "a <12";
    QTest::newRow("stray closing") << "a > <3>"
                                   << "<>"
                                   << "a > 3";
}

void TstExport::parseTxt()
{
    QFETCH(QString, text);
    QFETCH(QString, symbols);
    QFETCH(QString, expected);
    QCOMPARE(TxtExporter::ParseTXT(text, symbols.at(0), symbols.at(1)), expected);
}

void TstExport::singleDocumentByteForByte()
{
    // Paragraph 1 has a title and two links, one with leading zeros; paragraph 2 has neither, so
    // it gets no titoloparagrafo line. The accented letters test the single-byte encoding.
    Book book;
    add(book, 1, QStringLiteral("Tu & io: vai al <012> o al <2>."), QStringLiteral("Inizio"));
    add(book, 2, QStringLiteral("Fine è qui"));
    ExportBook e = input(book);
    // The expected bytes are the whole file: the head, the book block (title, version, author),
    // each paragraph's anchor, number, optional title and body followed by a blank line, then the
    // closing tags.
    e.titolo = QStringLiteral("Città");
    const QString expected =
        head(QStringLiteral("Città"), QStringLiteral("Anna")) +
        lines({QStringLiteral("<div class=\"titololibro\">Città</div>"),
               QStringLiteral("<div class=\"versionelibro\">1.0</div>"),
               QStringLiteral("<div class=\"autorelibro\">Anna</div>"),
               QStringLiteral("<a class=\"linkparagrafo\" name=\"1\"></a>"),
               QStringLiteral("<div class=\"numeroparagrafo\">1</div>"),
               QStringLiteral("<div class=\"titoloparagrafo\">Inizio</div><br>"), QString(),
               QStringLiteral("<div class=\"paragrafo\">Tu & io: vai al <a href=\"#12\">012</a> o "
                              "al <a href=\"#2\">2</a>.</div><br>"),
               QString(), QStringLiteral("<a class=\"linkparagrafo\" name=\"2\"></a>"),
               QStringLiteral("<div class=\"numeroparagrafo\">2</div>"),
               QStringLiteral("<div class=\"paragrafo\">Fine è qui</div><br>"), QString(),
               QStringLiteral("</body></html>")});
    const QString path = TestEnv::current().makeDir(QStringLiteral("single")) + "/b.rfx.html";
    // EsportaHTML writes one file at the given path and reports exactly that path in written.
    const ExportResult r = HtmlExporter::EsportaHTML(e, path);
    QVERIFY(r.ok);
    QCOMPARE(r.written, QStringList{path});
    QCOMPARE(readBytes(path), win1252::encode(expected));
}

void TstExport::lineBreaksOnAndOff()
{
    Book book;
    // Only the CR LF pair counts as a line break; the lone LF before "terza" is left alone in both
    // modes.
    add(book, 1, QStringLiteral("prima riga\r\nseconda riga\nterza"));
    ExportBook e = input(book);
    QVERIFY(HtmlExporter::singleDocument(e).contains(
        "<div class=\"paragrafo\">prima riga<br>seconda riga\nterza</div>"));
    // The text export also turns CR LF into <br> while convertiBr is on.
    QVERIFY(TxtExporter::text(e).contains(QStringLiteral("prima riga<br>seconda riga\nterza\r\n")));
    // With conversion off, CR LF stays in the HTML body and in the text, where the number line
    // "1." precedes the paragraph.
    e.convertiBr = false;
    QVERIFY(HtmlExporter::singleDocument(e).contains(
        "<div class=\"paragrafo\">prima riga\r\nseconda riga\nterza</div>"));
    QVERIFY(TxtExporter::text(e).contains(QStringLiteral("1.\r\nprima riga\r\nseconda riga")));
}

void TstExport::paragraphPages()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("pages"));
    Book book;
    // Numbers 5, 7, 12 and 123 give zero-padded page names; 123 already has three digits and is
    // used as is. Paragraph 7 has neither text nor title.
    add(book, 5, QStringLiteral("torna al <12>"), QStringLiteral("Cinque"));
    add(book, 7, QString());
    add(book, 12, QStringLiteral("x"));
    add(book, 123, QStringLiteral("y"));
    const ExportBook e = input(book, dir + QStringLiteral("/storia.rfx"));
    const ExportResult r = HtmlExporter::EsportaHTMLparagrafi(e);
    QVERIFY(r.ok);
    // written lists one page per paragraph, in list order, beside the book file.
    QCOMPARE(r.written, (QStringList{dir + "/storia.rfx_005.html", dir + "/storia.rfx_007.html",
                                     dir + "/storia.rfx_012.html", dir + "/storia.rfx_123.html"}));
    const QString expected =
        head(QStringLiteral("Storia"), QStringLiteral("Anna")) +
        lines(
            {QStringLiteral("<div class=\"pagina\">"),
             QStringLiteral("<div class=\"titololibro\">Storia</div>"),
             QStringLiteral("<div class=\"versionelibro\">1.0</div>"),
             QStringLiteral("<div class=\"autorelibro\">Anna</div>"),
             QStringLiteral("<a href=\"https://www.librogame.net/\" class=\"credits\">Scritto con "
                            "Ramifex 0.1.0 (build 1)</a>"),
             QStringLiteral("<a class=\"linkparagrafo\" name=\"5\"></a>"),
             QStringLiteral("<div class=\"numeroparagrafo\">5</div>"),
             QStringLiteral("<div class=\"titoloparagrafo\">Cinque</div><br>"), QString(),
             QStringLiteral("<div class=\"paragrafo\">torna al <a "
                            "href=\"storia.rfx_012.html\">12</a>"),
             QStringLiteral("<div class=\"ontop\"><a href=\"storia.rfx_001.html\" "
                            "class=\"ontop\">Torna al paragrafo 1</a></div>"),
             QStringLiteral("</div></div>"), QStringLiteral("</body></html>")});
    QCOMPARE(readBytes(dir + "/storia.rfx_005.html"), win1252::encode(expected));
    // A paragraph without a title gets no title div on its page.
    QVERIFY(!readBytes(dir + "/storia.rfx_007.html").contains("titoloparagrafo"));
}

void TstExport::emptyBook()
{
    Book book;
    const ExportBook e =
        input(book, TestEnv::current().makeDir(QStringLiteral("empty")) + "/e.rfx");
    // With no paragraphs, the single document is the head, the book block and the closing tags
    // only.
    QCOMPARE(HtmlExporter::singleDocument(e),
             win1252::encode(head(QStringLiteral("Storia"), QStringLiteral("Anna")) +
                             lines({QStringLiteral("<div class=\"titololibro\">Storia</div>"),
                                    QStringLiteral("<div class=\"versionelibro\">1.0</div>"),
                                    QStringLiteral("<div class=\"autorelibro\">Anna</div>"),
                                    QStringLiteral("</body></html>")})));
    // The page export succeeds and writes nothing when there are no paragraphs.
    const ExportResult r = HtmlExporter::EsportaHTMLparagrafi(e);
    QVERIFY(r.ok);
    QVERIFY(r.written.isEmpty());
    // The text export puts the author before the version (the HTML puts the version first), then
    // three lines holding a single blank.
    QCOMPARE(TxtExporter::text(e), QStringLiteral("Storia\r\nAnna\r\n1.0\r\n \r\n \r\n \r\n"));
}

void TstExport::textFile()
{
    Book book;
    add(book, 1, QStringLiteral("vai al <2>"), QStringLiteral("Inizio"));
    add(book, 2, QStringLiteral("è la fine"));
    const QString path = TestEnv::current().makeDir(QStringLiteral("txt")) + "/s.rfx.txt";
    QVERIFY(TxtExporter::EsportaTXT(input(book), path).ok);
    // Text layout: title, author, version and two blank lines; for each paragraph its number with
    // a dot, its title if any, its text and a blank line; then one final blank line.
    QCOMPARE(readBytes(path),
             win1252::encode(lines({"Storia", "Anna", "1.0", " ", " ", "1.", "Inizio", "vai al 2",
                                    " ", "2.", "è la fine", " ", " "})));
}

void TstExport::charactersBeyondTheCodePage()
{
    Book book;
    // Ω and the emoji lie outside Windows-1252, while Ü, ï and € lie inside it.
    add(book, 1, QStringLiteral("Ω e 😀 vai al <2>"), QStringLiteral("Ünïcode €"));
    const ExportBook e = input(book);
    const QByteArray html = HtmlExporter::singleDocument(e);
    // Characters outside the code page become decimal references to the whole code point: Ω is
    // 937, and the emoji is 128512, one reference rather than two for its surrogate halves.
    QVERIFY(html.contains("&#937; e &#128512; vai al <a href=\"#2\">2</a>"));
    // The literal is split after each escape because a hex escape would otherwise absorb following
    // hex letters, as with the c of "code".
    QVERIFY(html.contains("\xdc"
                          "n\xef"
                          "code \x80")); // what Windows-1252 holds stays one byte

    // When some character does not fit, the text file is written as UTF-8 as a whole: decoding the
    // bytes as UTF-8 gives back the exported text.
    const QByteArray txt = TxtExporter::bytes(e);
    QCOMPARE(QString::fromUtf8(txt), TxtExporter::text(e));
    QVERIFY(txt.contains("Ω e 😀 vai al 2"));
    // A book that fits stays in Windows-1252.
    Book plain;
    add(plain, 1, QStringLiteral("è"));
    // A book that fits is written in Windows-1252, with è as one byte.
    QVERIFY(TxtExporter::bytes(input(plain)).contains("\xe8\r\n"));

    const QByteArray rtfBytes = RtfExporter::bytes(e, RtfExportOptions());
    QVERIFY(rtfBytes.contains("\\u937\\'3f"));
    // Reading the RTF back restores the emoji and Ω, so the written form is one rtf::read
    // understands.
    const rtf::ReadResult back = rtf::read(QString::fromLatin1(rtfBytes));
    QVERIFY(back.ok);
    QVERIFY(paragraphTexts(back.document).contains(QStringLiteral("Ω e 😀 vai al 2")));
}

void TstExport::failedWriteIsReported()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("fail"));
    Book book;
    add(book, 1, QStringLiteral("x"));
    const QString missing = dir + QStringLiteral("/no/such/folder/b.rfx");
    // Each exporter in turn is pointed at a folder that does not exist; all must fail and name the
    // failing path. For the page export the reported path is a page name, which starts with the
    // book path given.
    for (const ExportResult &r :
         {HtmlExporter::EsportaHTML(input(book), missing + ".html"),
          HtmlExporter::EsportaHTMLparagrafi(input(book, missing)),
          TxtExporter::EsportaTXT(input(book), missing + ".txt"),
          RtfExporter::EsportaRTF(input(book), missing + ".rtf", RtfExportOptions())}) {
        QVERIFY(!r.ok);
        QVERIFY(r.failedPath.startsWith(missing));
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.message().startsWith(missing));
    }
    // A folder in place of the file: the old content is never half replaced.
    const QString blocked = dir + QStringLiteral("/b.rfx.txt");
    // The target path is taken by a folder, so the text export cannot put its file there.
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!TxtExporter::EsportaTXT(input(book), blocked).ok);
    QVERIFY(QFileInfo(blocked).isDir());

    // Pages are replaced only once every page is written: one blocked page keeps all as they were.
    add(book, 2, QStringLiteral("y"));
    const QString pages = dir + QStringLiteral("/p.rfx");
    // paragraphPath builds a page name for paragraph n from the book path. Page 1 gets old content
    // first, and a folder takes the place of page 2.
    const QString first = HtmlExporter::paragraphPath(pages, 1);
    QFile old(first);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old page");
    old.close();
    QVERIFY(QDir().mkpath(HtmlExporter::paragraphPath(pages, 2)));
    const ExportResult r = HtmlExporter::EsportaHTMLparagrafi(input(book, pages));
    QVERIFY(!r.ok);
    // The failure names page 2, and page 1 still holds its old bytes, although its new content was
    // produced before page 2 failed.
    QCOMPARE(r.failedPath, HtmlExporter::paragraphPath(pages, 2));
    QFile again(first);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("old page"));
    // No file with the .part suffix is left in the folder after the failed export.
    QCOMPARE(QDir(dir).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

void TstExport::rtfPlainMode()
{
    Book book;
    add(book, 1, QStringLiteral("vai al <12> oppure al <3>."));
    add(book, 3, QStringLiteral("riga uno\r\nriga <12> due"));
    add(book, 12, QStringLiteral("<5> e ancora <5>"));
    add(book, 5, QString());
    // Default options: plain mode, stored formatting ignored, default style sheet.
    const RtfExportOptions options;
    const rtf::Document doc = RtfExporter::document(input(book), options);
    const ExportStyleSheet &s = options.styles;

    const rtf::Paragraph *body = paragraphWithText(doc, QStringLiteral("vai al 12 oppure al 3."));
    QVERIFY(body);
    // Five runs: "vai al ", the link "12", " oppure al ", the link "3" and ".". textStyles[0]
    // formats plain text and textStyles[3] formats links.
    QCOMPARE(body->runs.size(), 5);
    QCOMPARE(body->runs.at(0), (rtf::Run{QStringLiteral("vai al "), s.textStyles[0].charFormat()}));
    rtf::CharFormat link = s.textStyles[3].charFormat();
    // A link target is "#p" plus the paragraph number, matching the bookmark name given to each
    // number paragraph.
    link.link = QStringLiteral("#p12");
    QCOMPARE(body->runs.at(1), (rtf::Run{QStringLiteral("12"), link}));
    QCOMPARE(body->runs.at(3).format.link, QStringLiteral("#p3"));
    QCOMPARE(body->runs.at(4).text, QStringLiteral("."));

    // A line break starts a new paragraph; the walk goes on across it.
    const rtf::Paragraph *second = paragraphWithText(doc, QStringLiteral("riga 12 due"));
    QVERIFY(second);
    QCOMPARE(second->runs.at(1).format.link, QStringLiteral("#p12"));
    // The same target twice: both links.
    const rtf::Paragraph *twice = paragraphWithText(doc, QStringLiteral("5 e ancora 5"));
    QVERIFY(twice);
    QCOMPARE(twice->runs.at(0).format.link, QStringLiteral("#p5"));
    QCOMPARE(twice->runs.at(2).format.link, QStringLiteral("#p5"));

    // Every number paragraph carries its bookmark, enclosing the number.
    const rtf::Paragraph *number = paragraphWithText(doc, QStringLiteral("12"));
    QVERIFY(number);
    // The bookmark is named p12 and starts at offset 0 with length 2, covering the two characters
    // of "12"; the number paragraph is formatted with textStyles[1].
    QCOMPARE(number->bookmarks, (QList<rtf::Bookmark>{{QStringLiteral("p12"), 0, 2}}));
    QCOMPARE(number->runs.at(0).format, s.textStyles[1].charFormat());

    const QString rtfText = QString::fromLatin1(RtfExporter::bytes(input(book), options));
    QVERIFY(rtfText.contains(QLatin1String("{\\*\\bkmkstart p12}")));
    QVERIFY(rtfText.contains(QLatin1String("{\\*\\bkmkend p12}")));
    // In RTF text a backslash is written doubled, so this checks for the field instruction
    // HYPERLINK \l "p12", a link to the bookmark inside the same document.
    QVERIFY(rtfText.contains(QLatin1String("HYPERLINK \\\\l \"p12\"")));
}

void TstExport::rtfTitlesAndHeader()
{
    Book book;
    add(book, 1, QStringLiteral("a"), QStringLiteral("Titolo uno"));
    add(book, 2, QStringLiteral("b"));
    ExportBook e = input(book);
    e.titolo = QStringLiteral("Salvato");
    RtfExportOptions options;
    const QStringList without = paragraphTexts(RtfExporter::document(e, options));
    // Without titles, the layout is: title, author, version, a blank line and an empty paragraph;
    // then per paragraph its number, its text, a blank line and, between paragraphs, an empty one.
    QCOMPARE(without,
             (QStringList{"Salvato", "Anna", "1.0", " ", "", "1", "a", " ", "", "2", "b", " "}));
    // With titoli set, a paragraph's title sits between its number and its text; paragraph 2 has
    // no title and is unchanged.
    options.titoli = true;
    const QStringList with = paragraphTexts(RtfExporter::document(e, options));
    QCOMPARE(with, (QStringList{"Salvato", "Anna", "1.0", " ", "", "1", "Titolo uno", "a", " ", "",
                                "2", "b", " "}));
}

void TstExport::rtfKeepFormatting()
{
    rtf::CharFormat red;
    red.color = rtf::Color::rgb(255, 0, 0);
    red.italic = true;
    rtf::Document stored;
    rtf::Paragraph p;
    p.align = rtf::Align::Center;
    // The stored rich text splits "vai al <2> ora" into a plain run and a red italic run, in a
    // centred paragraph.
    p.runs = {rtf::Run{QStringLiteral("vai "), rtf::CharFormat()},
              rtf::Run{QStringLiteral("al <2> ora"), red}};
    stored.paragraphs = {p};

    Book book;
    add(book, 1, QStringLiteral("vai al <2> ora"), QString(), rtf::write(stored));
    add(book, 2, QString());                        // a link target never edited: no stored RTF
    add(book, 3, QStringLiteral("solo testo <1>")); // text without stored RTF
    RtfExportOptions options;
    // With mantenereFormat set, paragraphs that carry stored RTF keep its runs and alignment, and
    // links are converted inside them.
    options.mantenereFormat = true;
    const rtf::Document doc = RtfExporter::document(input(book), options);

    const rtf::Paragraph *body = paragraphWithText(doc, QStringLiteral("vai al 2 ora"));
    QVERIFY(body);
    QCOMPARE(body->align, rtf::Align::Center);
    // The link keeps the format of the text it sits in (red, italic) with bold and the link target
    // added; the run around it is split into "al " and " ora".
    rtf::CharFormat link = red;
    link.bold = true;
    link.link = QStringLiteral("#p2");
    QCOMPARE(body->runs, (QList<rtf::Run>{{QStringLiteral("vai "), rtf::CharFormat()},
                                          {QStringLiteral("al "), red},
                                          {QStringLiteral("2"), link},
                                          {QStringLiteral(" ora"), red}}));
    // Paragraph 2 gives its number and no body; paragraph 3 keeps its text.
    const QStringList texts = paragraphTexts(doc);
    // Paragraph 2 has no stored RTF and no text, so its number paragraph is followed directly by
    // the blank separator.
    const qsizetype two = texts.indexOf(QStringLiteral("2"));
    QCOMPARE(texts.at(two + 1), QStringLiteral(" "));
    // Paragraph 3 has no stored RTF and is built from its plain text, with its link converted.
    QVERIFY(texts.contains(QStringLiteral("solo testo 1")));
}

void TstExport::rtfLinkWalkEdges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("targets");
    // Paragraph 0 is a valid target.
    QTest::newRow("link to 0") << "vai al <0> e <3>"
                               << "vai al 0 e 3" << QStringList{"#p0", "#p3"};
    QTest::newRow("leading zeros keep their text")
        << "vai al <012> e <3>"
        << "vai al 012 e 3" << QStringList{"#p12", "#p3"};
    // A blank before the number is allowed and "0x0A" is read as hexadecimal, giving target 10;
    // the shown text keeps both as written.
    QTest::newRow("blank and hexadecimal") << "< 7> o <0x0A>"
                                           << " 7 o 0x0A" << QStringList{"#p7", "#p10"};
    QTest::newRow("twice the same") << "<5> <5>"
                                    << "5 5" << QStringList{"#p5", "#p5"};
    // Unlike the HTML export, a pair that is no number keeps its symbols in the shown text.
    QTest::newRow("not a number stays") << "vai al <abc> o al <3>"
                                        << "vai al <abc> o al 3" << QStringList{"#p3"};
    QTest::newRow("stray symbols stay") << "a > b <c <4> d <"
                                        << "a > b <c 4 d <" << QStringList{"#p4"};
    // Builds 22 adjacent links "<1><2>...<22>"; all must convert, in order, with nothing between
    // them.
    QString many, shown;
    QStringList targets;
    for (int i = 1; i <= 22; ++i) {
        many += QStringLiteral("<%1>").arg(i);
        shown += QString::number(i);
        targets << QStringLiteral("#p%1").arg(i);
    }
    QTest::newRow("more links than slots") << many << shown << targets;
}

void TstExport::rtfLinkWalkEdges()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, targets);
    // The fourth argument of convertLinks selects one of two modes; both must give the same text
    // and targets for these rows. The rows use angle brackets, as the default LinkSymbols here
    // expect.
    for (const bool own : {false, true}) {
        rtf::Document doc = rtf::Document::fromPlainText(text);
        RtfExporter::convertLinks(doc, LinkSymbols(), rtf::CharFormat(), own);
        QCOMPARE(doc.paragraphs.at(0).text(), shown);
        QStringList found;
        for (const rtf::Run &r : doc.paragraphs.at(0).runs) {
            if (!r.format.link.isEmpty())
                found << r.format.link;
        }
        QCOMPARE(found, targets);
    }
}

void TstExport::rtfLinksAcrossRuns()
{
    // Stored rich text may cut a link between runs, hold empty runs and bookmarks anywhere: each
    // link becomes one run in the format of its first character, nothing else moves or is lost.
    rtf::CharFormat italic, bold;
    italic.italic = true;
    bold.bold = true;
    rtf::Paragraph p;
    p.runs = {{QStringLiteral("vai <1"), rtf::CharFormat()},
              {QStringLiteral("2> o "), italic},
              {QString(), bold},
              {QStringLiteral("<3>!<"), bold},
              {QString(), italic},
              {QStringLiteral("4>"), rtf::CharFormat()}};
    // "vai <12> o <3>!<4>": at the start, inside a link, between links, after a link, the end.
    for (const int at : {0, 5, 9, 12, 14, 18})
        p.bookmarks.append(rtf::Bookmark{QString::number(at), at, 1});
    rtf::Document doc;
    doc.paragraphs = {p};
    // The walk runs over the paragraph's whole text, so a link split between runs is still found.
    RtfExporter::convertLinks(doc, LinkSymbols(), rtf::CharFormat(), true);

    const auto link = [](rtf::CharFormat f, const char *to) {
        f.bold = true;
        f.link = QLatin1String(to);
        return f;
    };
    const rtf::Paragraph &out = doc.paragraphs.at(0);
    // Link 12 takes the default format of its opening symbol and link 4 takes the bold of the run
    // holding its "<". The empty bold run between links stays; the empty italic run inside "<4>"
    // is absorbed into the link.
    QCOMPARE(out.runs, (QList<rtf::Run>{{QStringLiteral("vai "), rtf::CharFormat()},
                                        {QStringLiteral("12"), link(rtf::CharFormat(), "#p12")},
                                        {QStringLiteral(" o "), italic},
                                        {QString(), bold},
                                        {QStringLiteral("3"), link(bold, "#p3")},
                                        {QStringLiteral("!"), bold},
                                        {QStringLiteral("4"), link(bold, "#p4")}}));
    QList<int> offsets;
    for (const rtf::Bookmark &b : out.bookmarks)
        offsets << b.offset;
    QCOMPARE(offsets, (QList<int>{0, 4, 7, 9, 10, 12}));
}

void TstExport::rtfOutputPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // An empty folder means beside the book: the book path with ".rtf" appended.
    QTest::newRow("book") << ""
                          << "/libri/storia.rfx.rtf";
    // A chosen path without an extension gets ".rtf"; one that already ends in .rtf, in any case,
    // is kept unchanged.
    QTest::newRow("chosen") << "/out/storia"
                            << "/out/storia.rtf";
    QTest::newRow("any case") << "/out/storia.Rtf"
                              << "/out/storia.Rtf";
    QTest::newRow("upper") << "/out/Libro.RTF"
                           << "/out/Libro.RTF";
}

void TstExport::rtfOutputPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(RtfExporter::outputPath(folder, QStringLiteral("/libri/storia.rfx")), expected);
}

void TstExport::formatTable_data()
{
    // order is the position in exportformats::all(); folder tells whether the format writes into a
    // folder; the paths are the default one for the book and the result for the chosen "/out/x".
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("richText");
    QTest::addColumn<QString>("defaultPath");
    QTest::addColumn<QString>("chosenPath");
    // In the order the command line lists them; a chosen place for "/out/x".
    const QString book = QStringLiteral("/libri/storia.rfx");
    QTest::newRow("html") << 0 << "html" << false << false << book + ".html"
                          << "/out/x";
    QTest::newRow("html-pages") << 1 << "html-pages" << true << false << "/libri"
                                << "/out/x";
    QTest::newRow("txt") << 2 << "txt" << false << false << book + ".txt"
                         << "/out/x";
    // Only rtf adds its extension to a chosen path; the other formats take the chosen path as
    // given.
    QTest::newRow("rtf") << 3 << "rtf" << false << true << book + ".rtf"
                         << "/out/x.rtf";
    // Folder formats default to the folder that holds the book.
    QTest::newRow("dot") << 4 << "dot" << true << false << "/libri"
                         << "/out/x";
    QTest::newRow("epub") << 5 << "epub" << false << true << book + ".epub"
                          << "/out/x";
    QTest::newRow("play") << 6 << "play" << false << true << book + ".play.html"
                          << "/out/x";
    QTest::newRow("twee") << 7 << "twee" << false << false << book + ".twee"
                          << "/out/x";
    QTest::newRow("pdf") << 8 << "pdf" << false << true << book + ".pdf"
                         << "/out/x";
}

void TstExport::formatTable()
{
    QFETCH(int, order);
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, richText);
    QFETCH(QString, defaultPath);
    QFETCH(QString, chosenPath);
    const QList<ExportFormat> &all = exportformats::all();
    const ExportFormat *format = exportformats::find(name);
    QVERIFY(format);
    // find returns a pointer into the list that all() returns, so subtracting the list's start
    // gives the format's position.
    const int index = int(format - all.constData());
    QCOMPARE(all.size(), 9);
    QCOMPARE(index, order);
    QCOMPARE(format->folder, folder);
    QCOMPARE(format->richText, richText);
    QCOMPARE(format->defaultPath(QStringLiteral("/libri/storia.rfx")), defaultPath);
    QCOMPARE(format->path(QStringLiteral("/out/x"), QStringLiteral("/libri/storia.rfx")),
             chosenPath);

    // The files it names are the very files it writes: beside the book, and (a folder format)
    // in another folder under the book's names.
    Book book;
    add(book, 2, QStringLiteral("Fine."));
    // Paragraphs are added with 2 before 1, so the list is not in number order.
    add(book, 1, QStringLiteral("Vai al <2>."));
    const QString dir = TestEnv::current().makeDir(QStringLiteral("table-") + name);
    QVERIFY(QDir(dir).mkpath(QStringLiteral("altrove")));
    const ExportBook in = input(book, dir + QStringLiteral("/storia.rfx"));
    // Every format writes once to its default path; folder formats also write into a second
    // folder, "altrove", beside the book.
    QStringList outs{format->defaultPath(in.filename)};
    if (folder)
        outs << dir + QStringLiteral("/altrove");
    for (const QString &out : outs) {
        // files names what write will produce, and is computed before writing; the comparison
        // below requires the two to be equal.
        const QStringList files = format->files(in, ExportOptions(), out);
        const ExportResult r = format->write(in, ExportOptions(), out);
        if (name == QLatin1String("pdf")) {
            // The core cannot lay out a PDF: only a program that links the PDF writer can.
            QVERIFY(!r.ok);
            QCOMPARE(r.error, QStringLiteral("this program cannot write PDF"));
            // The failed PDF export leaves no file at the first path it names.
            QVERIFY(!QFile::exists(files.first()));
            continue;
        }
        QVERIFY2(r.ok, qPrintable(r.message()));
        QCOMPARE(r.written, files);
        // For a folder format, the file names begin with the book's name inside the chosen folder;
        // otherwise they begin with the chosen path itself.
        const QString named =
            folder ? QDir(out).absoluteFilePath(QStringLiteral("storia.rfx")) : out;
        for (const QString &file : files)
            QVERIFY2(file.startsWith(named), qPrintable(file));
    }
}

void TstExport::rtfStylesApply()
{
    Book book;
    add(book, 4, QStringLiteral("x <4>"), QStringLiteral("T"));
    RtfExportOptions options;
    options.titoli = true;
    // textStyles[2] formats paragraph titles, paraStyles[1] aligns number paragraphs and
    // paraStyles[0] aligns body paragraphs.
    options.styles.textStyles[2].font = QStringLiteral("Courier New");
    options.styles.textStyles[2].size = 14;
    options.styles.paraStyles[1].align = rtf::Align::Center;
    options.styles.paraStyles[0].align = rtf::Align::Justify;
    const rtf::Document doc = RtfExporter::document(input(book), options);
    const rtf::Paragraph *title = paragraphWithText(doc, QStringLiteral("T"));
    QVERIFY(title);
    QCOMPARE(title->runs.at(0).format.font, QStringLiteral("Courier New"));
    // RTF measures font size in half points, so size 14 is stored as 28.
    QCOMPARE(title->runs.at(0).format.halfPoints, 28);
    QCOMPARE(paragraphWithText(doc, QStringLiteral("4"))->align, rtf::Align::Center);
    QCOMPARE(paragraphWithText(doc, QStringLiteral("x 4"))->align, rtf::Align::Justify);
    const QByteArray bytes = RtfExporter::bytes(input(book), options);
    // The font's name enters the RTF font table, and the centred alignment appears as the \qc
    // control word.
    QVERIFY(bytes.contains("Courier New;"));
    QVERIFY(bytes.contains("\\qc"));
}

void TstExport::styleSheetInTheSettings()
{
    const QString cfg = TestEnv::current().makeDir(QStringLiteral("cfg")) + "/config.ini";
    // The file starts with a General section and an old FONT key, to show that saving the styles
    // keeps other sections and rewrites FONT whole.
    writeBytes(cfg, "[General]\r\nUSE_SPLASH=0\r\n[FONT]\r\nOld=1\r\n");
    ExportStyleSheet s = ExportStyleSheet::initial();
    s.textStyles[0].font = QStringLiteral("Times New Roman");
    s.textStyles[0].size = 12;
    s.textStyles[1].color = rtf::Color::rgb(10, 20, 30);
    s.textStyles[2].italic = true;
    s.textStyles[3].underline = true;
    s.paraStyles[2].align = rtf::Align::Right;
    s.paraStyles[3].align = rtf::Align::Justify;
    SettingsStore store;
    store.load(cfg);
    // SaveExportStyles writes through the store loaded from this file; loading the file again must
    // give back every changed field.
    QVERIFY(SaveExportStyles(store, s));
    QCOMPARE(LoadExportStyles(cfg), s);
    IniFile ini;
    QVERIFY(ini.load(cfg));
    QCOMPARE(ini.readInteger(QStringLiteral("General"), QStringLiteral("USE_SPLASH"), 1), 0);
    // The old FONT key is gone, and text style 0's font is stored as FontName0.
    QVERIFY(!ini.keys(QStringLiteral("FONT")).contains(QStringLiteral("Old")));
    QCOMPARE(ini.readString(QStringLiteral("FONT"), QStringLiteral("FontName0")),
             QStringLiteral("Times New Roman"));

    // The settings' own write keeps the styles; a store with no file writes nothing.
    store.change([](Settings &settings) { settings.lastDir = QStringLiteral("/altrove"); });
    QVERIFY(store.save());
    QCOMPARE(LoadExportStyles(cfg), s);
    QString error;
    // A store never loaded has no file to write to, so saving fails and fills the error.
    QVERIFY(!SaveExportStyles(SettingsStore(), s, &error));
    QVERIFY(!error.isEmpty());
}

void TstExport::styleSheetFallsBackToTheInitialOne_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("no section") << QByteArray("[General]\r\nX=1\r\n");
    // A FONT section declaring 3 text styles does not match the 6 of the initial sheet, so it is
    // rejected as a whole and FontName0 is ignored.
    QTest::newRow("three text styles") << QByteArray("[FONT]\r\nFontsCount=3\r\nParasCount=4\r\n"
                                                     "FontName0=Zapf\r\n");
}

void TstExport::styleSheetFallsBackToTheInitialOne()
{
    QFETCH(QByteArray, content);
    const QString cfg = TestEnv::current().makeDir(QStringLiteral("fallback")) + "/config.ini";
    // Removes any config a previous row may have left, since every row asks for the same folder
    // name.
    QFile::remove(cfg);
    if (!content.isEmpty())
        writeBytes(cfg, content);
    const ExportStyleSheet s = LoadExportStyles(cfg);
    QCOMPARE(s, ExportStyleSheet::initial());
    // The initial sheet has 6 text styles, and style 1, the one number paragraphs use, is blue.
    QCOMPARE(s.textStyles.size(), 6);
    QCOMPARE(s.textStyles[1].color, rtf::Color::rgb(0, 0, 255));
}

RAMIFEX_TEST_MAIN(TstExport)
#include "tst_export.moc"
