/*
 * Turns a Document into RTF text. Writer::write first gathers the fonts and non-automatic colours
 * of the non-empty runs into tables, writes the header, font table and colour table, then each
 * paragraph. Each paragraph's runs are cut at bookmark offsets into Pieces; neighbouring pieces
 * that share a link become one HYPERLINK field, and formatWords writes only the control words
 * whose value differs from the WriterState it tracks. All output passes through Out, which breaks
 * lines only before a backslash or brace and puts a blank between a control word and the text
 * after it.
 */
#include "core/rtf/rtfwriter.h"

#include "core/text/win1252.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace rtf {
namespace {

// Out::control starts a new line once the current one has reached this many characters; literal
// text never checks it, so a long plain stretch can run past it.
constexpr qsizetype kLineLength = 200;

/** Collects RTF, keeping control words delimited and breaking lines only before \ { }. */
class Out
{
public:
    // The growing output; Writer::write reserves it and returns it.
    QString rtf;

    // Leaves m_delimit set, so text written next gets a blank and is not read as part of this
    // word.
    void word(const char *name)
    {
        control();
        rtf += QLatin1Char('\\');
        rtf += QLatin1String(name);
        m_delimit = true;
    }
    // The number follows the name directly and m_delimit stays set: word("fs", 24) followed by
    // text "Hi" gives "\fs24 Hi".
    void word(const char *name, int param)
    {
        word(name);
        rtf += QString::number(param);
    }
    // For braces and escapes, which end themselves, so the text after them needs no blank.
    void symbol(const QString &s)
    {
        control();
        rtf += s;
        m_delimit = false;
    }
    void open() { symbol(QStringLiteral("{")); }
    void close() { symbol(QStringLiteral("}")); }
    /** The ";" that ends an entry of a table: syntax, not text, so no delimiting blank. */
    void entryEnd()
    {
        rtf += QLatin1Char(';');
        m_delimit = false;
    }
    // m_lineStart marks where the new line begins, so control() can measure its length.
    void newline()
    {
        rtf += QLatin1String("\r\n");
        m_lineStart = rtf.size();
    }
    void text(QStringView s);

private:
    void control()
    {
        // The break goes before the backslash or brace about to be written, never inside text.
        if (rtf.size() - m_lineStart >= kLineLength)
            newline();
    }
    void literal(QStringView text)
    {
        // Any text character, not only a letter, digit, blank or hyphen that would join the
        // word: some readers (pandoc) drop a "(" that ends a control word's number.
        if (m_delimit)
            rtf += QLatin1Char(' ');
        m_delimit = false;
        rtf += text;
    }

    // Index in rtf of the first character of the current line.
    qsizetype m_lineStart = 0;
    // Set right after a control word, while a following text character could still be read as part
    // of it.
    bool m_delimit = false;
};

/** Written as it is: printable ASCII but the three characters RTF reserves. */
bool isLiteral(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'\\' && c != u'{' && c != u'}';
}

void Out::text(QStringView s)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        // A stretch of plain text goes in at once: a long paragraph is mostly that.
        qsizetype plain = i;
        while (plain < n && isLiteral(s[plain].unicode()))
            ++plain;
        if (plain > i) {
            literal(s.sliced(i, plain - i));
            i = plain;
            continue;
        }
        const QChar qc = s[i++];
        const char16_t c = qc.unicode();
        switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            symbol(QLatin1Char('\\') + qc);
            continue;
        case u'\t':
            word("tab");
            continue;
        case 0x2028:
            word("line");
            continue;
        case 0x00A0:
            symbol(QStringLiteral("\\~"));
            continue;
        case 0x00AD:
            symbol(QStringLiteral("\\-"));
            continue;
        case 0x2011:
            symbol(QStringLiteral("\\_"));
            continue;
        default:
            break;
        }
        // Every other C0 character, carriage return and line feed included, is dropped.
        if (c < 0x20)
            continue;
        // For example é (U+00E9) is byte 0xE9 in Windows-1252 and is written as \'e9.
        if (win1252::canEncode(c)) {
            const auto byte = static_cast<unsigned char>(win1252::encodeChar(c));
            symbol(QStringLiteral("\\'") +
                   QString::number(byte, 16).rightJustified(2, QLatin1Char('0')));
        } else {
            // \u takes a signed 16-bit value; a surrogate pair becomes two of them. The fallback
            // "?" is written as \'3f: some readers drop the character after a literal one.
            symbol(QStringLiteral("\\u") + QString::number(qint16(c)) + QStringLiteral("\\'3f"));
        }
    }
}

/** The character format the reader will be in, as far as the writer has set it. */
struct WriterState
{
    // -1 matches no font index or size, so the first formatWords of a paragraph always writes \f
    // and \fs.
    int font = -1; // -1 or -1 half-points: not yet written
    int halfPoints = -1;
    // 0 is the automatic colour, so a run in it writes no \cf until another colour has been used.
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

/** Where a bookmark starts, ends, or both (one of no length). */
struct Mark
{
    // Points into the paragraph's Bookmark, so a Mark is valid only while that paragraph is.
    const QString *name;
    // Characters from the start of the paragraph, already clamped to its length.
    int offset;
    enum Kind { Start, End, Both } kind;
};

// A slice of one run's text with its start offset in the paragraph; text and format point into the
// paragraph's runs.
struct Piece
{
    QStringView text;
    int start;
    const CharFormat *format;
};

class Writer
{
public:
    // Collects tables and output in members, so each Writer serves one document; rtf::write makes
    // a new one per call.
    QString write(const Document &doc);

private:
    void paragraph(const Paragraph &p);
    void formatWords(const CharFormat &f, WriterState &state);
    void field(const QString &link, const Piece *begin, const Piece *end, const WriterState &state);
    void bookmark(const QString &name, Mark::Kind which);

    Out m_out;
    // The position of a font is its \f number.
    QStringList m_fonts;
    // The position plus one is the \cf number: entry 0 of the colour table is the empty automatic
    // entry.
    QList<Color> m_colors;
};

QString Writer::write(const Document &doc)
{
    for (const Paragraph &p : doc.paragraphs) {
        for (const Run &run : p.runs) {
            if (run.text.isEmpty())
                continue;
            // Only non-empty runs are gathered; empty runs yield no pieces, so formatWords never
            // looks up a font that is missing here.
            if (!m_fonts.contains(run.format.font))
                m_fonts.append(run.format.font);
            if (!run.format.color.automatic && !m_colors.contains(run.format.color))
                m_colors.append(run.format.color);
        }
    }
    // A document without text still gets one font entry, the default format's font, which \deff0
    // names.
    if (m_fonts.isEmpty())
        m_fonts.append(CharFormat().font);
    qsizetype length = 0;
    for (const Paragraph &p : doc.paragraphs)
        for (const Run &run : p.runs)
            length += run.text.size();
    // An estimate: text plus an eighth for escapes, 64 characters of control words per paragraph
    // and 1024 for the header and tables.
    m_out.rtf.reserve(length + length / 8 + 64 * doc.paragraphs.size() + 1024);

    m_out.open();
    m_out.word("rtf", 1);
    m_out.word("ansi");
    m_out.word("ansicpg", 1252);
    m_out.word("deff", 0);
    m_out.word("uc", 1);
    m_out.open();
    m_out.word("fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        m_out.open();
        m_out.word("f", int(i));
        m_out.word("fnil");
        m_out.word("fcharset", 0);
        // A semicolon would end the entry early.
        m_out.text(QString(m_fonts.at(i)).remove(QLatin1Char(';')) + QLatin1Char(';'));
        m_out.close();
    }
    m_out.close();
    // Written only when some run has a non-automatic colour; otherwise formatWords never writes a
    // \cf other than 0.
    if (!m_colors.isEmpty()) {
        m_out.open();
        m_out.word("colortbl");
        // The empty first entry is the automatic colour, index 0.
        m_out.entryEnd();
        for (const Color &c : std::as_const(m_colors)) {
            m_out.word("red", c.r);
            m_out.word("green", c.g);
            m_out.word("blue", c.b);
            m_out.entryEnd();
        }
        m_out.close();
    }
    // Puts the body on its own line after the header.
    m_out.newline();
    for (const Paragraph &p : doc.paragraphs)
        paragraph(p);
    m_out.close();
    return m_out.rtf;
}

void Writer::paragraph(const Paragraph &p)
{
    // \pard and \plain reset paragraph and character format, which is why each paragraph starts
    // from a fresh WriterState.
    m_out.word("pard");
    m_out.word("plain");
    switch (p.align) {
    case Align::Left:
        m_out.word("ql");
        break;
    case Align::Center:
        m_out.word("qc");
        break;
    case Align::Right:
        m_out.word("qr");
        break;
    case Align::Justify:
        m_out.word("qj");
        break;
    }

    // The paragraph's character count, the range bookmark offsets are clamped to.
    int length = 0;
    for (const Run &run : p.runs)
        length += int(run.text.size());
    // A bookmark of no length is one mark; one that encloses text is a start and an end mark.
    QList<Mark> marks;
    for (const Bookmark &b : p.bookmarks) {
        const int from = std::clamp(b.offset, 0, length);
        // A negative length counts as 0. With offset 5 and length 3 in a paragraph of 6
        // characters, from is 5 and to is clamp(8, 5, 6) = 6: a start mark at 5 and an end mark at
        // 6.
        const int to = std::clamp(b.offset + std::max(b.length, 0), from, length);
        if (to == from) {
            marks.append(Mark{&b.name, from, Mark::Both});
        } else {
            marks.append(Mark{&b.name, from, Mark::Start});
            marks.append(Mark{&b.name, to, Mark::End});
        }
    }
    // Stable, so marks at the same offset are written in the order the bookmarks are listed.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark &a, const Mark &b) { return a.offset < b.offset; });

    // Runs cut at bookmarks, so that a bookmark never falls inside a field.
    std::vector<Piece> pieces;
    int pos = 0;
    for (const Run &run : p.runs) {
        const int end = pos + int(run.text.size());
        int from = pos;
        for (const Mark &b : std::as_const(marks)) {
            // Only a mark inside a run splits it: a run over 0..10 with marks at 4 and 7 gives
            // pieces 0..4, 4..7 and 7..10. Marks are sorted, so from only grows, and a second mark
            // at the same offset adds no empty piece.
            if (b.offset > from && b.offset < end) {
                pieces.push_back(Piece{QStringView(run.text).sliced(from - pos, b.offset - from),
                                       from, &run.format});
                from = b.offset;
            }
        }
        // An empty run gives no piece at all.
        if (end > from)
            pieces.push_back(Piece{QStringView(run.text).sliced(from - pos), from, &run.format});
        pos = end;
    }

    WriterState state;
    qsizetype mark = 0;
    // Writes every pending mark whose offset is at most the given one; the index only moves
    // forward, so each mark is written once.
    auto marksUpTo = [&](int offset) {
        while (mark < marks.size() && marks.at(mark).offset <= offset) {
            const Mark &m = marks.at(mark++);
            bookmark(*m.name, m.kind);
        }
    };
    for (size_t i = 0; i < pieces.size();) {
        // Marks at a piece's start are written before it, so never inside the field that piece may
        // open.
        marksUpTo(pieces[i].start);
        const QString &link = pieces[i].format->link;
        if (link.isEmpty()) {
            formatWords(*pieces[i].format, state);
            m_out.text(pieces[i].text);
            ++i;
            continue;
        }
        size_t j = i + 1;
        // The field takes the following pieces with the same link, but stops at one that has a
        // mark pending at its start, so that mark is written between two fields.
        while (j < pieces.size() && pieces[j].format->link == link &&
               !(mark < marks.size() && marks.at(mark).offset <= pieces[j].start))
            ++j;
        // state is not changed: the field's format words stay inside its groups, which restore the
        // outer format when closed.
        field(link, pieces.data() + i, pieces.data() + j, state);
        i = j;
    }
    // Marks at the paragraph's end (offset equal to its length) go before \par.
    marksUpTo(INT_MAX);
    m_out.word("par");
    m_out.newline();
}

// Writes only the words for values that differ from state, then records f in state; for example,
// state bold and f not bold writes \b0 alone.
void Writer::formatWords(const CharFormat &f, WriterState &state)
{
    const int font = int(m_fonts.indexOf(f.font));
    if (state.font != font)
        m_out.word("f", font);
    if (state.halfPoints != f.halfPoints)
        m_out.word("fs", f.halfPoints);
    // With m_colors [red, blue], blue gives 2 and the automatic colour 0.
    const int color = f.color.automatic ? 0 : int(m_colors.indexOf(f.color)) + 1;
    if (state.color != color)
        m_out.word("cf", color);
    if (state.bold != f.bold)
        m_out.word(f.bold ? "b" : "b0");
    if (state.italic != f.italic)
        m_out.word(f.italic ? "i" : "i0");
    if (state.underline != f.underline)
        m_out.word(f.underline ? "ul" : "ulnone");
    state = WriterState{font, f.halfPoints, color, f.bold, f.italic, f.underline};
}

// Backslashes are doubled before quotes are escaped; the other order would double the backslash
// added before each quote. a"b\c becomes "a\"b\\c", and Out::text then escapes each backslash once
// more for RTF.
QString fieldArgument(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// A link of "#name" becomes HYPERLINK \l "name"; "#" alone and every other link are passed whole
// as the URL. The output is {\field{\*\fldinst{...}}{\fldrslt{...}}}.
void Writer::field(const QString &link, const Piece *begin, const Piece *end,
                   const WriterState &state)
{
    // Word processors jump to a bookmark with the \l switch.
    const QString inst = link.size() > 1 && link.startsWith(QLatin1Char('#'))
                             ? QStringLiteral("HYPERLINK \\l ") + fieldArgument(link.mid(1))
                             : QStringLiteral("HYPERLINK ") + fieldArgument(link);
    m_out.open();
    m_out.word("field");
    m_out.open();
    m_out.symbol(QStringLiteral("\\*"));
    m_out.word("fldinst");
    m_out.open();
    m_out.text(inst);
    m_out.close();
    m_out.close();
    m_out.open();
    m_out.word("fldrslt");
    m_out.open();
    WriterState inner = state; // the group restores the outer state
    for (const Piece *p = begin; p != end; ++p) {
        formatWords(*p->format, inner);
        m_out.text(p->text);
    }
    m_out.close();
    m_out.close();
    m_out.close();
}

void Writer::bookmark(const QString &name, Mark::Kind which)
{
    // The fifth character tells the two words apart: 's' in bkmkstart and 'e' in bkmkend. Start
    // skips the end word, End skips the start word, Both writes start then end.
    for (const char *kind : {"bkmkstart", "bkmkend"}) {
        if ((which == Mark::Start && kind[4] == 'e') || (which == Mark::End && kind[4] == 's'))
            continue;
        m_out.open();
        m_out.symbol(QStringLiteral("\\*"));
        m_out.word(kind);
        m_out.text(name);
        m_out.close();
    }
}

} // namespace

QString write(const Document &doc)
{
    return Writer().write(doc);
}

QString plainTextToRtf(const QString &text, const CharFormat &format)
{
    return write(Document::fromPlainText(text, format));
}

} // namespace rtf
