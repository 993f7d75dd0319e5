/*
 * Tests RichTextBridge, which converts between the rtf::Document model and a QTextDocument or
 * QTextEdit. Round trips check two paths. A document put into a QTextDocument must come back
 * equal, and RTF loaded into an editor must save to the same document. Other cases cover the
 * formats the editor shows and the defaults filled in for unset formats. They also cover where
 * bookmarks move when text is typed, plain text with CRLF line ends, and how text that is not RTF
 * loads.
 */
#include "testenv.h"

#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "ui/session/richtextbridge.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

using namespace rtf;

namespace rtf {
// Failed comparisons show the documents as RTF.
char *toString(const Document &doc)
{
    return QTest::toString(write(doc));
}
} // namespace rtf

namespace {

// Applies change to a default CharFormat, so each test row names only the fields it sets and
// everything else stays at the default.
template <typename Change> CharFormat format(Change change)
{
    CharFormat f;
    change(f);
    return f;
}

// Builds a paragraph from ready runs. The text-only overload below wraps its text in one run with
// the default format.
Paragraph para(const QList<Run> &runs, Align align = Align::Left,
               const QList<Bookmark> &bookmarks = {})
{
    Paragraph p;
    p.runs = runs;
    p.align = align;
    p.bookmarks = bookmarks;
    return p;
}

Paragraph para(const QString &text, const QList<Bookmark> &bookmarks = {})
{
    return para({Run{text, CharFormat()}}, Align::Left, bookmarks);
}

const CharFormat bold = format([](CharFormat &f) { f.bold = true; });

/** Text, bold and italic of each fragment of the first block. */
QStringList fragments(const QTextDocument *doc)
{
    QStringList out;
    // doc->begin() is the first block only, and its begin() walks that block's fragments, each a
    // stretch of one character format.
    for (auto it = doc->begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        // Bold and italic print as 1 or 0, giving lines such as "bold b1 i0" as in
        // loadsBoldAndItalic.
        out << QStringLiteral("%1 b%2 i%3")
                   .arg(it.fragment().text())
                   .arg(f.font().bold())
                   .arg(f.font().italic());
    }
    return out;
}

} // namespace

class TstRichTextBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void editorShowsFormats();
    void unsetFormatsTakeDefaults();
    void editing_data();
    void editing();
    void plainText_data();
    void plainText();
    void loadsBoldAndItalic();
    void garbageLoadsAsPlainText();
};

void TstRichTextBridge::roundTrip_data()
{
    QTest::addColumn<Document>("doc");
    // Wraps one run, "Some text", in the given format, as a document of one paragraph.
    const auto one = [](const CharFormat &f) { return Document{{para({Run{"Some text", f}})}}; };
    QTest::newRow("plain") << Document{{para("Hello world")}};
    QTest::newRow("font") << one(format([](CharFormat &f) { f.font = "Times New Roman"; }));
    QTest::newRow("unnamed font") << one(format([](CharFormat &f) { f.font.clear(); }));
    // 37 half-points is 18.5 pt, a size that only a fractional point size can hold.
    QTest::newRow("odd size") << one(format([](CharFormat &f) { f.halfPoints = 37; }));
    QTest::newRow("colour") << one(
        format([](CharFormat &f) { f.color = Color::rgb(200, 10, 30); }));
    QTest::newRow("black") << one(format([](CharFormat &f) { f.color = Color::rgb(0, 0, 0); }));
    QTest::newRow("bold") << one(bold);
    QTest::newRow("italic") << one(format([](CharFormat &f) { f.italic = true; }));
    QTest::newRow("underline") << one(format([](CharFormat &f) { f.underline = true; }));
    QTest::newRow("mixed runs") << Document{{para({
        Run{"plain ", CharFormat()},
        Run{"bold", bold},
        Run{" big italic", format([](CharFormat &f) { f.italic = true, f.halfPoints = 28; })},
        Run{" all", format([](CharFormat &f) {
                f = bold;
                f.font = "Courier New", f.italic = f.underline = true;
                f.color = Color::rgb(0, 128, 255);
            })},
    })}};
    QTest::newRow("alignments") << Document{
        {para({Run{"centre", CharFormat()}}, Align::Center),
         para({Run{"right", CharFormat()}}, Align::Right),
         para({Run{"justified", CharFormat()}}, Align::Justify)}};
    QTest::newRow("links") << Document{{para({
        Run{"see ", CharFormat()},
        Run{"the site", format([](CharFormat &f) { f.link = "https://example.org/a?b=1"; })},
        Run{" or ", CharFormat()},
        Run{"there", format([](CharFormat &f) { f = bold, f.link = "#bm"; })},
    })}};
    // Bookmarks sit at character offsets in their paragraph. Here 2 is the start of the linked run
    // and 6 the end of the text, two bookmarks share offset 3, and an empty paragraph holds one at
    // 0.
    QTest::newRow("bookmarks") << Document{{
        para({Run{"ab", CharFormat()}, Run{"cdef", format([](CharFormat &f) { f.link = "#x"; })}},
             Align::Left, {{"runStart", 2}, {"mid", 3}, {"same", 3}, {"end", 6}, {"end2", 6}}),
        para({}, Align::Center, {{"empty", 0}}),
        para("first", {{"start", 0}}),
    }};
    QTest::newRow("line separator") << Document{{para(QString("one") + QChar(0x2028) + "two")}};
    QTest::newRow("tab") << Document{{para("a\tb")}};
    QTest::newRow("no-break space") << Document{{para(QString("a") + QChar(0xA0) + "b")}};
    QTest::newRow("empty paragraph between") << Document{{para("a"), Paragraph(), para("b")}};
    // An empty document still has one paragraph, as a QTextDocument always holds at least one
    // block.
    QTest::newRow("empty document") << Document{{Paragraph()}};
}

void TstRichTextBridge::roundTrip()
{
    QFETCH(Document, doc);
    QTextDocument textDoc;
    RichTextBridge::toTextDocument(doc, &textDoc);
    // Checked first: there must be one block per paragraph before the documents are compared in
    // full.
    QCOMPARE(textDoc.blockCount(), doc.paragraphs.size());
    QCOMPARE(RichTextBridge::fromTextDocument(&textDoc), doc);

    QTextEdit editor;
    const QString stored = write(doc);
    // The second path goes through RTF text and an editor. Both sides are parsed with read, so the
    // documents are compared rather than the RTF strings.
    QVERIFY(RichTextBridge::loadRtf(&editor, stored));
    QCOMPARE(read(RichTextBridge::saveRtf(&editor)).document, read(stored).document);
}

void TstRichTextBridge::editorShowsFormats()
{
    const CharFormat all = format([](CharFormat &f) {
        f = {"Courier New", 15, Color::rgb(1, 2, 3), true, true, true, "#bm"};
    });
    QTextDocument doc;
    RichTextBridge::toTextDocument(
        Document{{para({Run{"x", all}, Run{"y", CharFormat()}}, Align::Right)}}, &doc);
    QCOMPARE(doc.begin().blockFormat().alignment(), Qt::AlignRight);
    const QTextCharFormat shown = doc.begin().begin().fragment().charFormat();
    QCOMPARE(shown.font().family(), "Courier New");
    // The 15 half-points set in all show as 7.5 points.
    QCOMPARE(shown.font().pointSizeF(), 7.5);
    QCOMPARE(shown.foreground().color(), QColor(1, 2, 3));
    QVERIFY(shown.font().bold() && shown.font().italic() && shown.font().underline());
    QVERIFY(shown.isAnchor());
    QCOMPARE(shown.anchorHref(), "#bm");
    const QTextCharFormat plain = (++doc.begin().begin()).fragment().charFormat();
    // The second run leaves foreground and anchor unset, so the first run's colour and link do not
    // carry over to it.
    QVERIFY(!plain.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!plain.isAnchor());
}

void TstRichTextBridge::unsetFormatsTakeDefaults()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont("Serif", 13));
    QTextCursor cursor(&doc);
    cursor.insertText("ab");
    QTextCharFormat struck; // differs only in what the model does not hold
    struck.setFontStrikeOut(true);
    cursor.insertText("cd", struck);
    // The unset font and size come back as the document default: Serif at 13 pt, which is 26
    // half-points. The struck text joins the same run, as strike-out is not in the model.
    const Document expected{
        {para({Run{"abcd", format([](CharFormat &f) { f.font = "Serif", f.halfPoints = 26; })}})}};
    QCOMPARE(RichTextBridge::fromTextDocument(&doc), expected);
}

void TstRichTextBridge::editing_data()
{
    QTest::addColumn<Document>("doc");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Document>("expected");
    // Positions are cursor offsets. A bookmark at 1 stays put when Z goes in at 2, and moves to 2
    // when Z goes in at 1.
    QTest::newRow("after a bookmarked character")
        << Document{{para("abc", {{"x", 1}})}} << 2 << "Z" << Document{{para("abZc", {{"x", 1}})}};
    QTest::newRow("before a bookmarked character")
        << Document{{para("abc", {{"x", 1}})}} << 1 << "Z" << Document{{para("aZbc", {{"x", 2}})}};
    QTest::newRow("at an end bookmark")
        << Document{{para("abc", {{"y", 3}})}} << 3 << "Z" << Document{{para("abcZ", {{"y", 4}})}};
    // Enter at the end splits off a new empty paragraph, and the end bookmark stays with the first
    // one.
    QTest::newRow("Enter at an end bookmark") << Document{{para("abc", {{"y", 3}})}} << 3 << "\n"
                                              << Document{{para("abc", {{"y", 3}}), Paragraph()}};
    // Position 3 is the start of the second, empty block: "ab" takes 0 to 2 and the block
    // separator sits at 2. The typed Z takes the bold of the run before it.
    QTest::newRow("into an empty paragraph")
        << Document{{para({Run{"a", CharFormat()}, Run{"b", bold}}), Paragraph()}} << 3 << "Z"
        << Document{{para({Run{"a", CharFormat()}, Run{"b", bold}}), para({Run{"Z", bold}})}};
}

void TstRichTextBridge::editing()
{
    QFETCH(Document, doc);
    QFETCH(int, position);
    QFETCH(QString, typed);
    QFETCH(Document, expected);
    QTextDocument textDoc;
    RichTextBridge::toTextDocument(doc, &textDoc);
    QTextCursor cursor(&textDoc);
    cursor.setPosition(position);
    cursor.insertText(typed);
    QCOMPARE(RichTextBridge::fromTextDocument(&textDoc), expected);
}

void TstRichTextBridge::plainText_data()
{
    QTest::addColumn<Document>("doc");
    QTest::addColumn<QString>("expected");
    const QChar lineBreak(0x2028), nbsp(0xA0);
    // Paragraphs join with CRLF, so an empty one in between gives two in a row. A line separator
    // also becomes CRLF.
    QTest::newRow("paragraphs") << Document{{para("a"), Paragraph(), para("b")}} << "a\r\n\r\nb";
    QTest::newRow("line break") << Document{{para(QString("a") + lineBreak + "b")}} << "a\r\nb";
    QTest::newRow("no-break space, tab")
        << Document{{para(QString("a") + nbsp + "b\tc")}} << QString("a") + nbsp + "b\tc";
}

void TstRichTextBridge::plainText()
{
    QFETCH(Document, doc);
    QFETCH(QString, expected);
    QTextDocument textDoc;
    RichTextBridge::toTextDocument(doc, &textDoc);
    QCOMPARE(RichTextBridge::plainText(&textDoc), expected);
}

void TstRichTextBridge::loadsBoldAndItalic()
{
    QTextEdit editor;
    QVERIFY(RichTextBridge::loadRtf(
        &editor,
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain {\\b bold} and {\\i italic}\\par}"));
    QCOMPARE(fragments(editor.document()),
             QStringList({"plain  b0 i0", "bold b1 i0", " and  b0 i0", "italic b0 i1"}));
}

void TstRichTextBridge::garbageLoadsAsPlainText()
{
    QTextEdit editor;
    // loadRtf returns false for text that is not RTF but still shows it as plain text. The CRLF
    // splits it into two blocks, and plainText gives it back unchanged.
    QVERIFY(!RichTextBridge::loadRtf(&editor, "not rtf\r\nat all"));
    QCOMPARE(editor.document()->blockCount(), 2);
    QCOMPARE(RichTextBridge::plainText(editor.document()), "not rtf\r\nat all");
}

RAMIFEX_WIDGET_TEST_MAIN(TstRichTextBridge)
#include "tst_richtextbridge.moc"
