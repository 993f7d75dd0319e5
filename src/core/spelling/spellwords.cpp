#include "core/spelling/spellwords.h"

#include "core/game/marks.h"
#include "core/model/links.h"

#include <algorithm>
#include <iterator>

namespace {

bool isApostrophe(char32_t c)
{
    return c == U'\'' || c == U'\u2019' || c == U'\u02BC';
}

/** The code point at `i` and its length in UTF-16 units. */
char32_t codePointAt(QStringView text, qsizetype i, int *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

bool isWordChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing ||
           QChar::category(c) == QChar::Mark_SpacingCombining;
}

/** Characters that make a word part of an address, a path or a name in code. */
bool joinsAddress(QChar c)
{
    return c == QLatin1Char('@') || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
           c == QLatin1Char('_');
}

} // namespace

/** Link notation: a link, or a single piece between the symbols that was meant as one. */
SpellSpans SpellLinkSpans(QStringView text, const LinkSymbols &symbols)
{
    SpellSpans ranges;
    // Game marks hold names of the author's own making: never checked. A piece holding a link
    // symbol is never a mark, so marks and links never overlap.
    SpellSpans marks;
    if (game::mayHaveMarks(text)) {
        for (const game::Mark &mark : game::readMarks(text, symbols).marks)
            marks.append({mark.start, mark.end});
    }
    if (!text.contains(symbols.in) && !text.contains(symbols.out))
        return marks;
    ScanLinks(text, symbols.in, symbols.out, [&](const LinkToken &token) {
        if (token.kind != LinkToken::Kind::Link)
            return true;
        // Words between symbols with a blank among them are prose in brackets, not a link.
        bool blank = false;
        for (const QChar c : token.text)
            blank = blank || c.isSpace();
        if (token.valid || !blank)
            ranges.append({token.pos, token.end});
        return true;
    });
    if (!marks.isEmpty()) {
        SpellSpans all;
        all.reserve(ranges.size() + marks.size());
        std::merge(ranges.cbegin(), ranges.cend(), marks.cbegin(), marks.cend(),
                   std::back_inserter(all));
        return all;
    }
    return ranges;
}

QList<SpellWord> SplitSpellWords(QStringView text, const LinkSymbols &symbols)
{
    return SplitSpellWords(text, SpellLinkSpans(text, symbols), 0, text.size());
}

QList<SpellWord> SplitSpellWords(QStringView text, const SpellSpans &links, qsizetype from,
                                 qsizetype to)
{
    QList<SpellWord> words;
    const qsizetype n = text.size();
    qsizetype i = qBound(qsizetype(0), from, n);
    to = qMin(to, n);
    // The first link that does not end before the piece.
    qsizetype nextLink = std::lower_bound(links.cbegin(), links.cend(), i,
                                          [](const std::pair<qsizetype, qsizetype> &r,
                                             qsizetype at) { return r.second <= at; }) -
                         links.cbegin();
    while (i < to) {
        int units = 1;
        char32_t c = codePointAt(text, i, &units);
        if (!isWordChar(c)) {
            i += units;
            continue;
        }
        const qsizetype start = i;
        bool digit = false;
        bool apostrophe = false;
        bool composed = true;
        int letters = 0;
        while (i < n) {
            c = codePointAt(text, i, &units);
            if (isWordChar(c)) {
                if (QChar::isDigit(c) || QChar::isNumber(c))
                    digit = true;
                else if (QChar::isLetter(c))
                    ++letters;
                else
                    composed = false; // a combining accent
                i += units;
                continue;
            }
            if (isApostrophe(c) && i > start) {
                int nextUnits = 1;
                const bool inside = i + 1 < n && isWordChar(codePointAt(text, i + 1, &nextUnits));
                // Inside a word, or closing one as in "po'": the dictionary decides which.
                apostrophe = true;
                i += 1;
                if (inside)
                    continue;
            }
            break;
        }
        const qsizetype end = i;
        while (nextLink < links.size() && links.at(nextLink).second <= start)
            ++nextLink;
        const bool inLink = nextLink < links.size() && links.at(nextLink).first < end;
        if (digit || letters < 2 || inLink)
            continue;
        const QChar before = start > 0 ? text.at(start - 1) : QChar();
        const QChar after = end < n ? text.at(end) : QChar();
        if (joinsAddress(before) || joinsAddress(after))
            continue;
        // Dotted names: www.site.it, file.txt.
        if ((after == QLatin1Char('.') && end + 1 < n && text.at(end + 1).isLetterOrNumber()) ||
            (before == QLatin1Char('.') && start > 1 && text.at(start - 2).isLetterOrNumber()))
            continue;
        SpellWord w;
        w.pos = start;
        w.length = end - start;
        w.word = text.mid(start, end - start).toString();
        if (apostrophe) {
            w.word.replace(QChar(0x2019), QLatin1Char('\''));
            w.word.replace(QChar(0x02BC), QLatin1Char('\''));
        }
        if (!composed)
            w.word = w.word.normalized(QString::NormalizationForm_C);
        words.append(w);
    }
    return words;
}
