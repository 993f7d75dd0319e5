/*
 * Turns the title page, the adventure sheet and each paragraph into a Model: blocks that are each
 * one HTML element (tag, attributes, and either plain text or formatted runs), cut into pieces of
 * bounded length, each with a cost in characters. Words too long to lay out cheaply get zero-width
 * break points first. A Model renders a piece as HTML or as a blank stub of the same format.
 * DocumentWriter writes the same pieces straight into a QTextDocument through one cursor, using
 * formats it reads from a sample document filled by setHtml and caches by opening tag. Calls go
 * begin(), then any piece(), stub() or numberStub(), then end().
 */
#include "pdf/pdfpieces.h"

#include "core/export/publishcommon.h"
#include "core/model/paragrafo.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace pdfpieces {

namespace {

// Put in by broken() and counted as a word boundary by inLongWords() and breakLongWords(), so a
// word already broken is not measured again as long.
constexpr char16_t kBreak = 0x200B; // zero-width space

/**
 * `text` as one block can hold: a paragraph separator would begin a new block, so it becomes a
 * line break, and the two noncharacters Qt marks frames with are left out. So are what the HTML
 * leaves out (halves of pairs, U+FFFE and U+FFFF), so that no piece is made of them alone.
 */
QString oneBlock(QString text)
{
    // C0 controls other than tab and newline; newline is kept, and text() folds it later.
    const auto control = [](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n');
    };
    // Any surrogate half, and U+FFFE and U+FFFF. The loop below keeps a high half only together
    // with the low half after it.
    const auto odd = [](QChar c) { return c.isSurrogate() || c.unicode() >= 0xFFFE; };
    const auto changes = [&](QChar c) {
        return control(c) || odd(c) || c.unicode() == QChar::ParagraphSeparator ||
               c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
    };
    // Nearly all text needs no change and is returned as it came, with no copy made.
    if (std::none_of(text.cbegin(), text.cend(), changes))
        return text;
    text.replace(QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator));
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    // Control characters print nothing, and a block of nothing but them lays out no line.
    text.removeIf(control);
    // Lone surrogate halves and U+FFFE/U+FFFF are dropped; whole pairs are copied. For example
    // "a", U+D800, "b" becomes "ab".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!odd(c)) {
            out += c;
        }
    }
    return out;
}

/** The text prints something: a block of blanks or control characters lays out as none. */
bool printable(const QString &text)
{
    // trimmed() also takes off the line separators that oneBlock() puts in. So a paragraph
    // separator followed by a space is not printable.
    return !oneBlock(text).trimmed().isEmpty();
}

bool isBlank(QChar c)
{
    // A no-break space is no blank, because HTML never folds it. Callers use this both to end
    // words and to choose where pieces are cut.
    return c.isSpace() && c != QChar::Nbsp;
}

/** A character a break never goes in front of: a combining mark, the second half of a pair, or
 * anything after a joiner. */
bool clings(QStringView text, qsizetype i)
{
    // A zero-width joiner itself also clings, so a break never comes between it and the character
    // before or after it.
    const QChar c = text.at(i);
    if (c.isLowSurrogate() || c.unicode() == 0x200D ||
        (i > 0 && text.at(i - 1).unicode() == 0x200D))
        return true;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

/** For each character of `text`, whether it stands in a word longer than `longest`. */
QList<bool> inLongWords(QStringView text, qsizetype longest, bool *any)
{
    // A word is a run of characters between blanks or zero-width spaces. The loop goes on to i ==
    // size so that the last word is closed too. For example, with longest 3, "ab abcd" marks only
    // indices 3 to 6.
    QList<bool> out(text.size(), false);
    *any = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBlank(text.at(i)) && text.at(i).unicode() != kBreak)
            continue;
        if (i - start > longest) {
            std::fill(out.begin() + start, out.begin() + i, true);
            *any = true;
        }
        start = i + 1;
    }
    return out;
}

// `offset` is where `text` starts in `longWord`, so each run can be broken against flags counted
// over the whole line. A break goes only between two letters of the same long word: "abcd" becomes
// a, ZWSP, b, ZWSP, c, ZWSP, d. At most one break goes in per character, hence the doubled room.
QString broken(QStringView text, const QList<bool> &longWord, qsizetype offset)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype at = offset + i;
        if (longWord.at(at) && at > 0 && longWord.at(at - 1) && !clings(text, i))
            out += QChar(kBreak);
        out += text.at(i);
    }
    return out;
}

// Empty when the piece is a whole block, so the block keeps its style-sheet margins. Only the
// sides where the block goes on in another piece lose their margin.
QString styleAttribute(bool continues, bool goesOn)
{
    if (!continues && !goesOn)
        return QString();
    QString style;
    if (continues)
        style += QLatin1String("margin-top:0px;");
    if (goesOn)
        style += QLatin1String("margin-bottom:0px;");
    return QLatin1String(" style=\"") + style + QLatin1Char('"');
}

/** The runs of `runs` between two characters of their joined text. */
QList<rtf::Run> slice(const QList<rtf::Run> &runs, qsizetype from, qsizetype to)
{
    // `at` is where each run starts in the joined text. Each run is clipped to [from, to), and the
    // loop stops once it has passed `to`.
    QList<rtf::Run> out;
    qsizetype at = 0;
    for (const rtf::Run &run : runs) {
        const qsizetype end = at + run.text.size();
        const qsizetype a = std::max(from, at);
        const qsizetype b = std::min(to, end);
        if (a < b)
            out.append(rtf::Run{run.text.mid(a - at, b - a), run.format});
        at = end;
        if (at >= to)
            break;
    }
    return out;
}

/** Cuts `block` into pieces and appends them to `model`. */
void addPieces(Model &model, const Limits &limits)
{
    // Works on the block just appended, whose index the pieces record.
    const int index = int(model.blocks.size() - 1);
    Block &block = model.blocks.last();
    if (block.body) {
        qsizetype length = 0;
        qsizetype breaks = 0;
        for (const rtf::Run &run : std::as_const(block.runs)) {
            length += run.text.size();
            breaks += run.text.count(QChar(QChar::LineSeparator));
        }
        // The fast path gives the same cost as the loop below. A piece with b line separators has
        // b+1 lines, which cost (b+1)+1 line's worth. For example, 100 characters with 1 break and
        // lineChars 10 cost 130.
        if (length <= limits.longestPiece) { // as nearly always: one piece, no need to join
            block.length = length;
            model.pieces.append(Piece{index, 0, length, length + (breaks + 2) * limits.lineChars});
            return;
        }
    }
    QString joined;
    if (block.body) {
        for (const rtf::Run &run : std::as_const(block.runs))
            joined += run.text;
    }
    // A reference either to the runs joined here or to the block's own text. Piece bounds are
    // offsets into it, as slice() and html() expect.
    const QString &text = block.body ? joined : block.text;
    block.length = text.size();
    qsizetype from = 0;
    // Only a text longer than longestPiece is cut; any other text is one piece ending at its
    // length.
    const QList<qsizetype> ends =
        text.size() > limits.longestPiece ? cuts(text, limits.longestPiece) : QList{text.size()};
    for (qsizetype to : ends) {
        // Counts the line separators (U+2028) inside this piece only, so each piece carries the
        // cost of its own lines.
        const qsizetype lines = QStringView(text).sliced(from, to - from).count(QChar(0x2028)) + 1;
        model.pieces.append(Piece{index, from, to, (to - from) + (lines + 1) * limits.lineChars});
        from = to;
    }
}

// For numbers, titles, title-page and sheet lines: the text is cleaned, its long words are broken,
// and then it is cut into pieces.
void addBlock(Model &model, const QString &tag, const QString &attributes, const QString &text,
              const Limits &limits)
{
    Block block;
    block.tag = tag;
    block.attributes = attributes;
    block.text = breakLongWords(oneBlock(text), limits.longestWord);
    model.blocks.append(block);
    addPieces(model, limits);
}

} // namespace

// Returns `text` itself when no word is longer than `longest`.
QString breakLongWords(const QString &text, qsizetype longest)
{
    bool any = false;
    const QList<bool> longWord = inLongWords(text, longest, &any);
    return any ? broken(text, longWord, 0) : text;
}

// A cheap first pass that allocates nothing. The word length carries over from run to run, so a
// word that spans several formats is counted whole; a link run sets it back to 0. The pass stops
// at the first long word it finds.
void breakLongWords(QList<rtf::Run> &runs, qsizetype longest)
{
    // Links are words of their own: the blanks around them part them from the text.
    qsizetype word = 0;
    const bool any = std::any_of(runs.cbegin(), runs.cend(), [&](const rtf::Run &run) {
        if (!run.format.link.isEmpty()) {
            word = 0;
            return false;
        }
        return std::any_of(run.text.cbegin(), run.text.cend(), [&](QChar c) {
            word = isBlank(c) || c.unicode() == kBreak ? 0 : word + 1;
            return word > longest;
        });
    });
    if (!any) // as nearly always: no need to look closer
        return;
    // Link text is turned into spaces of the same length. This keeps positions lined up with the
    // runs while links part the words around them.
    QString joined;
    for (const rtf::Run &run : std::as_const(runs))
        joined += run.format.link.isEmpty() ? run.text : QString(run.text.size(), QLatin1Char(' '));
    bool found = false;
    const QList<bool> longWord = inLongWords(joined, longest, &found);
    qsizetype at = 0;
    // Each run is broken against the flags starting at its own offset; link runs are left as they
    // are.
    for (rtf::Run &run : runs) {
        const qsizetype size = run.text.size();
        if (run.format.link.isEmpty())
            run.text = broken(run.text, longWord, at);
        at += size;
    }
}

QList<qsizetype> cuts(QStringView text, qsizetype longest)
{
    // At least 2, so that `half` stays below `limit` and every cut moves `from` forward.
    longest = std::max<qsizetype>(longest, 2);
    QList<qsizetype> out;
    qsizetype from = 0;
    while (text.size() - from > longest) {
        const qsizetype limit = from + longest;
        const qsizetype half = from + longest / 2;
        qsizetype cut = -1;
        qsizetype blank = -1;
        // Searches back from `limit` to just above `half` for a non-blank that follows a blank. It
        // prefers one after ". ", "! " or "? ", and otherwise takes the one nearest the limit. For
        // example, with longest 10, "Go. Then we ride far" gives ends 9, 17 and 20; the ". " lies
        // at the halfway point and is not reached.
        for (qsizetype i = limit; i > half; --i) {
            // A piece ends after a blank: the next one starts on a word.
            if (!isBlank(text.at(i - 1)) || isBlank(text.at(i)))
                continue;
            if (blank < 0)
                blank = i;
            const QChar before = i >= 2 ? text.at(i - 2) : QChar();
            if (before == QLatin1Char('.') || before == QLatin1Char('!') ||
                before == QLatin1Char('?')) {
                cut = i;
                break;
            }
        }
        if (cut < 0)
            cut = blank;
        // No blank in the second half: the cut falls at the limit, moved back over marks, pair
        // halves and joined characters. It never moves to `from` itself.
        if (cut < 0) {
            cut = limit;
            while (cut > from + 1 && clings(text, cut))
                --cut;
        }
        out.append(cut);
        from = cut;
    }
    out.append(text.size());
    // A piece of nothing but blanks would print nothing, not even a line: it joins the piece
    // before it, or the first the piece after it.
    QList<qsizetype> kept;
    qsizetype start = 0;
    for (qsizetype end : std::as_const(out)) {
        const bool nothing = std::all_of(text.begin() + start, text.begin() + end, isBlank);
        // When a leading piece is all blanks, `start` does not move, so the next kept piece starts
        // at 0 and takes those blanks in. The last end is kept even when the whole text is blank.
        if (nothing && !kept.isEmpty()) {
            kept.last() = end;
            start = end;
        } else if (!nothing || end == text.size()) {
            kept.append(end);
            start = end;
        }
    }
    return kept;
}

QString Model::openTag(int index) const
{
    const Piece &piece = pieces.at(index);
    const Block &block = blocks.at(piece.block);
    return QLatin1Char('<') + block.tag + block.attributes +
           styleAttribute(piece.from > 0, piece.to < block.length) + QLatin1Char('>');
}

// Body pieces go through publish::runsHtml on the runs they cover, and other pieces are escaped
// plain text. Each element ends with a newline.
QString Model::html(int index, const LinkSymbols &symbols,
                    const std::function<QString(qint32)> &href) const
{
    const Piece &piece = pieces.at(index);
    const Block &block = blocks.at(piece.block);
    const QString open = openTag(index);
    const QString content =
        block.body
            ? publish::runsHtml(slice(block.runs, piece.from, piece.to), symbols, href,
                                publish::LinkElement::TitledSpan)
            : publish::escape(QStringView(block.text).sliced(piece.from, piece.to - piece.from));
    return open + content + QLatin1String("</") + block.tag + QLatin1String(">\n");
}

// Keeps the piece's top margin as openTag() gives it but always keeps its bottom margin. The blank
// it holds stands where the piece's first line would.
QString Model::stub(int index) const
{
    const Piece &piece = pieces.at(index);
    const Block &block = blocks.at(piece.block);
    return QLatin1Char('<') + block.tag + block.attributes + styleAttribute(piece.from > 0, false) +
           QLatin1String(">&nbsp;</") + block.tag + QLatin1String(">\n");
}

QString styleSheet()
{
    return QStringLiteral(
        "h1.book { font-size: x-large; text-align: center; margin-top: 120px; }\n"
        "p.author { text-align: center; font-size: large; margin-top: 24px; }\n"
        "p.version { text-align: center; }\n"
        "h2 { font-size: large; text-align: center; margin-top: 18px; margin-bottom: 6px; }\n"
        "p.title { text-align: center; font-style: italic; }\n"
        "p { margin-top: 3px; margin-bottom: 3px; }\n"
        "p.center { text-align: center; }\n"
        "p.right { text-align: right; }\n"
        "p.justify { text-align: justify; }\n"
        "span.choice { color: #000000; font-weight: bold; }\n"
        "p.sheet { font-weight: bold; margin-top: 12px; }\n");
}

// A heading that holds only a no-break space, so it takes the height and margins of a number
// heading.
QString numberStub()
{
    return QStringLiteral("<h2>&nbsp;</h2>\n");
}

namespace {

QString closeTag(const QString &tag)
{
    return QLatin1String("</") + tag + QLatin1Char('>');
}

/** What a link run is: a jump to a paragraph (`to` its address), the number of one that is not
 * there, or no jump at all; as publish::runsHtml tells them apart. */
enum class LinkKind { None, Jump, Missing };

// Only links of the form "#p" followed by a number are jumps. For example, "#p12" is Missing when
// href(12) is empty, and "#pX" is None.
LinkKind linkKind(const rtf::Run &run, const std::function<QString(qint32)> &href, QString *to)
{
    const QString &link = run.format.link;
    if (!link.startsWith(QLatin1String("#p")))
        return LinkKind::None;
    bool isTarget = false;
    const qint32 target = QStringView(link).sliced(2).toInt(&isTarget);
    if (!isTarget)
        return LinkKind::None;
    *to = href(target);
    return to->isEmpty() ? LinkKind::Missing : LinkKind::Jump;
}

// Put into each sample's HTML so that sampleFormat() can find the fragment whose format is wanted.
constexpr QChar kPlaceholder = QLatin1Char('x');

} // namespace

DocumentWriter::DocumentWriter(std::function<void(QTextDocument &)> prepare)
    : m_prepare(std::move(prepare))
{}

DocumentWriter::~DocumentWriter() = default;

// `doc` must be empty: m_first makes the first block use the block the document already holds
// instead of inserting one.
void DocumentWriter::begin(QTextDocument &doc)
{
    m_cursor = QTextCursor(&doc);
    m_cursor.beginEditBlock();
    m_first = true;
}

void DocumentWriter::end()
{
    m_cursor.endEditBlock();
    m_cursor = QTextCursor();
}

// The sample document is made and prepared the first time it is needed, then refilled on each
// call. The format comes from the first fragment of its first block that holds the placeholder, or
// else from the first block's character format.
QTextCharFormat DocumentWriter::sampleFormat(const QString &open, const QString &close,
                                             const QString &inner)
{
    if (!m_sample) {
        m_sample = std::make_unique<QTextDocument>();
        m_prepare(*m_sample);
    }
    m_sample->setHtml(QLatin1String("<html><body>") + open + inner + close +
                      QLatin1String("</body></html>"));
    for (auto it = m_sample->begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().text().contains(kPlaceholder))
            return it.fragment().charFormat();
    }
    return m_sample->begin().charFormat();
}

// Cached by opening tag alone. m_sample is set by sampleFormat() just before its first block is
// read here.
const DocumentWriter::Style &DocumentWriter::style(const QString &open, const QString &close)
{
    auto it = m_styles.find(open);
    if (it == m_styles.end()) {
        Style s;
        s.text = sampleFormat(open, close, QString(kPlaceholder));
        const QTextBlock block = m_sample->begin();
        s.block = block.blockFormat();
        s.blockChar = block.charFormat();
        it = m_styles.insert(open, s);
    }
    return *it;
}

const QTextCharFormat &DocumentWriter::runFormat(const QString &open, const QString &close,
                                                 const rtf::CharFormat &format,
                                                 const LinkSymbols &symbols)
{
    // The formats publish::runsHtml writes for a run that is no jump.
    QString key = open;
    // The key is the tag followed by the flags and, for a set colour, its packed RGB value. For
    // example, bold pure red adds "b--16711680".
    key += QLatin1Char(format.bold ? 'b' : '-');
    key += QLatin1Char(format.italic ? 'i' : '-');
    key += QLatin1Char(format.underline ? 'u' : '-');
    if (!format.color.automatic)
        key += QString::number((format.color.r << 16) | (format.color.g << 8) | format.color.b);
    auto it = m_formats.find(key);
    if (it == m_formats.end()) {
        // The link is cleared so that runsHtml writes the run's plain formatting; jumps get their
        // format from linkFormat().
        rtf::CharFormat plain = format;
        plain.link.clear();
        const QString inner = publish::runsHtml(
            {rtf::Run{QString(kPlaceholder), plain}}, symbols, [](qint32) { return QString(); },
            publish::LinkElement::TitledSpan);
        it = m_formats.insert(key, sampleFormat(open, close, inner));
    }
    return *it;
}

const QTextCharFormat &DocumentWriter::linkFormat(const QString &open, const QString &close,
                                                  const LinkSymbols &symbols)
{
    // A jump's format, but for where it leads: that is its title, given to each.
    const QString key = open + QLatin1String("#");
    auto it = m_formats.find(key);
    if (it == m_formats.end()) {
        rtf::CharFormat link;
        link.link = QStringLiteral("#p1");
        const QString inner = publish::runsHtml(
            {rtf::Run{QString(kPlaceholder), link}}, symbols,
            [](qint32) { return QStringLiteral("#"); }, publish::LinkElement::TitledSpan);
        it = m_formats.insert(key, sampleFormat(open, close, inner));
    }
    return *it;
}

// Sets m_fold so that blanks at the start of the block fold away, as they do in HTML.
void DocumentWriter::startBlock(const Style &style)
{
    if (m_first) {
        m_cursor.setBlockFormat(style.block);
        m_cursor.setBlockCharFormat(style.blockChar);
        m_first = false;
    } else {
        m_cursor.insertBlock(style.block, style.blockChar);
    }
    m_fold = true;
}

void DocumentWriter::text(QStringView text, const QTextCharFormat &format, bool lineBreaks)
{
    // Never longer than `text`; written straight into the buffer, whose room stays.
    const qsizetype n = text.size();
    // Every character gives at most one character out, so `size` never passes `n` and writing
    // through data() stays in bounds.
    m_buffer.resize(n);
    char16_t *out = reinterpret_cast<char16_t *>(m_buffer.data());
    const char16_t *in = text.utf16();
    qsizetype size = 0;
    // Carried over between calls, so a blank ending one run folds a blank that starts the next.
    bool fold = m_fold;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u > 0x20 && u < 0x7f) { // most of any text
            out[size++] = u;
            fold = false;
            continue;
        }
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
                out[size++] = u;
                out[size++] = in[++i];
                fold = false;
            }
            continue; // half a pair names no character
        }
        // What escaping leaves out of the HTML.
        if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r'))
            continue;
        // Only body runs keep line separators as breaks. In a number or title, a separator is
        // whitespace like any other and folds into a single space.
        if (lineBreaks && u == QChar::LineSeparator) { // a <br/>
            out[size++] = u;
            fold = true;
            continue;
        }
        // Tab, newline, CR and other blanks fold into one space. A blank at the start of a block,
        // or after another blank or a break, is dropped. For example, "a  \tb" becomes "a b".
        if (QChar::isSpace(u) && u != QChar::Nbsp && u != QChar::ParagraphSeparator) {
            if (!fold)
                out[size++] = u' ';
            fold = true;
            continue;
        }
        out[size++] = u;
        fold = false;
    }
    m_fold = fold;
    m_buffer.resize(size);
    // Nothing is inserted when everything folded away, so no empty fragment is made.
    if (size > 0)
        m_cursor.insertText(m_buffer, format);
}

void DocumentWriter::piece(const Model &model, int index, const LinkSymbols &symbols,
                           const std::function<QString(qint32)> &href)
{
    const Piece &piece = model.pieces.at(index);
    const Block &block = model.blocks.at(piece.block);
    const QString open = model.openTag(index);
    const QString close = closeTag(block.tag);
    const Style &s = style(open, close);
    startBlock(s);
    if (!block.body) {
        text(QStringView(block.text).sliced(piece.from, piece.to - piece.from), s.text, false);
        return;
    }
    // The runs between the piece's ends, as slice() gives them to html().
    qsizetype at = 0;
    for (const rtf::Run &run : block.runs) {
        const qsizetype end = at + run.text.size();
        const qsizetype a = std::max(piece.from, at);
        const qsizetype b = std::min(piece.to, end);
        if (a < b) {
            const QStringView part = QStringView(run.text).sliced(a - at, b - a);
            QString to;
            switch (linkKind(run, href, &to)) {
            case LinkKind::None:
                text(part, runFormat(open, close, run.format, symbols), true);
                break;
            // The clipped text gets symbols.in and symbols.out around it and the element's own
            // format, and its line separators become spaces.
            case LinkKind::Missing: // as written, unformatted
                text(QString(symbols.in) + part.toString() + symbols.out, s.text, false);
                break;
            case LinkKind::Jump: {
                QTextCharFormat format = linkFormat(open, close, symbols);
                format.setToolTip(to);
                text(part, format, true);
                break;
            }
            }
        }
        at = end;
        if (at >= piece.to)
            break;
    }
}

void DocumentWriter::stub(const Model &model, int index)
{
    const Piece &piece = model.pieces.at(index);
    const Block &block = model.blocks.at(piece.block);
    // The same opening tag as Model::stub(), so the style cached for it matches what setHtml()
    // would read from the stub.
    const QString open = QLatin1Char('<') + block.tag + block.attributes +
                         styleAttribute(piece.from > 0, false) + QLatin1Char('>');
    const Style &s = style(open, closeTag(block.tag));
    startBlock(s);
    text(QString(QChar::Nbsp), s.text, false);
}

void DocumentWriter::numberStub()
{
    const Style &s = style(QStringLiteral("<h2>"), QStringLiteral("</h2>"));
    startBlock(s);
    text(QString(QChar::Nbsp), s.text, false);
}

// An unprintable title becomes a no-break space so the heading still lays out a line. An author or
// version with nothing to print is left out. With keep 0 nothing is held to the next line, and
// head 1 keeps the first piece on its own.
Model titlePage(const ExportBook &book, const Limits &limits)
{
    // As publish::titlePageHtml writes it.
    Model model;
    const QString title = publish::displayTitle(book);
    addBlock(model, QStringLiteral("h1"), QStringLiteral(" class=\"book\""),
             printable(title) ? title : QString(QChar::Nbsp), limits);
    if (printable(book.autore))
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"author\""), book.autore,
                 limits);
    if (printable(book.versione))
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"version\""), book.versione,
                 limits);
    model.keep = 0;
    model.head = 1;
    return model;
}

Model sheetPage(const gameprint::Sheet &sheet, const gameprint::Words &words, const Limits &limits)
{
    Model model;
    addBlock(model, QStringLiteral("h2"), QString(), words.sheet, limits);
    // A part with no entries leaves out its heading too.
    const auto part = [&](const QString &heading, const QList<gameprint::SheetEntry> &entries,
                          bool scores) {
        if (entries.isEmpty())
            return;
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"sheet\""), heading, limits);
        for (const gameprint::SheetEntry &entry : entries)
            addBlock(model, QStringLiteral("p"), QString(),
                     scores ? gameprint::scoreLine(entry)
                            : gameprint::box(entry.held) + QLatin1Char(' ') + entry.name,
                     limits);
    };
    part(words.scores, sheet.scores, true);
    part(words.items, sheet.items, false);
    part(words.codewords, sheet.codewords, false);
    // keep 1 holds the sheet heading to the line after it. head is 2, or 1 when the heading is the
    // only piece.
    model.keep = 1;
    model.head = int(std::min<qsizetype>(2, model.pieces.size()));
    return model;
}

Model paragraph(const TParagrafo &p, const LinkSymbols &symbols, const Limits &limits,
                const gameprint::Printing &printing)
{
    Model model;
    addBlock(model, QStringLiteral("h2"), QString(), QString::number(p.numero), limits);
    // Counts every piece of the number, then one more for the title's first piece only. For
    // example, a number, a title and three body lines give keep 2 and head 3.
    model.keep = int(model.pieces.size());
    if (printable(p.titolo)) {
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"title\""), p.titolo, limits);
        ++model.keep;
    }
    // As publish::bodyHtml writes it, a line at a time.
    rtf::Document doc = publish::bodyDocument(p, symbols, printing);
    for (rtf::Paragraph &para : doc.paragraphs) {
        // Each run is cleaned on its own, and a line is skipped when no run holds a non-space
        // character, since it would lay out nothing.
        for (rtf::Run &run : para.runs)
            run.text = oneBlock(std::move(run.text));
        const bool printable = std::any_of(para.runs.cbegin(), para.runs.cend(), [](const auto &r) {
            return std::any_of(r.text.cbegin(), r.text.cend(),
                               [](QChar c) { return !c.isSpace(); });
        });
        if (!printable)
            continue;
        Block block;
        block.tag = QStringLiteral("p");
        block.attributes = publish::alignAttribute(para.align);
        block.runs = std::move(para.runs);
        block.body = true;
        breakLongWords(block.runs, limits.longestWord);
        model.blocks.append(std::move(block));
        addPieces(model, limits);
    }
    model.head = int(std::min<qsizetype>(model.keep + 1, model.pieces.size()));
    return model;
}

} // namespace pdfpieces
