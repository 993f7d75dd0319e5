/*
 * Finds text across a book's titles and plain texts and works the chosen matches back into both
 * the plain and the formatted text. Finder compiles the options once and filters raw matches by
 * line ends, whole words and link notation; findAll turns its hits into Match records with
 * excerpts. rewrite groups the chosen matches by paragraph, keeps those that still read as found,
 * splices the plain text, and rebuilds the formatted document through splicedDocument. When the
 * formatted text reads differently, it pairs its matches by order. applyEdits alone writes into
 * the book, then reads links again.
 */
#include "core/replace/replace.h"

#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/model/links.h"
#include "core/model/textsearch.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"
#include "core/text/numbers.h"

#include <QHash>
#include <QRegularExpression>

#include <QSet>

#include <algorithm>
#include <optional>

namespace replace {
namespace {

// The expressions read CR LF line ends as one: `^`, `$` and `.` stop at a line's end, never
// between its CR and its LF.
const QString kLineEnds = QStringLiteral("(*ANYCRLF)");
constexpr qsizetype kContextSide = 30;

QRegularExpression expression(const Options &options)
{
    QRegularExpression::PatternOptions flags =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (options.ignoreCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    // The prefix moves every offset in the pattern, which is why problem subtracts its length from
    // an error offset.
    return QRegularExpression(kLineEnds + options.find, flags);
}

/** A piece of the replacement: plain text, or a group of the match (`\0` to `\9`). */
struct Piece
{
    QString text;
    int group = -1;
};

// A backslash means something only with regex: followed by a digit it is a group, doubled it is
// one backslash, anything else (or a trailing one) stays as typed. Example: "a\1\\b" gives "a",
// group 1, "\b".
QList<Piece> pieces(const QString &with, bool regex)
{
    QList<Piece> out;
    QString text;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with.at(i);
        if (regex && c == QLatin1Char('\\') && i + 1 < with.size()) {
            const QChar next = with.at(i + 1);
            if (next >= QLatin1Char('0') && next <= QLatin1Char('9')) {
                if (!text.isEmpty())
                    out.append(Piece{text, -1});
                text.clear();
                out.append(Piece{QString(), next.digitValue()});
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                text += next;
                ++i;
                continue;
            }
        }
        text += c;
    }
    if (!text.isEmpty())
        out.append(Piece{text, -1});
    return out;
}

/**
 * What may stand in a text: line ends as CR LF (in a title, a blank: a title is one line), no
 * other control character but the tab, which the formatted text could not keep.
 */
QString storable(const QString &text, bool title)
{
    // Example: a lone "\n" or U+2029 becomes "\r\n" in a text, and "a\r\nb" in a title becomes "a
    // b"; other control characters below 0x20 are dropped.
    QString out;
    out.reserve(text.size());
    const QString lineEnd = title ? QStringLiteral(" ") : QStringLiteral("\r\n");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028) ||
            c == QChar(0x2029)) {
            // A CR LF pair is one line end, so it yields one lineEnd and not two.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += lineEnd;
        } else if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) {
            out += c;
        }
    }
    return out;
}

/** A letter, digit, mark or underscore: what a whole word may not touch. */
bool wordCharacter(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool wordBefore(QStringView text, qsizetype at)
{
    if (at <= 0)
        return false;
    // The whole code point is checked, so a letter written as a surrogate pair counts as a word
    // character.
    char32_t c = text[at - 1].unicode();
    if (QChar::isLowSurrogate(c) && at >= 2 && text[at - 2].isHighSurrogate())
        c = QChar::surrogateToUcs4(text[at - 2], text[at - 1]);
    return wordCharacter(c);
}

bool wordAfter(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return false;
    char32_t c = text[at].unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return wordCharacter(c);
}

/** Between the CR and the LF of a line end: no match may start or end there. */
bool insideLineEnd(QStringView text, qsizetype at)
{
    // In "a\r\nb", position 2 is inside: a plain search for "\n" there would split the pair.
    return at > 0 && at < text.size() && text[at - 1] == QLatin1Char('\r') &&
           text[at] == QLatin1Char('\n');
}

/** One match in one text. */
struct Hit
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString replacement;
};

/** The options made ready once: the expression compiled, the replacement read. */
class Finder
{
public:
    Finder(const Options &options, const LinkSymbols &symbols)
        : m_options(options), m_symbols(symbols), m_pieces(pieces(options.with, options.regex))
    {
        // Only a regex search uses the compiled expression; a plain search goes through
        // FindAllText.
        if (options.regex)
            m_expression = expression(options);
        // problem only objects to regex options, so a plain search is usable whenever find is not
        // empty.
        m_usable = !options.find.isEmpty() && problem(options).isEmpty();
    }

    bool usable() const { return m_usable; }

    QList<Hit> find(const QString &text, bool title) const
    {
        QList<Hit> hits;
        if (!m_usable || text.isEmpty())
            return hits;
        if (m_options.regex) {
            for (auto it = m_expression.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                QString replacement;
                for (const Piece &piece : m_pieces)
                    replacement += piece.group < 0 ? piece.text : m.captured(piece.group);
                hits.append(Hit{m.capturedStart(), m.capturedLength(), replacement});
            }
        } else {
            const QList<TextMatch> found = FindAllText(text, m_options.find, m_options.ignoreCase);
            hits.reserve(found.size());
            for (const TextMatch &t : found)
                hits.append(Hit{t.start, t.length, m_options.with});
        }
        if (hits.isEmpty())
            return hits;
        QList<LinkSpan> spans;
        // Link spans are gathered only for texts without the links option; a title's link notation
        // is never protected.
        if (!title && !m_options.links) {
            ScanLinks(text, m_symbols.in, m_symbols.out, [&spans](const LinkToken &token) {
                if (token.kind == LinkToken::Kind::Link)
                    spans.append(LinkSpan{token.pos, token.end - 1, token.value});
                return true;
            });
        }
        QList<Hit> kept;
        kept.reserve(hits.size());
        qsizetype span = 0;
        for (Hit &hit : hits) {
            const qsizetype end = hit.start + hit.length;
            if (insideLineEnd(text, hit.start) || insideLineEnd(text, end))
                continue;
            if (m_options.words && (wordBefore(text, hit.start) || wordAfter(text, end)))
                continue;
            // Spans closing before the hit are passed for good; the walk moves forward only, so it
            // relies on hits and spans both coming in text order.
            while (span < spans.size() && spans.at(span).close < hit.start)
                ++span;
            if (span < spans.size()) {
                const LinkSpan &s = spans.at(span);
                // A link's characters run from its opening symbol to its closing one.
                const bool touches = hit.length > 0 ? hit.start <= s.close && end > s.open
                                                    : hit.start > s.open && hit.start <= s.close;
                if (touches)
                    continue;
            }
            // Only kept hits have their replacement cleaned, with title rules for titles.
            hit.replacement = storable(hit.replacement, title);
            kept.append(std::move(hit));
        }
        return kept;
    }

private:
    Options m_options;
    LinkSymbols m_symbols;
    QList<Piece> m_pieces;
    QRegularExpression m_expression;
    bool m_usable = false;
};

/** Line breaks and tabs of an excerpt shown on one line. */
QString oneLine(QStringView text)
{
    QString out = text.toString();
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

/** The match's line, cut to about kContextSide characters on each side; before and after. */
void excerpt(const QString &text, const Hit &hit, Match &match)
{
    const qsizetype end = hit.start + hit.length;
    // From -1, lastIndexOf would search the whole text from its end.
    const qsizetype lineStart =
        hit.start == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), hit.start - 1) + 1;
    // The line ends at the first CR from the match's end on, or at the text's end.
    qsizetype lineEnd = text.indexOf(QLatin1Char('\r'), end);
    if (lineEnd < 0)
        lineEnd = text.size();
    qsizetype from = std::max(lineStart, hit.start - kContextSide);
    if (from > lineStart) {
        // Start at a word when one begins near the cut.
        const qsizetype blank = text.indexOf(QLatin1Char(' '), from);
        if (blank >= 0 && blank < hit.start && blank - from < 10)
            from = blank + 1;
    }
    qsizetype to = std::min(lineEnd, end + kContextSide);
    if (to < lineEnd) {
        // Searching back from `to`, a blank at or after the match's end and less than 10 before
        // the cut ends the excerpt there.
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), to);
        if (blank >= end && to - blank < 10)
            to = blank;
    }
    // "..." marks each side that was cut short of its line.
    const QString head = (from > lineStart ? QStringLiteral("...") : QString()) +
                         oneLine(QStringView(text).mid(from, hit.start - from));
    const QString tail = oneLine(QStringView(text).mid(end, to - end)) +
                         (to < lineEnd ? QStringLiteral("...") : QString());
    match.context = head + oneLine(QStringView(text).mid(hit.start, hit.length)) + tail;
    // The same head and tail surround the replacement, so both excerpts differ only in the middle.
    match.contextAfter = head + oneLine(hit.replacement) + tail;
}

/** The hits of one text in order, none overlapping another: those that still read as found. */
QList<Hit> placed(const QString &text, const QList<const Match *> &matches, QList<qint32> *skipped,
                  qint32 numero)
{
    // The stable sort keeps the chosen order among matches at the same start, so "first" is the
    // one chosen first.
    QList<const Match *> sorted = matches;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Match *a, const Match *b) { return a->start < b->start; });
    QList<Hit> hits;
    qsizetype reached = 0;
    for (const Match *m : std::as_const(sorted)) {
        // Bounds and text are checked: a match whose paragraph was edited since it was found no
        // longer reads and is dropped.
        const bool reads = m->start >= 0 && m->length >= 0 && m->start + m->length <= text.size() &&
                           QStringView(text).mid(m->start, m->length) == m->found;
        // Two insertions at one place would each take the other's place: the first one counts.
        const bool free =
            hits.isEmpty() || (m->start >= reached && !(m->length == 0 && hits.last().length == 0 &&
                                                        m->start == hits.last().start));
        if (!reads || !free || insideLineEnd(text, m->start) ||
            insideLineEnd(text, m->start + m->length)) {
            // Each paragraph number is reported once however many of its matches fail.
            if (skipped && !skipped->contains(numero))
                skipped->append(numero);
            continue;
        }
        hits.append(Hit{m->start, m->length, m->replacement});
        reached = m->start + m->length;
    }
    return hits;
}

/** `text` with the hits (in order, apart) replaced. */
QString spliced(const QString &text, const QList<Hit> &hits)
{
    // Needs hits sorted and apart, as placed gives them. Example: "abcdef" with (1, 2, "X") and
    // (4, 0, "Y") gives "aXdYef".
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const Hit &hit : hits) {
        out += QStringView(text).mid(at, hit.start - at);
        out += hit.replacement;
        at = hit.start + hit.length;
    }
    out += QStringView(text).mid(at);
    return out;
}

/**
 * The document with the hits replaced; the hits' positions count in its plain text (paragraphs
 * and line breaks as CR LF). A replacement takes the format of the first character it replaces
 * (an insertion, of the character before), and its line ends start new paragraphs; a match over
 * a paragraph's end joins the two.
 */
rtf::Document splicedDocument(const rtf::Document &doc, const QList<Hit> &hits)
{
    // Every plain-text position has a kind; a CR LF pair is a ParagraphEnd or LineBreak followed
    // by a SecondHalf, which the walk below skips.
    enum Kind : quint8 { Character, ParagraphEnd, LineBreak, SecondHalf };
    QString flat;
    QList<int> formatAt;
    QList<quint8> kindAt;
    QList<rtf::CharFormat> formats;
    // Where each source paragraph's characters (and its end) stand in the plain text.
    QList<QList<qsizetype>> charPos;
    QList<int> paragraphAt; // the source paragraph a ParagraphEnd leads into
    for (qsizetype pi = 0; pi < doc.paragraphs.size(); ++pi) {
        const rtf::Paragraph &para = doc.paragraphs.at(pi);
        QList<qsizetype> positions;
        // A paragraph end takes the format of the last character before it, or -1 when none came
        // yet, filled in below.
        if (pi > 0) {
            const int format = formatAt.isEmpty() ? -1 : formatAt.last();
            flat += QStringLiteral("\r\n");
            formatAt << format << format;
            kindAt << ParagraphEnd << SecondHalf;
            paragraphAt << int(pi) << int(pi);
        }
        for (const rtf::Run &run : para.runs) {
            // formats merges only equal neighbours; formatAt holds indexes into it.
            if (formats.isEmpty() || formats.last() != run.format)
                formats.append(run.format);
            const int format = int(formats.size() - 1);
            for (const QChar c : run.text) {
                // positions maps each source character to its plain-text index; a U+2028 is one
                // source character but two plain ones, so later offsets shift.
                positions.append(flat.size());
                if (c == QChar(0x2028)) {
                    flat += QStringLiteral("\r\n");
                    formatAt << format << format;
                    kindAt << LineBreak << SecondHalf;
                    paragraphAt << -1 << -1;
                } else {
                    flat += c;
                    formatAt << format;
                    kindAt << Character;
                    paragraphAt << -1;
                }
            }
        }
        // The extra entry marks the paragraph's end, where a bookmark reaching the end maps.
        positions.append(flat.size());
        charPos.append(positions);
    }
    // A paragraph end before any character takes the format of the first one after it.
    for (qsizetype i = formatAt.size() - 1, next = -1; i >= 0; --i) {
        if (formatAt.at(i) < 0)
            formatAt[i] = int(next);
        else
            next = formatAt.at(i);
    }
    const auto formatOf = [&](int index) {
        return index >= 0 && index < formats.size() ? formats.at(index) : rtf::CharFormat();
    };

    rtf::Document out;
    rtf::Paragraph current;
    // The first output paragraph keeps the first source paragraph's alignment; a crossed paragraph
    // end takes the alignment of the source paragraph it leads into.
    current.align = doc.paragraphs.isEmpty() ? rtf::Align::Left : doc.paragraphs.first().align;
    int currentLength = 0;
    // Neighbouring text in the same format joins one run.
    const auto append = [&](const QString &text, const rtf::CharFormat &format) {
        if (text.isEmpty())
            return;
        if (!current.runs.isEmpty() && current.runs.last().format == format)
            current.runs.last().text += text;
        else
            current.runs.append(rtf::Run{text, format});
        currentLength += int(text.size());
    };
    const auto endParagraph = [&](rtf::Align next) {
        out.paragraphs.append(current);
        current = rtf::Paragraph();
        current.align = next;
        currentLength = 0;
    };
    struct Location
    {
        int paragraph = 0;
        int offset = 0;
    };
    const qsizetype n = flat.size();
    // Where each plain position lands in the output (paragraph, offset); the extra entry covers
    // the text's end.
    QList<Location> location(n + 1);
    const auto here = [&] { return Location{int(out.paragraphs.size()), currentLength}; };
    qsizetype h = 0;
    for (qsizetype i = 0; i <= n;) {
        if (h < hits.size() && hits.at(h).start == i) {
            const Hit &hit = hits.at(h++);
            // Example: replacing "bc" in "abc" takes the format of "b"; an insertion at 1 takes
            // that of "a"; an insertion at 0 takes that of the first character.
            const int format = hit.length > 0 ? formatAt.value(i, -1)
                               : i > 0        ? formatAt.value(i - 1, -1)
                                              : formatAt.value(i, -1);
            const Location before = here();
            // Every position inside the replaced stretch maps to where the replacement starts,
            // which is how bookmarks inside it move there.
            for (qsizetype k = i; k < i + hit.length; ++k)
                location[k] = before;
            // Each CR LF in the replacement starts a new paragraph with the current alignment. A
            // paragraph end inside the replaced stretch is skipped with it, which joins the two
            // paragraphs.
            const QStringList lines = hit.replacement.split(QStringLiteral("\r\n"));
            for (qsizetype l = 0; l < lines.size(); ++l) {
                if (l > 0)
                    endParagraph(current.align);
                append(lines.at(l), formatOf(format));
            }
            i += hit.length;
            continue;
        }
        location[i] = here();
        if (i == n)
            break;
        switch (kindAt.at(i)) {
        case ParagraphEnd:
            endParagraph(doc.paragraphs.at(paragraphAt.at(i)).align);
            location[i + 1] = here();
            // The SecondHalf gets the same location before the walk steps over it, so a position
            // pointing there still resolves.
            i += 2;
            break;
        case LineBreak:
            // A line break stays one U+2028 in the output, not two characters.
            append(QString(QChar(0x2028)), formatOf(formatAt.at(i)));
            location[i + 1] = here();
            i += 2;
            break;
        default:
            append(QString(flat.at(i)), formatOf(formatAt.at(i)));
            ++i;
            break;
        }
    }
    // The last paragraph is always appended, so the output has one paragraph even for an empty
    // document.
    out.paragraphs.append(current);

    // Bookmarks keep their place; one inside a replaced stretch moves to its start.
    for (qsizetype pi = 0; pi < doc.paragraphs.size(); ++pi) {
        const QList<qsizetype> &positions = charPos.at(pi);
        for (const rtf::Bookmark &b : doc.paragraphs.at(pi).bookmarks) {
            const qsizetype last = positions.size() - 1;
            // Offset and end are clamped to the paragraph's positions before mapping.
            const qsizetype from = positions.at(qBound(qsizetype(0), qsizetype(b.offset), last));
            const qsizetype to =
                positions.at(qBound(qsizetype(0), qsizetype(b.offset) + b.length, last));
            const Location start = location.at(from);
            const Location end = location.at(to);
            rtf::Bookmark moved = b;
            moved.offset = start.offset;
            const int paragraphLength = int(out.paragraphs.at(start.paragraph).text().size());
            // When the end lands in a later output paragraph, the bookmark is cut at the end of
            // the paragraph it starts in.
            moved.length = end.paragraph == start.paragraph
                               ? std::max(0, end.offset - start.offset)
                               : std::max(0, paragraphLength - start.offset);
            out.paragraphs[start.paragraph].bookmarks.append(moved);
        }
    }
    return out;
}

/** The stream as a reload gives it back: the book file joins RTF lines with nothing. */
QString stored(const rtf::Document &doc)
{
    QString written = rtf::write(doc);
    written.remove(QLatin1Char('\r'));
    written.remove(QLatin1Char('\n'));
    return written;
}

} // namespace

QString problem(const Options &options)
{
    if (!options.regex)
        return QString();
    const QRegularExpression rx = expression(options);
    if (!rx.isValid()) {
        // Example: an error at offset 12 of the compiled pattern is 2 into the typed one after the
        // 10-character prefix, shown 1-based as 3.
        const qsizetype at = std::max(qsizetype(0), rx.patternErrorOffset() - kLineEnds.size());
        return TrMsg(QStringLiteral("Espressione regolare non valida:")) + QLatin1Char(' ') +
               rx.errorString() + QStringLiteral(" (") + TrMsg(QStringLiteral("al carattere")) +
               QLatin1Char(' ') + QString::number(at + 1) + QLatin1Char(')');
    }
    const int groups = rx.captureCount();
    for (const Piece &piece : pieces(options.with, true)) {
        // Group 0, the whole match, is always allowed. With "(a)", captureCount is 1, so "\2" is
        // reported.
        if (piece.group > groups) {
            return TrMsg(QStringLiteral("Il testo sostitutivo usa un gruppo che l'espressione "
                                        "non ha:")) +
                   QStringLiteral(" \\") + QString::number(piece.group);
        }
    }
    return QString();
}

QList<Match> findAll(const Book &book, const Options &options, const LinkSymbols &symbols,
                     const std::function<bool()> &cancelled)
{
    QList<Match> matches;
    const Finder finder(options, symbols);
    if (!finder.usable())
        return matches;
    const ListaParagrafi &lista = book.listaParagrafi;
    const auto add = [&](const QString &key, const TParagrafo &p, const QString &text, bool title) {
        for (const Hit &hit : finder.find(text, title)) {
            Match m;
            m.key = key;
            m.numero = p.numero;
            m.inTitle = title;
            m.start = hit.start;
            m.length = hit.length;
            // found keeps the exact text so rewrite can check later that it still reads there.
            m.found = text.mid(hit.start, hit.length);
            m.replacement = hit.replacement;
            excerpt(text, hit, m);
            matches.append(std::move(m));
        }
    };
    for (int i = 0; i < lista.count(); ++i) {
        // cancelled is asked before each paragraph, so a paragraph under way is finished before
        // stopping.
        if (cancelled && cancelled())
            break;
        const TParagrafo &p = *lista.at(i);
        if (options.titles)
            add(lista.keyAt(i), p, p.titolo, true);
        add(lista.keyAt(i), p, p.testo, false);
    }
    return matches;
}

QList<ParagraphEdit> rewrite(const Book &book, const QList<Match> &chosen, const Options &options,
                             const LinkSymbols &symbols, QList<qint32> *skipped)
{
    // order keeps paragraphs in the order their first chosen match appears; byKey points into
    // `chosen`.
    QStringList order;
    QHash<QString, QList<const Match *>> byKey;
    for (const Match &m : chosen) {
        auto it = byKey.find(m.key);
        if (it == byKey.end()) {
            order.append(m.key);
            it = byKey.insert(m.key, {});
        }
        it->append(&m);
    }
    std::optional<Finder> finder;
    QList<ParagraphEdit> edits;
    for (const QString &key : std::as_const(order)) {
        const QList<const Match *> &matches = byKey.value(key);
        const TParagrafo *p = book.listaParagrafi.byKey(key);
        // A paragraph that is gone is reported once, under the number of its first chosen match.
        if (!p) {
            if (skipped)
                skipped->append(matches.first()->numero);
            continue;
        }
        QList<const Match *> inTitle, inText;
        for (const Match *m : matches)
            (m->inTitle ? inTitle : inText).append(m);
        // The edit starts as the paragraph's current values, so untouched parts stay equal.
        ParagraphEdit edit{key, p->titolo, p->testo, p->stream};
        if (!inTitle.isEmpty())
            edit.titolo = spliced(p->titolo, placed(p->titolo, inTitle, skipped, p->numero));
        const QList<Hit> hits = placed(p->testo, inText, skipped, p->numero);
        if (!hits.isEmpty()) {
            rtf::ReadResult read;
            if (!p->stream.isEmpty())
                read = rtf::read(p->stream);
            if (p->stream.isEmpty() || !read.ok) {
                // Nothing formatted to keep: the file writes the formatted text from the plain.
                edit.testo = spliced(p->testo, hits);
                edit.stream.clear();
            } else {
                // The formatted text's plain version, compared with the stored plain text to see
                // if the hit positions carry over.
                const QString docText = read.document.plainText(QStringLiteral("\r\n"));
                QList<Hit> docHits = hits;
                if (docText != p->testo) {
                    // The formatted text reads otherwise than the plain one: its own matches, the
                    // same ones counted in order, when both hold as many.
                    if (!finder)
                        finder.emplace(options, symbols);
                    // The finder is built once, on the first paragraph that needs it. Matches pair
                    // by order: if a hit is the third match in the plain text, the third in the
                    // formatted text replaces it, with that match's own replacement.
                    const QList<Hit> all = finder->find(p->testo, false);
                    const QList<Hit> allDoc = finder->find(docText, false);
                    docHits.clear();
                    bool paired = all.size() == allDoc.size();
                    for (qsizetype k = 0; paired && k < hits.size(); ++k) {
                        const auto at = std::find_if(all.cbegin(), all.cend(), [&](const Hit &h) {
                            return h.start == hits.at(k).start && h.length == hits.at(k).length;
                        });
                        paired = at != all.cend();
                        if (paired)
                            docHits.append(allDoc.at(at - all.cbegin()));
                    }
                    // An unpaired paragraph keeps its text and stream; only its title edits, if
                    // any, remain.
                    if (!paired) {
                        if (skipped && !skipped->contains(p->numero))
                            skipped->append(p->numero);
                        docHits.clear();
                    }
                }
                if (!docHits.isEmpty()) {
                    const rtf::Document doc = splicedDocument(read.document, docHits);
                    // The plain text is rebuilt from the new document so the two agree.
                    edit.testo = doc.plainText(QStringLiteral("\r\n"));
                    edit.stream = stored(doc);
                }
            }
        }
        // An edit is kept only when something actually changed.
        if (edit.titolo != p->titolo || edit.testo != p->testo || edit.stream != p->stream)
            edits.append(std::move(edit));
    }
    return edits;
}

QStringList applyEdits(Book &book, const QList<ParagraphEdit> &edits, const LinkSymbols &symbols,
                       QStringList *dependents)
{
    QStringList created;
    ListaParagrafi &lista = book.listaParagrafi;
    QSet<qint32> emptied;
    for (const ParagraphEdit &edit : edits) {
        TParagrafo *p = lista.byKey(edit.key);
        if (!p)
            continue;
        // emptied collects the numbers of paragraphs whose text went from empty to non-empty or
        // back.
        const bool wasEmpty = p->testo.isEmpty();
        p->titolo = edit.titolo;
        p->testo = edit.testo;
        p->stream = edit.stream;
        if (wasEmpty != p->testo.isEmpty())
            emptied.insert(p->numero);
        // Every link that can be read counts, as when the paragraph is applied in the editor.
        QString links;
        Parser(p->testo, symbols.in, symbols.out, links, p->link_a, &p->link_n);
        p->link = links;
        // Targets the number field could never show are not created.
        const QString creatable = CreatableLinks(lista, links);
        // CreaNuoviLink gives the positions of the paragraphs it created, turned into keys here.
        for (const int at : CreaNuoviLink(book, creatable, edit.key))
            created.append(lista.keyAt(at));
    }
    // The book is scanned only when some paragraph's emptiness changed.
    if (dependents && !emptied.isEmpty()) {
        for (int i = 0; i < lista.count(); ++i) {
            const TParagrafo *q = lista.at(i);
            bool linksThere = false;
            forEachLink(*q, [&](qint32 target) {
                // A paragraph's link to itself is not counted.
                linksThere = linksThere || (target != q->numero && emptied.contains(target));
            });
            if (linksThere)
                dependents->append(lista.keyAt(i));
        }
    }
    return created;
}

} // namespace replace
