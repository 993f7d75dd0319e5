/*
 * Tests the RTF reader and writer in the rtf namespace with Qt Test. Data slots add columns and
 * rows, and the matching test slot fetches them. The tests read sample files and inline RTF
 * strings, then compare either plain paragraph texts or a compact one-line-per-paragraph
 * description of alignment, runs, formats, links and bookmarks. Malformed input must give an ok
 * flag and an error message that agree. Written documents must be 7-bit ASCII, break lines only
 * before backslashes or braces, and read back as the same document. Plain-text conversion is
 * checked, and, when pandoc is installed, pandoc must read the writer's output too.
 */
#include "testenv.h"

#include "core/rtf/rtfdocument.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "core/text/win1252.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtTest>

using namespace rtf;

// Registers Document as a metatype so it can be used as a QTest column type and fetched with
// QFETCH in roundTrips and textAfterControlWord.
Q_DECLARE_METATYPE(rtf::Document)

#define S(x) QStringLiteral(x)

namespace {

// RTF in raw strings; moc cannot parse raw strings inside macro arguments.
QString rtfText(const char16_t *text)
{
    // The null-terminated UTF-16 literal is copied as it stands, so RTF backslashes and non-ASCII
    // characters need no further escaping.
    return QString::fromUtf16(text);
}

// Produces "[text|font/halfPoints flags]"; for example, red bold 11 pt Calibri text "x" gives
// "[x|Calibri/22 #ff0000 b]". An empty font name leaves "|/24".
QString describe(const Run &run)
{
    const CharFormat &f = run.format;
    QString s = QLatin1Char('[') + run.text + QLatin1Char('|') + f.font + QLatin1Char('/') +
                QString::number(f.halfPoints);
    // Automatic colour prints nothing. Otherwise each component becomes two lowercase hex digits,
    // so rgb(0, 77, 187) gives " #004dbb".
    if (!f.color.automatic) {
        s += S(" #");
        for (const quint8 c : {f.color.r, f.color.g, f.color.b})
            s += QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
    }
    if (f.bold)
        s += S(" b");
    if (f.italic)
        s += S(" i");
    if (f.underline)
        s += S(" u");
    if (!f.link.isEmpty())
        s += S(" >") + f.link;
    return s + QLatin1Char(']');
}

/** One line per paragraph: alignment, runs, bookmarks; readable in a failed comparison. */
QStringList describe(const Document &doc)
{
    QStringList lines;
    for (const Paragraph &p : doc.paragraphs) {
        // The letter is picked from "LCRJ" by the Align value's integer. The expected strings rely
        // on Left, Center, Right and Justify taking those four positions.
        QString line = QString(QLatin1String("LCRJ").at(int(p.align)));
        for (const Run &run : p.runs)
            line += QLatin1Char(' ') + describe(run);
        // Bookmarks follow the runs as " @name:offset", where offset counts characters into the
        // paragraph text; "@m:3" after "abc" points at the end of "abc".
        for (const Bookmark &b : p.bookmarks)
            line += S(" @") + b.name + QLatin1Char(':') + QString::number(b.offset);
        lines.append(line);
    }
    return lines;
}

// Uses Paragraph::text(), which drops all formatting; tests that only care about content compare
// these strings.
QStringList paragraphTexts(const Document &doc)
{
    QStringList texts;
    for (const Paragraph &p : doc.paragraphs)
        texts.append(p.text());
    return texts;
}

// Defaults give 10 pt Arial (20 half-points) in automatic colour. The flags string is searched for
// the letters b, i and u in any order, so "biu" sets all three.
CharFormat fmt(const QString &font = S("Arial"), int halfPoints = 20, Color color = Color(),
               const QString &flags = QString(), const QString &link = QString())
{
    CharFormat f;
    f.font = font;
    f.halfPoints = halfPoints;
    f.color = color;
    f.bold = flags.contains(QLatin1Char('b'));
    f.italic = flags.contains(QLatin1Char('i'));
    f.underline = flags.contains(QLatin1Char('u'));
    f.link = link;
    return f;
}

// An empty run list makes an empty paragraph, which still counts as one paragraph of the document.
Paragraph para(const QList<Run> &runs, Align align = Align::Left,
               const QList<Bookmark> &bookmarks = {})
{
    Paragraph p;
    p.align = align;
    p.runs = runs;
    p.bookmarks = bookmarks;
    return p;
}

Document doc(const QList<Paragraph> &paragraphs)
{
    Document d;
    d.paragraphs = paragraphs;
    return d;
}

// An empty name means the row needs no extra code page. Otherwise QStringDecoder reports invalid
// when this Qt build has no converter for that name, and the caller skips the row.
bool codecAvailable(const QByteArray &name)
{
    return name.isEmpty() || QStringDecoder(name.constData()).isValid();
}

} // namespace

// Each test slot is paired with a *_data slot that supplies its rows.
class TstRtf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFixtures_data();
    void readsFixtures();
    void readsText_data();
    void readsText();
    void readsStructure_data();
    void readsStructure();
    void survivesMalformedInput_data();
    void survivesMalformedInput();
    void roundTrips_data();
    void roundTrips();
    void writesWordProcessorForms();
    void plainText_data();
    void plainText();
    void plainTextBreaksLines();
    void textAfterControlWord_data();
    void textAfterControlWord();
};

// Rows name a file under the rtf test-data directory, the code page its text needs, and the
// expected description of each paragraph.
void TstRtf::readsFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QStringList>("expected");

    // The file's non-ASCII letters need the windows-1250 converter; without it the row is skipped
    // rather than failed.
    QTest::newRow("WordPad") << S("wordpad.rtf") << QByteArray("windows-1250")
                             << QStringList{
                                    S("L [Perchè |Calibri/22] [grassetto|Calibri/22 b] "
                                      "[, |Calibri/22] [corsivo|Calibri/22 i] [, |Calibri/22] "
                                      "[sottolineato|Calibri/22 u] [ e |Calibri/22] "
                                      "[rosso|Calibri/22 #ff0000] [.|Calibri/22]"),
                                    S("C [Titolo centrato|Calibri/28 #004dbb]"),
                                    S("L [·\t|Symbol/22] [Prezzo: 5 € łódź|Calibri/22]"),
                                    S("L"),
                                };
    QTest::newRow("old rich-text box") << S("richedit1.rtf") << QByteArray()
                                       << QStringList{
                                              S("L [Caro lettore, vai al |Arial/20] "
                                                "[12|Arial/20 b] [.|Arial/20]"),
                                              S("L [L'avventura è finita|Arial/20 #800000 i]"),
                                          };
    QTest::newRow("TextEdit") << S("textedit.rtf") << QByteArray()
                              << QStringList{
                                     S("L [Prima riga|Helvetica/24]"),
                                     S("L [seconda |Helvetica/24] [rossa|Helvetica/24 #dc143c] "
                                       "[ e |Helvetica/24] "
                                       "[a@b.it|Menlo-Regular/24 >mailto:a@b.it]"),
                                     S("L"),
                                     S("C [fine|Helvetica/24 b]"),
                                 };
    QTest::newRow("LibreOffice")
        << S("libreoffice.rtf") << QByteArray()
        << QStringList{
               S("L [Paragrafo dodici: “sì”, vai al |Liberation Sans/24] "
                 "[sito|Liberation Sans/24 #000080 u >https://example.org/a?b=1&c=2] "
                 "[ o torna |Liberation Sans/24] "
                 "[all'inizio|Liberation Sans/24 #000080 u >#p12] [.|Liberation Sans/24] @p12:0"),
               S("R [A destra|Liberation Sans/24 b i]"),
           };
    QTest::newRow("Word") << S("word.rtf") << QByteArray("windows-1251")
                          << QStringList{
                                 S("J [Vai |Calibri/22] [alla fine, pagina 3|Calibri/22 u >#fine] "
                                   "[.|Calibri/22] [Привет|Calibri Cyr/22] @inizio:0"),
                                 S("J [Fine\tA€\u00a0B|Calibri/22] @fine:0"),
                             };
}

// The file bytes go through win1252::decode into a QString before read(), because read takes text
// rather than bytes.
void TstRtf::readsFixtures()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, codec);
    QFETCH(QStringList, expected);
    if (!codecAvailable(codec))
        QSKIP("Qt has no converter for this code page");
    QFile f(testData(S("rtf/") + file));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const ReadResult r = read(win1252::decode(f.readAll()));
    QVERIFY(r.ok);
    QCOMPARE(describe(r.document), expected);
}

// The empty "any" code page means the row needs no optional converter and always runs.
void TstRtf::readsText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QStringList>("paragraphs");

    const QByteArray any;
    QTest::newRow("control symbols") << rtfText(uR"({\rtf1 a\~b\-c\_d\\e\{f\}g})") << any
                                     << QStringList{S("a\u00a0b\u00adc\u2011d\\e{f}g")};
    QTest::newRow("character words")
        << rtfText(
               uR"({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\emspace\enspace})")
        << any << QStringList{S("—–•‘’“”\u2003\u2002")};
    QTest::newRow("tab and line") << rtfText(uR"({\rtf1 a\tab b\line c})") << any
                                  << QStringList{S("a\tb\u2028c")};
    // Only the first space after \b delimits the control word; the second is text, giving " two".
    // The CR LF pairs around \par are dropped.
    QTest::newRow("one delimiting space")
        << S("{\\rtf1\\b  two\\b0\r\n\\par\r\nx}") << any << QStringList{S(" two"), S("x")};
    // Any non-letter ends a control word and stays as text. In "\fs-c" the minus has no digits
    // after it, so "-" is kept and the text becomes ";a-b-c".
    QTest::newRow("non-letter ends a word")
        << rtfText(uR"({\rtf1\b0;a\fs20-b\fs-c})") << any << QStringList{S(";a-b-c")};
    QTest::newRow("backslash newline is a paragraph")
        << S("{\\rtf1 a\\\nb\\\r\nc}") << any << QStringList{S("a"), S("b"), S("c")};
    QTest::newRow("bare line ends ignored")
        << S("{\\rtf1 a\r\nb\rc\nd}") << any << QStringList{S("abcd")};
    QTest::newRow("unicode fallback skipped")
        << rtfText(uR"({\rtf1 a\u160?c\u8364\'80d})") << any << QStringList{S("a\u00a0c€d")};
    QTest::newRow("uc0") << rtfText(uR"({\rtf1\uc0\u233 x})") << any << QStringList{S("éx")};
    QTest::newRow("uc scoped by groups")
        << rtfText(uR"({\rtf1{\uc2\u233 ab}\u233 cd})") << any << QStringList{S("ééd")};
    QTest::newRow("brace ends the fallback")
        << rtfText(uR"({\rtf1\uc3\u233{x}y})") << any << QStringList{S("éxy")};
    QTest::newRow("control word counts as one")
        << rtfText(uR"({\rtf1\uc1\u233\par x})") << any << QStringList{S("éx")};
    // Negative parameters wrap by adding 65536: -10179 becomes 0xD83D and -8704 becomes 0xDE00,
    // and this surrogate pair combines into U+1F600.
    QTest::newRow("surrogate pair")
        << rtfText(uR"({\rtf1\u-10179?\u-8704?})") << any << QStringList{S("😀")};
    QTest::newRow("hex bytes in 1252")
        << rtfText(uR"({\rtf1\ansi\'80\'e8\'9f\'09})") << any << QStringList{S("€èŸ\t")};
    QTest::newRow("raw high characters")
        << S("{\\rtf1 caffè ł}") << any << QStringList{S("caffè ł")};
    // The expected letters come from reading the two bytes through the windows-1250 code page
    // named by \ansicpg.
    QTest::newRow("ansicpg 1250") << rtfText(uR"({\rtf1\ansi\ansicpg1250 \'b3\'9f})")
                                  << QByteArray("windows-1250") << QStringList{S("łź")};
    // The same byte \'e0 decodes differently under \f1, because that font's \fcharset204 selects
    // the windows-1251 converter in place of \ansicpg1252.
    QTest::newRow("fcharset overrides ansicpg")
        << rtfText(
               uR"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 A;}{\f1\fcharset204 B;}}\'e0\f1\'e0})")
        << QByteArray("windows-1251") << QStringList{S("àа")};
    QTest::newRow("double-byte code page")
        << rtfText(uR"({\rtf1\ansi\ansicpg932 \'82\'a0\uc2\u12354\'82\'a0x})")
        << QByteArray("Shift_JIS") << QStringList{S("ああx")};
    // An unrecognised \ansicpg still decodes, and \'e8 comes out as è.
    QTest::newRow("unknown code page")
        << rtfText(uR"({\rtf1\ansi\ansicpg9999 \'e8})") << any << QStringList{S("è")};
    // \info, \stylesheet and \pict are dropped. \bin4 takes the next four characters "{}\}" as raw
    // data, so they do not unbalance the braces. The starred {\*\x b} is skipped, but the
    // unstarred {\y c} is not.
    QTest::newRow("skipped groups")
        << rtfText(
               uR"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}{\pict\bin4 {}\}00}a{\*\x b}{\y c}})")
        << any << QStringList{S("ac")};
    // \bin7 consumes "}\par{x" as raw bytes inside the skipped destination, so neither the brace
    // nor \par has any effect.
    QTest::newRow("binary data in a skipped group")
        << rtfText(uR"({\rtf1{\*\shppict{\pict\bin7 }\par{x}}a})") << any << QStringList{S("a")};
    QTest::newRow("upr keeps the unicode version")
        << rtfText(uR"({\rtf1{\upr{a}{\*\ud{b}}}c})") << any << QStringList{S("bc")};
    // Hidden text set by \v, either in a group or until \plain, is left out of the paragraph.
    QTest::newRow("hidden text") << rtfText(uR"({\rtf1 a{\v b}c\v d\plain e})") << any
                                 << QStringList{S("ace")};
    // \cell becomes a tab and \row ends the paragraph, so the table row reads "a\tb\t".
    QTest::newRow("table cells") << rtfText(uR"({\rtf1\intbl a\cell b\cell\row c})") << any
                                 << QStringList{S("a\tb\t"), S("c")};
    // A field nested inside \fldinst contributes nothing; only the outer \fldrslt text appears.
    QTest::newRow("field inside an instruction")
        << rtfText(
               uR"({\rtf1{\field{\*\fldinst IF {\field{\*\fldinst PAGE}{\fldrslt 1}} = 1 "y"}{\fldrslt yes}}})")
        << any << QStringList{S("yes")};
}

void TstRtf::readsText()
{
    QFETCH(QString, rtf);
    QFETCH(QByteArray, codec);
    QFETCH(QStringList, paragraphs);
    if (!codecAvailable(codec))
        QSKIP("Qt has no converter for this code page");
    const ReadResult r = read(rtf);
    QVERIFY(r.ok);
    QCOMPARE(paragraphTexts(r.document), paragraphs);
}

// Each expected entry is the describe() line of one paragraph, so formats, links and bookmark
// offsets are all checked.
void TstRtf::readsStructure_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QStringList>("expected");

    // HYPERLINK \l "p12" becomes the link "#p12". \cf1 picks blue because colour-table entry 0 is
    // the empty automatic slot.
    QTest::newRow("bookmark and internal link")
        << rtfText(
               uR"({\rtf1\ansi\ansicpg1252\deff0\uc1{\fonttbl{\f0\fnil\fcharset0 Arial;}}{\colortbl ;\red0\green0\blue255;}\pard\plain\ql\f0\fs24 {\*\bkmkstart p12}{\*\bkmkend p12}Text {\field{\*\fldinst{HYPERLINK \\l "p12"}}{\fldrslt{\ul\cf1 go}}}\par})")
        << QStringList{S("L [Text |Arial/24] [go|Arial/24 #0000ff u >#p12] @p12:0")};
    // With no tables the font name is empty, the size defaults to 24 half-points and the colour
    // stays automatic.
    QTest::newRow("defaults without tables")
        << rtfText(uR"({\rtf1\f3\cf2 a})") << QStringList{S("L [a|/24]")};
    // \plain clears bold, italic, underline, colour and size, and returns to the \deff font B,
    // even though \deff1 appears after the font table.
    QTest::newRow("plain resets to the deff font")
        << rtfText(uR"({\rtf1{\fonttbl{\f0 A;}{\f1 B;}}\deff1\f0\fs40\b\i\ul\cf1 x\plain y})")
        << QStringList{S("L [x|A/40 b i u] [y|B/24]")};
    // \f9 is not in the table, so the \deff1 font A is used.
    QTest::newRow("unknown font falls back to deff")
        << rtfText(uR"({\rtf1\deff1{\fonttbl{\f1 A;}}\f9 x})") << QStringList{S("L [x|A/24]")};
    // Entries without their own braces, nested \panose and \falt groups and a missing final
    // semicolon must all still yield the names B and D.
    QTest::newRow("font table entries")
        << rtfText(
               uR"({\rtf1{\fonttbl\f0 A;{\f1\froman{\*\panose 0}B{\*\falt C};}{\f2 D}}\f1 x\f2 y})")
        << QStringList{S("L [x|B/24] [y|D/24]")};
    QTest::newRow("colour table")
        << rtfText(
               uR"({\rtf1{\colortbl\red1\green2\blue3;;\red300;}\cf0 a\cf1 b\cf2 c\cf3 d\ulw e\ulnone\ulc1 f})")
        << QStringList{S("L [a|/24 #010203] [b|/24] [c|/24 #ff0000] [d|/24] [e|/24 u] [f|/24]")};
    // \b0 and \i0 change nothing, so the four letters merge into one run, and bookmark m sits at
    // offset 3.
    QTest::newRow("equal runs merge") << rtfText(uR"({\rtf1 a{\b0 b}\i0 c{\*\bkmkstart m}d})")
                                      << QStringList{S("L [abcd|/24] @m:3")};
    // A paragraph takes the alignment in force at its \par. For "b", \pard came before the mark
    // and reset it to left.
    QTest::newRow("alignment at the paragraph mark")
        << rtfText(uR"({\rtf1\qc a\par b\pard\par\qr c\par\qj\par})")
        << QStringList{S("C [a|/24]"), S("L [b|/24]"), S("R [c|/24]"), S("J")};
    // A final \par closes the last paragraph without adding an empty one, but \par\par does add
    // one.
    QTest::newRow("ends with par") << rtfText(uR"({\rtf1 a\par})") << QStringList{S("L [a|/24]")};
    QTest::newRow("text after the last par")
        << rtfText(uR"({\rtf1 a\par b})") << QStringList{S("L [a|/24]"), S("L [b|/24]")};
    QTest::newRow("empty last paragraph")
        << rtfText(uR"({\rtf1 a\par\par})") << QStringList{S("L [a|/24]"), S("L")};
    // A document with no text still has one empty paragraph.
    QTest::newRow("only par") << rtfText(uR"({\rtf1\par})") << QStringList{S("L")};
    QTest::newRow("no text") << rtfText(uR"({\rtf1\ansi{\fonttbl{\f0 A;}}})")
                             << QStringList{S("L")};
    // Spaces around the bookmark name are trimmed. A bookmark after the last \par opens a new
    // paragraph of its own.
    QTest::newRow("bookmark after the last par") << rtfText(uR"({\rtf1 a\par{\*\bkmkstart  z }})")
                                                 << QStringList{S("L [a|/24]"), S("L @z:0")};
    // \bkmkend is not stored. Bookmark n lies inside the field result after "e" and "f", so its
    // offset is 2.
    QTest::newRow("bookmarks at offsets")
        << rtfText(
               uR"({\rtf1 ab{\*\bkmkend q}{\*\bkmkstart m}cd\par e{\field{\*\fldinst HYPERLINK "u"}{\fldrslt f{\*\bkmkstart n}g}}})")
        << QStringList{S("L [abcd|/24] @m:2"), S("L [e|/24] [fg|/24 >u] @n:2")};
    // An empty URL with \l gives "#a". A lowercase keyword split across groups with \l joins URL
    // and fragment by '#'. \o and \t and their arguments are dropped, and backslash escapes in the
    // quoted path are undone.
    QTest::newRow("link forms")
        << rtfText(
               uR"({\rtf1{\field{\*\fldinst HYPERLINK "" \\l "a"}{\fldrslt 1}}{\field{\*\fldinst {hyperlink }{"http://x" \\l "f" \\o "tip \\"q\\""}}{\fldrslt 2}}{\field{\*\fldinst HYPERLINK \\t "_top" "C:\\\\d\\\\\\"e"}{\fldrslt 3}}})")
        << QStringList{S("L [1|/24 >#a] [2|/24 >http://x#f] [3|/24 >C:\\d\\\"e]")};
    // A non-link PAGE field result keeps the outer link, the inner hyperlink overrides it for "c",
    // the outer link resumes for "d", and "e" after the field has none.
    QTest::newRow("nested fields")
        << rtfText(
               uR"({\rtf1{\field{\*\fldinst HYPERLINK "o"}{\fldrslt a{\field{\*\fldinst PAGE}{\fldrslt b}}{\field{\*\fldinst HYPERLINK "i"}{\fldrslt c}}d}}e})")
        << QStringList{S("L [ab|/24 >o] [c|/24 >i] [d|/24 >o] [e|/24]")};
    // A field with no \fldrslt adds no text, so "a" and "b" merge into one run.
    QTest::newRow("field without result")
        << rtfText(uR"({\rtf1 a{\field{\*\fldinst HYPERLINK "x"}}b})")
        << QStringList{S("L [ab|/24]")};
}

void TstRtf::readsStructure()
{
    QFETCH(QString, rtf);
    QFETCH(QStringList, expected);
    const ReadResult r = read(rtf);
    QVERIFY(r.ok);
    QCOMPARE(describe(r.document), expected);
}

// Rows give the expected ok flag and, on success, the paragraphs joined by '|'.
void TstRtf::survivesMalformedInput_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text"); // paragraphs joined by '|'

    const QString open = S("{\\rtf1 ");
    const QString many9 = QString(1000, QLatin1Char('9'));
    // Empty input, blank input, text before the header and a cut header must all fail. The later
    // "unclosed groups" row shows that leading whitespace is accepted.
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("only whitespace") << S(" \r\n\t") << false << QString();
    QTest::newRow("not rtf") << S("Hello {\\rtf1 x}") << false << QString();
    QTest::newRow("cut header") << S("{\\rt") << false << QString();
    QTest::newRow("unclosed groups") << rtfText(uR"(  {\rtf1 a{\b b)") << true << S("ab");
    QTest::newRow("extra closing braces") << rtfText(uR"({\rtf1 a}}b})") << true << S("a");
    QTest::newRow("text after the end") << rtfText(uR"({\rtf1 a\par}trailing)") << true << S("a");
    // Very deep nesting must neither crash nor lose the text on either side.
    QTest::newRow("100000 nested braces") << open + QString(100000, QLatin1Char('{')) + S("x") +
                                                 QString(100000, QLatin1Char('}')) + S("y}")
                                          << true << S("xy");
    QTest::newRow("100000 unclosed braces")
        << open + QString(100000, QLatin1Char('{')) + S("\\b x") << true << S("x");
    QTest::newRow("deep group in a skipped one")
        << open + S("{\\*\\foo ") + QString(50000, QLatin1Char('{')) + S("h") +
               QString(50000, QLatin1Char('}')) + S("}z}")
        << true << S("z");
    QTest::newRow("backslash at the end") << S("{\\rtf1 a\\") << true << S("a");
    QTest::newRow("hex escape at the end") << S("{\\rtf1 a\\'") << true << S("a");
    QTest::newRow("bad hex digits") << rtfText(uR"({\rtf1 a\'zzb\'4})") << true << S("azzb");
    QTest::newRow("40-letter word")
        << rtfText(uR"({\rtf1 \abcdefghijabcdefghijabcdefghijabcdefghij x})") << true << S("x");
    QTest::newRow("1000-digit parameters") << open + S("\\fs") + many9 + S(" x\\b-") + many9 +
                                                  S(" y\\cf") + many9 + S(" z\\u") + many9 + S("}")
                                           << true << S("xyz\ufffd");
    // A huge \bin swallows the rest of the input; a negative one is ignored, so "bc" stays.
    QTest::newRow("huge bin") << rtfText(uR"({\rtf1 a\bin99999999999 bc})") << true << S("a");
    QTest::newRow("negative bin") << rtfText(uR"({\rtf1 a\bin-5 bc})") << true << S("abc");
    // The three raw bytes "}}}" belong to \bin3; the next brace closes the skipped group and "b"
    // is read.
    QTest::newRow("bin in a skipped group")
        << rtfText(uR"({\rtf1{\*\x\bin3 }}}}b})") << true << S("b");
    // Only ten letters are dropped as fallback here, leaving "klmn" after the é.
    QTest::newRow("huge uc") << rtfText(uR"({\rtf1\uc999999\u233 abcdefghijklmn})") << true
                             << S("éklmn");
    QTest::newRow("negative uc") << rtfText(uR"({\rtf1\uc-5\u233 a})") << true << S("éa");
    // -1 wraps to 65535, and both rows yield U+FFFF.
    QTest::newRow("u -1 and 65535")
        << rtfText(uR"({\rtf1\u-1?\u65535?})") << true << S("\uffff\uffff");
    // 70000 is 0x11170, beyond the 16-bit range, so it becomes one supplementary character.
    QTest::newRow("u 70000") << rtfText(uR"({\rtf1\u70000?})") << true << S("\U00011170");
    // A high or low surrogate without its partner becomes U+FFFD.
    QTest::newRow("lone surrogates")
        << rtfText(uR"({\rtf1\u55357?x\u-8704?y\u55357?})") << true << S("\ufffdx\ufffdy\ufffd");
    QTest::newRow("control characters") << S("{\\rtf1 a") + QChar(0) +
                                               S("b\\'00\\u0?c\\'01\x01\x1f"
                                                 "d}")
                                        << true << S("abcd");
    QTest::newRow("unknown destinations")
        << rtfText(uR"({\rtf1{\*\foo a}{\foo b}})") << true << S("b");
    QTest::newRow("fldinst without field")
        << rtfText(uR"({\rtf1{\*\fldinst x}{\fldrslt y}})") << true << S("y");
    // Unpaired bookmark marks and a \bkmkstart without a name must not fail the read.
    QTest::newRow("bookmark ends and starts unpaired")
        << rtfText(uR"({\rtf1 a{\*\bkmkend q}b{\*\bkmkstart r}c{\*\bkmkstart})") << true
        << S("abc");
    QTest::newRow("missing tables") << rtfText(uR"({\rtf1\f3\cf4\deff7 x\'e8})") << true << S("xè");
    QTest::newRow("truncated field")
        << rtfText(uR"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt ab)") << true << S("ab");
    // The read succeeds with empty text; the test slot still requires at least one paragraph.
    QTest::newRow("truncated font table")
        << rtfText(uR"({\rtf1{\fonttbl{\f0 Arial)") << true << QString();
    QTest::newRow("truncated unicode") << rtfText(uR"({\rtf1 \u)") << true << QString();
    // A bare \rtf without a version number is accepted.
    QTest::newRow("only braces") << S("{\\rtf}}}{{{") << true << QString();
}

// ok and an empty error must agree. On success the document must have a paragraph, no empty runs
// and no two neighbouring runs with the same format.
void TstRtf::survivesMalformedInput()
{
    QFETCH(QString, rtf);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    const ReadResult r = read(rtf);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.error.isEmpty(), ok);
    if (!ok)
        return;
    QVERIFY(!r.document.paragraphs.isEmpty());
    QCOMPARE(r.document.plainText(S("|")), text);
    for (const Paragraph &p : r.document.paragraphs) {
        for (qsizetype i = 0; i < p.runs.size(); ++i) {
            QVERIFY(!p.runs.at(i).text.isEmpty());
            if (i > 0)
                QVERIFY(p.runs.at(i).format != p.runs.at(i - 1).format);
        }
    }
}

// Every document here is already merged, with non-empty runs and differing neighbour formats, so
// the read-back document must equal it exactly.
void TstRtf::roundTrips_data()
{
    QTest::addColumn<Document>("document");

    const Color red = Color::rgb(200, 0, 0);
    const Color black = Color::rgb(0, 0, 0);
    QTest::newRow("empty document") << doc({para({})});
    QTest::newRow("plain") << doc({para({Run{S("Hello, world."), fmt()}})});
    // A non-ASCII font name, an empty font name, sizes 7 and 96, and explicit black as opposed to
    // automatic colour must all survive.
    QTest::newRow("formats and fonts")
        << doc({para({Run{S("a"), fmt()}, Run{S("b"), fmt(S("Times New Roman"), 24, red, S("b"))},
                      Run{S("12"), fmt(S("Times New Roman"), 24, black, S("iu"))},
                      Run{S("-3 "), fmt(S("Gótica"), 7)}, Run{S(" x"), fmt(QString(), 96)},
                      Run{S("y"), fmt(S("Arial"), 20, Color::rgb(1, 2, 3), S("biu"))}})});
    QTest::newRow("alignment and empty paragraphs")
        << doc({para({Run{S("a"), fmt()}}, Align::Center), para({}),
                para({Run{S("b"), fmt()}}, Align::Right), para({}, Align::Justify), para({})});
    // URLs with spaces, quotes, backslashes, non-ASCII text and a bare "#" must round-trip. The
    // first two runs share a link but differ in bold.
    QTest::newRow("links") << doc(
        {para({Run{S("go"), fmt(S("Arial"), 20, red, S("u"), S("#p12"))},
               Run{S("!"), fmt(S("Arial"), 20, red, S("bu"), S("#p12"))},
               Run{S("web"),
                   fmt(S("Arial"), 20, Color(), QString(), S("https://x.org/a b?q=\"ł\"&\\z#f"))},
               Run{S("#"), fmt(S("Arial"), 20, Color(), QString(), S("#"))},
               Run{S("mail"), fmt(S("Arial"), 20, Color(), QString(), S("mailto:a@b.it"))}})});
    // Two bookmarks at offset 0, one inside the link at 5 and one at the end, offset 7 of
    // "abclink", plus a bookmark alone in an empty paragraph.
    QTest::newRow("bookmarks") << doc(
        {para({Run{S("abc"), fmt()}, Run{S("link"), fmt(S("Arial"), 20, red, S("u"), S("#z"))}},
              Align::Left,
              {Bookmark{S("start"), 0}, Bookmark{S("same"), 0}, Bookmark{S("mid"), 1},
               Bookmark{S("inlink"), 5}, Bookmark{S("end"), 7}}),
         para({}, Align::Left, {Bookmark{S("empty_1"), 0}})});
    // Covers RTF specials, tab, line separator, nbsp, soft and non-breaking hyphen,
    // Windows-1252-range letters, a C1 control, a surrogate pair, literal "\par" text and "?" and
    // digits right after control words.
    QTest::newRow("special characters")
        << doc({para({Run{S("\\{}\ta\u2028b\u00a0c\u00add\u2011e €èŸ\u0081 ł😀 \\par ?x"), fmt()},
                      Run{S("0-9 "), fmt(S("Arial"), 20, Color(), S("b"))}})});
    // The delimiter space after a control word must not swallow real leading or trailing spaces.
    QTest::newRow("surrounding spaces")
        << doc({para({Run{S("  a  "), fmt()}}), para({Run{S(" "), fmt()}})});

    // The size alternates between 20 and 24, so neighbours always differ and the 300 runs stay
    // separate, making lines long enough to need breaking.
    Paragraph longParagraph;
    for (int i = 0; i < 300; ++i)
        longParagraph.runs.append(Run{
            S("word %1 ").arg(i), fmt(S("Arial"), 20 + i % 2 * 4, red, i % 3 ? S("b") : S("i"))});
    QTest::newRow("long paragraph")
        << doc({longParagraph, para({Run{QString(500, QLatin1Char('x')) + S("{}"), fmt()}})});
}

void TstRtf::roundTrips()
{
    QFETCH(Document, document);
    const QString out = write(document);

    // The output may hold only 7-bit characters, so it can be stored as bytes in any
    // ASCII-compatible file.
    for (const QChar c : out)
        QVERIFY2(c.unicode() < 0x80, "the writer must produce 7-bit ASCII");
    // Each continuation line starts with a backslash or brace, so breaks fall only where readers
    // drop the CR LF, which lets the lines be rejoined with nothing between them.
    const QStringList lines = out.split(S("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY(!lines.at(i).contains(QLatin1Char('\r')) &&
                !lines.at(i).contains(QLatin1Char('\n')));
        if (i > 0) {
            const QChar first = lines.at(i).isEmpty() ? QChar() : lines.at(i).at(0);
            QVERIFY2(first == QLatin1Char('\\') || first == QLatin1Char('{') ||
                         first == QLatin1Char('}'),
                     qPrintable(lines.at(i)));
        }
        // Past ~200 characters every backslash or brace starts a new line.
        for (qsizetype c = 240; c < lines.at(i).size(); ++c)
            QVERIFY2(!QStringLiteral("\\{}").contains(lines.at(i).at(c)), qPrintable(lines.at(i)));
    }

    // A book file stores the RTF lines joined with nothing between them.
    const ReadResult r = read(lines.join(QString()));
    // Descriptions are compared first so a mismatch prints readable lines; operator== then must
    // also hold.
    QVERIFY(r.ok);
    QCOMPARE(describe(r.document), describe(document));
    QVERIFY(r.document == document);
}

// Checks the exact header, font and colour tables, bookmark pair and HYPERLINK \l form produced
// for a link to "#p12".
void TstRtf::writesWordProcessorForms()
{
    CharFormat link = fmt(S("Arial"), 24, Color::rgb(0, 0, 255), S("u"), S("#p12"));
    const QString out = write(doc({para({Run{S("Text "), fmt(S("Arial"), 24)}, Run{S("go"), link}},
                                        Align::Left, {Bookmark{S("p12"), 0}})}));
    QVERIFY2(
        out.startsWith(rtfText(
            uR"({\rtf1\ansi\ansicpg1252\deff0\uc1{\fonttbl{\f0\fnil\fcharset0 Arial;}}{\colortbl;\red0\green0\blue255;})")),
        qPrintable(out));
    QVERIFY2(
        out.contains(rtfText(
            uR"(\pard\plain\ql{\*\bkmkstart p12}{\*\bkmkend p12}\f0\fs24 Text {\field{\*\fldinst{HYPERLINK \\l "p12"}}{\fldrslt{\cf1\ul go}}}\par)")),
        qPrintable(out));
    QVERIFY(out.endsWith(S("}")));
}

// CR, LF and CR LF each end a paragraph. The expected plainText() output joins paragraphs with CR
// LF, and a trailing line end leaves an empty last paragraph.
void TstRtf::plainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<QString>("plain"); // Document::plainText() of the result

    QTest::newRow("crlf") << S("a\r\nb") << QStringList{S("a"), S("b")} << S("a\r\nb");
    QTest::newRow("lf and cr") << S("a\nb\rc\r\n\r\nd")
                               << QStringList{S("a"), S("b"), S("c"), S(""), S("d")}
                               << S("a\r\nb\r\nc\r\n\r\nd");
    QTest::newRow("trailing line end")
        << S("x\t{y}\n") << QStringList{S("x\t{y}"), S("")} << S("x\t{y}\r\n");
    QTest::newRow("empty") << QString() << QStringList{S("")} << QString();
}

// plainTextToRtf followed by read must produce the same document as Document::fromPlainText with
// the same format.
void TstRtf::plainText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paragraphs);
    QFETCH(QString, plain);
    const CharFormat format = fmt(S("Verdana"), 22, Color::rgb(9, 8, 7), S("i"));
    const ReadResult r = read(plainTextToRtf(text, format));
    QVERIFY(r.ok);
    QCOMPARE(paragraphTexts(r.document), paragraphs);
    QCOMPARE(r.document.plainText(), plain);
    QCOMPARE(r.document, Document::fromPlainText(text, format));
}

// The U+2028 inside a run and each paragraph end both become the given separator. The trailing
// empty paragraph adds the final "\n", giving "a\nbc\n".
void TstRtf::plainTextBreaksLines()
{
    const Document d = doc({para({Run{S("a\u2028b"), fmt()}, Run{S("c"), fmt(S("X"))}}), para({})});
    QCOMPARE(d.paragraphs.first().text(), S("a\u2028bc"));
    QCOMPARE(d.plainText(S("\n")), S("a\nbc\n"));
}

// Each row's text starts with a non-letter right after a control word; the expected fragment shows
// the writer putting a delimiting space before it.
void TstRtf::textAfterControlWord_data()
{
    QTest::addColumn<Document>("document");
    QTest::addColumn<QString>("written"); // part of the output

    QTest::newRow("( after the size")
        << doc({para({Run{S("(This is it)"), fmt()}})}) << S("\\fs20 (This is it)");
    QTest::newRow(". after bold ends")
        << doc({para(
               {Run{S("go"), fmt(S("Arial"), 20, Color(), S("b"))}, Run{S(". Then"), fmt()}})})
        << S("\\b0 . Then");
    QTest::newRow("quote after italic ends")
        << doc({para({Run{S("a"), fmt(S("Arial"), 20, Color(), S("i"))}, Run{S("\"b\""), fmt()}})})
        << S("\\i0 \"b\"");
    QTest::newRow("( after a tab") << doc({para({Run{S("a\t(b)"), fmt()}})}) << S("\\tab (b)");
    QTest::newRow("; after the colour")
        << doc({para(
               {Run{S("x"), fmt(S("Arial"), 20, Color::rgb(255, 0, 0))}, Run{S(";y"), fmt()}})})
        << S("\\cf0 ;y");
}

// Writes, checks the fragment and reads back through this reader, then, when pandoc is found,
// checks that pandoc's plain text keeps every typed character.
void TstRtf::textAfterControlWord()
{
    QFETCH(Document, document);
    QFETCH(QString, written);
    const QString out = write(document);
    QVERIFY2(out.contains(written), qPrintable(out));
    const ReadResult back = read(out);
    QVERIFY(back.ok);
    QCOMPARE(describe(back.document), describe(document));

    // pandoc dropped a "(" (or other sign) that ended a control word's number.
    if (QStandardPaths::findExecutable(S("pandoc")).isEmpty())
        QSKIP("pandoc is not installed (scripts/install-deps.sh installs it)");
    QProcess pandoc;
    pandoc.start(S("pandoc"), {S("-f"), S("rtf"), S("-t"), S("plain"), S("--wrap=none")});
    QVERIFY(pandoc.waitForStarted());
    // The writer emits 7-bit ASCII, as roundTrips checks, so toLatin1 loses nothing.
    pandoc.write(out.toLatin1());
    pandoc.closeWriteChannel();
    // Waits up to 60 seconds for pandoc to finish.
    QVERIFY(pandoc.waitForFinished(60000));
    QCOMPARE(pandoc.exitCode(), 0);
    QString seen = QString::fromUtf8(pandoc.readAllStandardOutput()).trimmed();
    QString typed = document.paragraphs.first().text();
    // pandoc's plain text marks bold and italic and turns a tab into blanks.
    seen.remove(QLatin1Char('*')).remove(QLatin1Char('_'));
    // simplified() collapses all whitespace on both sides, so the tab turned into blanks still
    // matches.
    QCOMPARE(seen.simplified(), typed.replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified());
}

// The tst_rtf.moc include after this line is needed because TstRtf declares Q_OBJECT in this
// source file.
RAMIFEX_TEST_MAIN(TstRtf)
#include "tst_rtf.moc"
