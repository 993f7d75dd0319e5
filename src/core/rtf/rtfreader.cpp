/*
 * Parses RTF text into a Document in one pass over the input. Braces push and pop copies of State,
 * which hold the group's formatting and its destination (body, font table, colour table, bookmark
 * name or skipped). Backslashes go to controlToken and controlWord, which act through handleWord.
 * Plain text collects in m_text and \'hh bytes in m_bytes. flushText runs before every group
 * boundary and every state-changing word, so pending text is always routed under the state it was
 * read in. Field instructions collect per Field and are parsed into a hyperlink at \fldrslt, which
 * then formats the result text.
 */
#include "core/rtf/rtfreader.h"

#include "core/rtf/rtfsyntax.h"
#include "core/text/win1252.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rtf {
namespace {

using namespace syntax;

// Real documents nest a few dozen groups; deeper braces are only counted, so hostile input
// cannot make the state stack grow with it.
constexpr int kMaxDepth = 1024;
// Longer control words are never looked up and count as unknown.
constexpr int kMaxWordLength = 32;
// Numeric parameters saturate here, so value * 10 cannot overflow and the later cast to int always
// fits.
constexpr long long kParamLimit = 2000000000;
// RTF's default size, 24 half-points (12 pt), used when \fs is missing or not positive.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxUc = 10;

// clang-format off
enum class Kw : quint8 {
    // Char words stand for the single character in Keyword::value; Skip words open groups whose
    // text is discarded.
    Align, Ansicpg, B, Bin, Bkmkstart, Blue, Cf, Char, CodePage, Colortbl, Deff, F, Fcharset, Field,
    Fldinst, Fldrslt, Fonttbl, Fs, Green, I, Par, Plain, Red, Skip, U, Uc, Ud, Ul, Ulnone, Upr, V
};
// clang-format on

struct Keyword
{
    const char *name;
    Kw id;
    quint16 value; // the character, alignment or code page a word stands for
};

// clang-format off
const Keyword kKeywords[] = {
    {"ansi", Kw::CodePage, 1252}, {"ansicpg", Kw::Ansicpg, 0}, {"b", Kw::B, 0}, {"bin", Kw::Bin, 0},
    {"bkmkstart", Kw::Bkmkstart, 0}, {"blue", Kw::Blue, 0}, {"bullet", Kw::Char, 0x2022},
    {"cell", Kw::Char, 0x09}, {"cf", Kw::Cf, 0}, {"colortbl", Kw::Colortbl, 0},
    {"deff", Kw::Deff, 0}, {"emdash", Kw::Char, 0x2014}, {"emspace", Kw::Char, 0x2003},
    {"endash", Kw::Char, 0x2013}, {"enspace", Kw::Char, 0x2002}, {"f", Kw::F, 0},
    {"fcharset", Kw::Fcharset, 0}, {"field", Kw::Field, 0}, {"fldinst", Kw::Fldinst, 0},
    {"fldrslt", Kw::Fldrslt, 0}, {"fonttbl", Kw::Fonttbl, 0}, {"fs", Kw::Fs, 0},
    {"green", Kw::Green, 0}, {"i", Kw::I, 0}, {"ldblquote", Kw::Char, 0x201C},
    {"line", Kw::Char, 0x2028}, {"lquote", Kw::Char, 0x2018}, {"ltrmark", Kw::Char, 0x200E},
    {"mac", Kw::CodePage, 10000}, {"nestcell", Kw::Char, 0x09}, {"nestrow", Kw::Par, 0},
    {"par", Kw::Par, 0}, {"pard", Kw::Align, quint16(Align::Left)}, {"pc", Kw::CodePage, 437},
    {"pca", Kw::CodePage, 850}, {"plain", Kw::Plain, 0}, {"qc", Kw::Align, quint16(Align::Center)},
    {"qd", Kw::Align, quint16(Align::Justify)}, {"qj", Kw::Align, quint16(Align::Justify)},
    {"ql", Kw::Align, quint16(Align::Left)}, {"qmspace", Kw::Char, 0x2005},
    {"qr", Kw::Align, quint16(Align::Right)}, {"rdblquote", Kw::Char, 0x201D}, {"red", Kw::Red, 0},
    {"row", Kw::Par, 0}, {"rquote", Kw::Char, 0x2019}, {"rtlmark", Kw::Char, 0x200F},
    {"sect", Kw::Par, 0}, {"tab", Kw::Char, 0x09}, {"u", Kw::U, 0}, {"uc", Kw::Uc, 0},
    {"ud", Kw::Ud, 0}, {"ul", Kw::Ul, 0}, {"uld", Kw::Ul, 0}, {"uldash", Kw::Ul, 0},
    {"uldashd", Kw::Ul, 0}, {"uldashdd", Kw::Ul, 0}, {"uldb", Kw::Ul, 0}, {"ulhwave", Kw::Ul, 0},
    {"ulldash", Kw::Ul, 0}, {"ulnone", Kw::Ulnone, 0}, {"ulth", Kw::Ul, 0}, {"ulthd", Kw::Ul, 0},
    {"ulthdash", Kw::Ul, 0}, {"ulthdashd", Kw::Ul, 0}, {"ulthdashdd", Kw::Ul, 0},
    {"ulthldash", Kw::Ul, 0}, {"ululdbwave", Kw::Ul, 0}, {"ulw", Kw::Ul, 0}, {"ulwave", Kw::Ul, 0},
    {"upr", Kw::Upr, 0}, {"v", Kw::V, 0}, {"zwj", Kw::Char, 0x200D}, {"zwnj", Kw::Char, 0x200C},
    // Groups whose text is not document text, skipped even without \*.
    {"aftncn", Kw::Skip, 0}, {"aftnsep", Kw::Skip, 0}, {"aftnsepc", Kw::Skip, 0},
    {"annotation", Kw::Skip, 0}, {"atnauthor", Kw::Skip, 0}, {"atnid", Kw::Skip, 0},
    {"author", Kw::Skip, 0}, {"background", Kw::Skip, 0}, {"bkmkend", Kw::Skip, 0},
    {"buptim", Kw::Skip, 0}, {"colorschememapping", Kw::Skip, 0}, {"comment", Kw::Skip, 0},
    {"company", Kw::Skip, 0}, {"creatim", Kw::Skip, 0}, {"datastore", Kw::Skip, 0},
    {"do", Kw::Skip, 0}, {"doccomm", Kw::Skip, 0}, {"docvar", Kw::Skip, 0}, {"falt", Kw::Skip, 0},
    {"fchars", Kw::Skip, 0}, {"filetbl", Kw::Skip, 0}, {"footer", Kw::Skip, 0},
    {"footerf", Kw::Skip, 0}, {"footerl", Kw::Skip, 0}, {"footerr", Kw::Skip, 0},
    {"footnote", Kw::Skip, 0}, {"ftncn", Kw::Skip, 0}, {"ftnsep", Kw::Skip, 0},
    {"ftnsepc", Kw::Skip, 0}, {"generator", Kw::Skip, 0}, {"header", Kw::Skip, 0},
    {"headerf", Kw::Skip, 0}, {"headerl", Kw::Skip, 0}, {"headerr", Kw::Skip, 0},
    {"htmltag", Kw::Skip, 0}, {"info", Kw::Skip, 0}, {"keywords", Kw::Skip, 0},
    {"latentstyles", Kw::Skip, 0}, {"lchars", Kw::Skip, 0}, {"listoverridetable", Kw::Skip, 0},
    {"listpicture", Kw::Skip, 0}, {"listtable", Kw::Skip, 0}, {"mmathPr", Kw::Skip, 0},
    {"nonshppict", Kw::Skip, 0}, {"object", Kw::Skip, 0}, {"operator", Kw::Skip, 0},
    {"panose", Kw::Skip, 0}, {"pgdsctbl", Kw::Skip, 0}, {"pict", Kw::Skip, 0}, {"pn", Kw::Skip, 0},
    {"printim", Kw::Skip, 0}, {"private", Kw::Skip, 0}, {"revtbl", Kw::Skip, 0},
    {"revtim", Kw::Skip, 0}, {"rsidtbl", Kw::Skip, 0}, {"shp", Kw::Skip, 0},
    {"stylesheet", Kw::Skip, 0}, {"subject", Kw::Skip, 0}, {"tc", Kw::Skip, 0},
    {"template", Kw::Skip, 0}, {"themedata", Kw::Skip, 0}, {"title", Kw::Skip, 0},
    {"txe", Kw::Skip, 0}, {"userprops", Kw::Skip, 0}, {"xe", Kw::Skip, 0},
    {"xmlnstbl", Kw::Skip, 0},
};
// clang-format on

const Keyword *lookup(QStringView word)
{
    // Built once on first use, so the table itself need not be kept in order; compareWord must
    // order names the same way strcmp does, or the binary search below misses words.
    static const std::vector<const Keyword *> sorted = [] {
        std::vector<const Keyword *> v;
        for (const Keyword &k : kKeywords)
            v.push_back(&k);
        std::sort(v.begin(), v.end(), [](const Keyword *a, const Keyword *b) {
            return std::strcmp(a->name, b->name) < 0;
        });
        return v;
    }();
    // lower_bound gives the first name not below `word`, which may be a longer name or the end,
    // hence the equality check that follows.
    const auto it =
        std::lower_bound(sorted.begin(), sorted.end(), word, [](const Keyword *k, QStringView w) {
            return compareWord(w, k->name) > 0;
        });
    if (it != sorted.end() && compareWord(word, (*it)->name) == 0)
        return *it;
    return nullptr;
}

// The words that may follow \* and still be acted on; \* before any other word, or before an
// unknown word, discards the whole group.
bool isDestination(Kw id)
{
    switch (id) {
    case Kw::Bkmkstart:
    case Kw::Colortbl:
    case Kw::Field:
    case Kw::Fldinst:
    case Kw::Fldrslt:
    case Kw::Fonttbl:
    case Kw::Skip:
    case Kw::Ud:
    case Kw::Upr:
        return true;
    default:
        return false;
    }
}

// Sets Reader::m_surrogates after decoding bytes, so read knows whether the final pair check is
// needed.
bool hasSurrogate(QStringView text)
{
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

enum class Dest : quint8 { Body, Skip, FontTable, ColorTable, Bookmark };

// Group-scoped state: openGroup pushes a copy of the enclosing group's state and closeGroup pops
// it, undoing any change made inside the group.
struct State
{
    int font = -1; // -1: the \deff font
    int halfPoints = kDefaultHalfPoints;
    int color = -1;     // -1: automatic
    int field = -1;     // the innermost \field this group is in
    int instField = -1; // text goes to this field's instruction instead of the document
    int linkField = -1; // the field whose hyperlink applies to the text
    Align align = Align::Left;
    Dest dest = Dest::Body;
    Dest uprDest = Dest::Body; // the destination \ud restores inside \upr
    quint8 uc = 1;
    bool inUpr = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Text under \v is left out of paragraphs, but still feeds a field instruction.
    bool hidden = false;
};

struct FontDef
{
    QString name;
    // The \fcharset number, turned into a code page by codePageOfCharset when bytes are decoded.
    int charset = 0;
};

/** The font table: a few fonts as a rule, looked up far more often than added. */
class FontTable
{
public:
    /** Sets the font `number`, replacing one of that number. */
    void insert(int number, FontDef def)
    {
        // An existing number is replaced where it lives, and a number already in the hash stays
        // there, so a number is never held twice.
        for (size_t i = 0; i < m_count; ++i) {
            if (m_small[i].first == number) {
                m_small[i].second = std::move(def);
                return;
            }
        }
        if (m_count < m_small.size() && !m_large.contains(number)) {
            m_small[m_count++] = {number, std::move(def)};
            return;
        }
        m_large.insert(number, std::move(def));
    }

    /** The font `number`, or null. */
    const FontDef *find(int number) const
    {
        for (size_t i = 0; i < m_count; ++i) {
            if (m_small[i].first == number)
                return &m_small[i].second;
        }
        const auto it = m_large.constFind(number);
        return it == m_large.constEnd() ? nullptr : &*it;
    }

private:
    // Held in place: most documents never need the hash, nor its memory.
    std::array<std::pair<int, FontDef>, 8> m_small;
    // Slots of m_small in use; the ones after it hold default values.
    size_t m_count = 0;
    QHash<int, FontDef> m_large;
};

// inst collects the \fldinst text; at the first \fldrslt it is parsed once into link and then
// cleared, and `parsed` stops a second parse.
struct Field
{
    QString inst;
    QString link;
    bool parsed = false;
};

class Reader
{
public:
    // Only a view is held: the input text must outlive the Reader.
    explicit Reader(QStringView in) : m_in(in) {}
    Document read(qsizetype start);

private:
    State &top() { return m_stack.back(); }
    void openGroup();
    void closeGroup();
    void controlToken();
    void controlWord();
    void handleWord(const Keyword &kw, bool hasParam, int param);
    void rawChar(char16_t c);
    void appendChar(char16_t c);
    void appendUnicode(int value);
    void flushBytes();
    void flushText();
    void appendToParagraph(const QString &text, const State &s);
    void endParagraph();
    void commitFont();
    int codePage(const State &s) const;
    QString decode(const QByteArray &bytes, int codePage);
    CharFormat formatOf(const State &s) const;

    QStringView m_in;
    qsizetype m_pos = 0;
    std::vector<State> m_stack;
    int m_overflow = 0; // braces opened beyond kMaxDepth
    // Set when the outermost group closes; read stops there.
    bool m_finished = false;
    // \* applies to the very next control word only and is cleared at every group boundary.
    bool m_star = false;
    int m_ucSkip = 0;

    QString m_text;     // pending characters of the current destination
    QByteArray m_bytes; // pending \'hh bytes, decoded together for double-byte code pages
    // From \ansi, \mac, \pc, \pca or \ansicpg; used when the font's charset names no code page.
    int m_ansiCodePage = 1252;
    int m_deff = 0;

    FontTable m_fonts;
    // The font table entry being built: its number from \f, its charset, and its name up to the
    // ';'. m_fontPending says there is something to commit.
    int m_fontNum = 0;
    int m_fontCharset = 0;
    QString m_fontName;
    bool m_fontPending = false;

    QList<Color> m_colors;
    // The colour being built from \red, \green and \blue up to its ';'. If none of them appeared,
    // m_colorSet stays false and the entry is automatic.
    Color m_color = Color::rgb(0, 0, 0);
    bool m_colorSet = false;

    // Indexed by State::field, instField and linkField; it only grows, so those indices stay
    // valid.
    std::vector<Field> m_fields;
    QString m_bookmarkName;
    // One decoder per code page; a null entry marks a code page with no codec, so it is not tried
    // again.
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    Document m_doc;
    Paragraph m_para;
    bool m_surrogates = false; // a surrogate reached the text: pairs to check at the end
    // Characters appended to m_para so far; a bookmark's offset is taken from it.
    int m_paraLength = 0;
};

Document Reader::read(qsizetype start)
{
    m_pos = start;
    const qsizetype n = m_in.size();
    // Stops at the end of the input or as soon as the outermost group closes.
    while (m_pos < n && !m_finished) {
        const char16_t c = m_in[m_pos].unicode();
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            closeGroup();
            break;
        case '\\':
            controlToken();
            break;
        default:
            // The fast path needs no pending fallback skip, an open group and a destination that
            // is not skipped; otherwise characters go one by one through rawChar.
            if (m_ucSkip == 0 && !m_stack.empty() && top().dest != Dest::Skip) {
                // A stretch of plain text goes to the pending text in one piece.
                qsizetype end = m_pos;
                bool surrogate = false;
                while (end < n) {
                    const char16_t t = m_in[end].unicode();
                    // A stretch ends at a brace, a backslash or a control character other than
                    // tab; line ends are then dropped by rawChar.
                    if (t == '{' || t == '}' || t == '\\' || (t < 0x20 && t != u'\t'))
                        break;
                    surrogate = surrogate || QChar::isSurrogate(t);
                    ++end;
                }
                if (end > m_pos) {
                    // Pending \'hh bytes are decoded first, so they stay ahead of this text.
                    flushBytes();
                    m_surrogates = m_surrogates || surrogate;
                    m_text += m_in.sliced(m_pos, end - m_pos);
                    m_pos = end;
                    break;
                }
            }
            ++m_pos;
            rawChar(c);
            break;
        }
    }
    // Zeroing the overflow count lets the loop pop real states. Unbalanced input then still
    // flushes its text, commits a pending font entry and records open bookmarks.
    m_overflow = 0;
    while (!m_stack.empty())
        closeGroup();
    // A last paragraph without \par is kept only if it holds runs or bookmarks.
    if (!m_para.runs.isEmpty() || !m_para.bookmarks.isEmpty())
        m_doc.paragraphs.append(m_para);
    if (m_doc.paragraphs.isEmpty())
        m_doc.paragraphs.append(Paragraph());

    // A surrogate half without its partner is not a character.
    if (!m_surrogates)
        return m_doc;
    // Pairs are checked within one run: a high and a low half split across two runs each become
    // U+FFFD.
    for (Paragraph &p : m_doc.paragraphs) {
        for (Run &run : p.runs) {
            const qsizetype len = run.text.size();
            for (qsizetype i = 0; i < len; ++i) {
                const QChar c = run.text.at(i);
                if (c.isHighSurrogate() && i + 1 < len && run.text.at(i + 1).isLowSurrogate())
                    ++i;
                else if (c.isSurrogate())
                    run.text[i] = QChar(QChar::ReplacementCharacter);
            }
        }
    }
    return m_doc;
}

void Reader::openGroup()
{
    // Pending text leaves under the outer group's state before the new group can change it.
    flushText();
    m_ucSkip = 0;
    m_star = false;
    // Beyond the limit a brace is only counted, and the text inside keeps the enclosing group's
    // state.
    if (m_stack.size() >= size_t(kMaxDepth)) {
        ++m_overflow;
        return;
    }
    // The outermost group starts from defaults; every other group starts from a copy of its
    // parent.
    m_stack.push_back(m_stack.empty() ? State() : m_stack.back());
}

void Reader::closeGroup()
{
    flushText();
    m_ucSkip = 0;
    m_star = false;
    // An uncounted closing brace matches the latest brace opened beyond the limit.
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    const State popped = m_stack.back();
    m_stack.pop_back();
    const Dest parent = m_stack.empty() ? Dest::Body : m_stack.back().dest;
    // Commits the last font entry even when it lacks a closing ';'.
    if (popped.dest == Dest::FontTable)
        commitFont();
    // Only the outermost bookmark group records, so nested groups add to the same name. The offset
    // is where the next body text of this paragraph will go, and length stays 0.
    if (popped.dest == Dest::Bookmark && parent != Dest::Bookmark) {
        const QString name = m_bookmarkName.trimmed();
        if (!name.isEmpty())
            m_para.bookmarks.append(Bookmark{name, m_paraLength});
        m_bookmarkName.clear();
    }
    if (m_stack.empty())
        m_finished = true; // text after the outer group is ignored
}

void Reader::controlToken()
{
    const qsizetype n = m_in.size();
    ++m_pos; // the backslash
    // A backslash at the very end of the input is dropped.
    if (m_pos >= n)
        return;
    const char16_t c = m_in[m_pos].unicode();
    if (isAsciiLetter(c)) {
        controlWord();
        return;
    }
    ++m_pos;
    // Up to two hex digits: \'e9 gives 0xE9, \'e gives 0x0E, and no digit gives nothing. Bytes are
    // decoded later together, so two \'hh of a double-byte code page make one character.
    if (c == '\'') {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < n && hexValue(m_in[m_pos].unicode()) >= 0) {
            value = value * 16 + hexValue(m_in[m_pos].unicode());
            ++m_pos;
            ++digits;
        }
        if (digits == 0)
            return;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        if (!m_stack.empty() && top().dest != Dest::Skip)
            m_bytes.append(char(value));
        return;
    }
    // Any other control symbol also uses up one fallback slot.
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        appendChar(c);
        break;
    case '~':
        appendChar(0x00A0);
        break;
    case '-':
        appendChar(0x00AD);
        break;
    case '_':
        appendChar(0x2011);
        break;
    case '*':
        m_star = true;
        break;
    // A backslash before a line end acts as \par.
    case '\r':
    case '\n':
        handleWord(Keyword{"par", Kw::Par, 0}, false, 0);
        break;
    default:
        break; // unknown control symbols are ignored
    }
}

void Reader::controlWord()
{
    const qsizetype n = m_in.size();
    const qsizetype start = m_pos;
    while (m_pos < n && isAsciiLetter(m_in[m_pos].unicode()))
        ++m_pos;
    const QStringView word = m_in.sliced(start, m_pos - start);
    bool negative = false;
    // A '-' is a sign only when a digit follows; otherwise it stays in the text.
    if (m_pos + 1 < n && m_in[m_pos] == QLatin1Char('-') && isDigit(m_in[m_pos + 1].unicode())) {
        negative = true;
        ++m_pos;
    }
    bool hasParam = false;
    long long value = 0;
    while (m_pos < n && isDigit(m_in[m_pos].unicode())) {
        hasParam = true;
        value = std::min(value * 10 + (m_in[m_pos].unicode() - '0'), kParamLimit);
        ++m_pos;
    }
    // One space after a control word is its delimiter, not text.
    if (m_pos < n && m_in[m_pos] == QLatin1Char(' '))
        ++m_pos;
    // For example \fs-5 gives -5; a word without digits gives 0 with hasParam false.
    const int param = int(negative ? -value : value);
    const Keyword *kw = word.size() <= kMaxWordLength ? lookup(word) : nullptr;

    // \binN skips N characters of input, clamped to the input's end, even while skipping fallback
    // text or inside a skipped group.
    if (kw && kw->id == Kw::Bin && param > 0)
        m_pos += std::min<qsizetype>(param, n - m_pos); // binary data is never text
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    if (m_stack.empty())
        return;
    State &s = top();
    // Read and cleared before the checks below, so \* never carries over to a later word.
    const bool star = m_star;
    m_star = false;
    if (s.dest == Dest::Skip) {
        if (kw && kw->id == Kw::Ud && s.inUpr) {
            s.dest = s.uprDest;
            s.inUpr = false;
        }
        return;
    }
    // Text seen before the \* goes to the group's earlier destination, then the rest of the group
    // is dropped.
    if (star && (!kw || !isDestination(kw->id))) {
        flushText();
        s.dest = Dest::Skip;
        return;
    }
    if (kw)
        handleWord(*kw, hasParam, param);
}

void Reader::handleWord(const Keyword &kw, bool hasParam, int param)
{
    switch (kw.id) {
    // These two add pending text, so they must not flush it first.
    case Kw::Char:
        appendChar(kw.value);
        return;
    case Kw::U:
        appendUnicode(param);
        m_ucSkip = top().uc;
        return;
    default:
        break;
    }

    // Every other word may change the state, so pending text is first sent out under the old one.
    flushText();
    State &s = top();
    // \b and \b1 turn the attribute on, \b0 turns it off.
    const bool on = !hasParam || param != 0;
    switch (kw.id) {
    case Kw::Fonttbl:
        s.dest = Dest::FontTable;
        m_fontName.clear();
        m_fontPending = false;
        break;
    case Kw::Colortbl:
        s.dest = Dest::ColorTable;
        m_colors.clear();
        m_colorSet = false;
        break;
    case Kw::Skip:
        s.dest = Dest::Skip;
        break;
    case Kw::Upr:
        s.uprDest = s.dest;
        s.inUpr = true;
        s.dest = Dest::Skip;
        break;
    case Kw::Ud:
        break;
    // Only fields in body text get an entry; a nested field gets its own and becomes the
    // innermost.
    case Kw::Field:
        if (s.dest == Dest::Body) {
            m_fields.emplace_back();
            s.field = int(m_fields.size()) - 1;
        }
        break;
    // Instruction text goes to the field via flushText; an instruction outside a body field is
    // dropped.
    case Kw::Fldinst:
        if (s.dest == Dest::Body && s.field >= 0)
            s.instField = s.field;
        else
            s.dest = Dest::Skip;
        break;
    // By \fldrslt the instruction group has closed, so inst is complete. The link covers the
    // result text only when parsing found a target.
    case Kw::Fldrslt:
        if (s.dest == Dest::Body && s.field >= 0) {
            Field &f = m_fields[size_t(s.field)];
            if (!f.parsed) {
                f.link = hyperlinkTarget(f.inst);
                f.parsed = true;
                f.inst.clear();
            }
            if (!f.link.isEmpty())
                s.linkField = s.field;
        }
        break;
    // A bookmark inside a field instruction is skipped.
    case Kw::Bkmkstart:
        if (s.dest == Dest::Body && s.instField < 0) {
            s.dest = Dest::Bookmark;
            m_bookmarkName.clear();
        } else {
            s.dest = Dest::Skip;
        }
        break;
    // Character formatting returns to defaults; alignment and an active link are kept.
    case Kw::Plain:
        s.font = -1;
        s.halfPoints = kDefaultHalfPoints;
        s.color = -1;
        s.bold = s.italic = s.underline = s.hidden = false;
        break;
    case Kw::B:
        s.bold = on;
        break;
    case Kw::I:
        s.italic = on;
        break;
    case Kw::Ul:
        s.underline = on;
        break;
    case Kw::Ulnone:
        s.underline = false;
        break;
    case Kw::V:
        s.hidden = on;
        break;
    // In the font table \f starts a new entry after committing the previous one; elsewhere it
    // selects a font, a negative or missing number giving 0.
    case Kw::F:
        if (s.dest == Dest::FontTable) {
            commitFont();
            m_fontNum = param;
            m_fontCharset = 0;
            m_fontPending = true;
        } else {
            s.font = std::max(param, 0);
        }
        break;
    case Kw::Fcharset:
        if (s.dest == Dest::FontTable)
            m_fontCharset = param;
        break;
    case Kw::Fs:
        // For example \fs40 gives 40 (20 pt); \fs0 gives the default 24, and \fs9999 is capped at
        // 3276.
        s.halfPoints = param > 0 ? std::min(param, kMaxHalfPoints) : kDefaultHalfPoints;
        break;
    case Kw::Cf:
        // Index into the colour table; formatOf treats an index out of range as automatic.
        s.color = param;
        break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue: {
        // For example \red300 gives 255 and \red-4 gives 0.
        const auto v = quint8(std::clamp(param, 0, 255));
        (kw.id == Kw::Red ? m_color.r : kw.id == Kw::Green ? m_color.g : m_color.b) = v;
        m_colorSet = true;
        break;
    }
    case Kw::Align:
        s.align = Align(kw.value);
        break;
    // \par ends a paragraph only in body text outside a field instruction.
    case Kw::Par:
        if (s.dest == Dest::Body && s.instField < 0)
            endParagraph();
        break;
    case Kw::Uc:
        s.uc = quint8(std::clamp(param, 0, kMaxUc));
        break;
    case Kw::CodePage:
        m_ansiCodePage = kw.value;
        break;
    case Kw::Ansicpg:
        // \ansicpg without a positive number leaves the code page unchanged.
        if (param > 0)
            m_ansiCodePage = param;
        break;
    case Kw::Deff:
        m_deff = param;
        break;
    default:
        break;
    }
}

void Reader::rawChar(char16_t c)
{
    // Line ends are formatting of the RTF text itself; other C0 controls are noise.
    if (c < 0x20 && c != u'\t')
        return;
    // Each raw character counts as one fallback token.
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    appendChar(c);
}

void Reader::appendChar(char16_t c)
{
    if (m_stack.empty() || top().dest == Dest::Skip)
        return;
    // Bytes read before this character are decoded first, keeping their order.
    flushBytes();
    m_surrogates = m_surrogates || QChar::isSurrogate(c);
    m_text += QChar(c);
}

void Reader::appendUnicode(int value)
{
    if (value < 0)
        value += 65536;
    // A whole code point is split into its surrogate pair.
    if (value >= 0x10000 && value <= 0x10FFFF) {
        // Some writers put a whole code point in one \u.
        appendChar(QChar::highSurrogate(char32_t(value)));
        appendChar(QChar::lowSurrogate(char32_t(value)));
    } else if (value < 0 || value > 0x10FFFF) {
        appendChar(QChar::ReplacementCharacter);
    } else if (value >= 0x20 || value == u'\t') {
        appendChar(char16_t(value));
    }
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // Decoded with the code page of the current font. The stack is non-empty here, since every
    // caller checks this before reaching this line.
    const QString decoded = decode(m_bytes, codePage(top()));
    m_bytes.clear();
    for (const QChar c : decoded) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
            m_text += c;
    }
    m_surrogates = m_surrogates || hasSurrogate(decoded);
}

void Reader::flushText()
{
    if (m_stack.empty())
        return;
    flushBytes();
    if (m_text.isEmpty())
        return;
    const State &s = top();
    switch (s.dest) {
    // Instruction text is collected even when hidden; other hidden text is dropped.
    case Dest::Body:
        if (s.instField >= 0)
            m_fields[size_t(s.instField)].inst += m_text;
        else if (!s.hidden)
            appendToParagraph(m_text, s);
        break;
    // For example "{\f0 Arial;}" gives font 0 named Arial. A lone ';' still commits, so an entry
    // with an empty name is recorded.
    case Dest::FontTable:
        for (const QChar c : std::as_const(m_text)) {
            if (c == QLatin1Char(';')) {
                m_fontPending = true;
                commitFont();
            } else {
                m_fontName += c;
                m_fontPending = true;
            }
        }
        break;
    // Only ';' matters here, and each ends one entry. For example
    // "{\colortbl;\red255\green0\blue0;}" gives entry 0 automatic and entry 1 red.
    case Dest::ColorTable:
        for (const QChar c : std::as_const(m_text)) {
            if (c == QLatin1Char(';')) {
                m_colors.append(m_colorSet ? m_color : Color());
                m_color = Color::rgb(0, 0, 0);
                m_colorSet = false;
            }
        }
        break;
    case Dest::Bookmark:
        m_bookmarkName += m_text;
        break;
    case Dest::Skip:
        break;
    }
    m_text.clear();
}

void Reader::appendToParagraph(const QString &text, const State &s)
{
    const CharFormat format = formatOf(s);
    // Text in the same format as the last run joins it; otherwise a new run starts.
    if (!m_para.runs.isEmpty() && m_para.runs.last().format == format)
        m_para.runs.last().text += text;
    else
        m_para.runs.append(Run{text, format});
    m_paraLength += int(text.size());
    // The paragraph takes the alignment in force for its latest text.
    m_para.align = s.align;
}

void Reader::endParagraph()
{
    // Alignment comes from the state at \par, so a paragraph without text still gets it.
    m_para.align = top().align;
    m_doc.paragraphs.append(m_para);
    m_para = Paragraph();
    m_paraLength = 0;
}

void Reader::commitFont()
{
    // An entry is stored only if \f, name text or a ';' was seen since the last commit.
    if (!m_fontPending)
        return;
    m_fonts.insert(m_fontNum, FontDef{m_fontName.trimmed(), m_fontCharset});
    m_fontName.clear();
    m_fontPending = false;
}

int Reader::codePage(const State &s) const
{
    // -1 when no font is found; codePageOfCharset then returns 0, and the ANSI code page applies.
    int charset = -1;
    if (s.dest == Dest::FontTable) {
        charset = m_fontCharset;
    } else {
        // The group's font, or the \deff font when the group names none or names one not in the
        // table.
        const FontDef *font = m_fonts.find(s.font < 0 ? m_deff : s.font);
        if (!font)
            font = m_fonts.find(m_deff);
        if (font)
            charset = font->charset;
    }
    const int cp = codePageOfCharset(charset);
    return cp != 0 ? cp : m_ansiCodePage;
}

QString Reader::decode(const QByteArray &bytes, int codePage)
{
    // Windows-1252 goes straight to win1252::decode.
    if (codePage != 1252) {
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end()) {
            // Stateless: each batch of bytes decodes on its own, with nothing carried to the next.
            auto decoder = std::make_unique<QStringDecoder>(codecName(codePage).constData(),
                                                            QStringConverter::Flag::Stateless);
            if (!decoder->isValid())
                decoder.reset(); // unknown code page: Windows-1252 is the likeliest guess
            it = m_decoders.emplace(codePage, std::move(decoder)).first;
        }
        if (it->second)
            return it->second->decode(bytes);
    }
    return win1252::decode(bytes);
}

CharFormat Reader::formatOf(const State &s) const
{
    CharFormat f;
    const FontDef *font = m_fonts.find(s.font < 0 ? m_deff : s.font);
    if (!font)
        font = m_fonts.find(m_deff);
    // No font at all, as in a document without a font table, gives an empty name.
    f.font = font ? font->name : QString();
    f.halfPoints = s.halfPoints;
    // Out of range, or -1, gives automatic; \cf0 takes entry 0, which a table starting with ';'
    // makes automatic.
    f.color = s.color >= 0 && s.color < m_colors.size() ? m_colors.at(s.color) : Color();
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    if (s.linkField >= 0)
        f.link = m_fields[size_t(s.linkField)].link;
    return f;
}

} // namespace

ReadResult read(QStringView rtf)
{
    ReadResult result;
    qsizetype start = 0;
    // Leading whitespace and byte order marks are skipped before the header check.
    while (start < rtf.size() && (isSpace(rtf[start].unicode()) || rtf[start] == QChar(0xFEFF)))
        ++start;
    if (start == rtf.size()) {
        result.error = QStringLiteral("The RTF text is empty");
        return result;
    }
    if (!rtf.sliced(start).startsWith(QLatin1String("{\\rtf"))) {
        result.error = QStringLiteral("Not an RTF document");
        return result;
    }
    // Parsing starts at the opening brace found above.
    result.document = Reader(rtf).read(start);
    result.ok = true;
    return result;
}

} // namespace rtf
