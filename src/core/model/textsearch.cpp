/*
 * Finds words in text, either exactly or ignoring case by full Unicode case folding. For a
 * case-insensitive search, the word and the text are each folded one character at a time. A table
 * covers the characters that fold to several units, and QChar folding handles the rest. Each
 * folded unit of the text records where its source character starts, so a hit in the folded text
 * maps back to a span of the original. A hit counts only when both of its ends fall on character
 * boundaries. FindText, FindAllText and ParagraphMatches use this path, or plain indexOf when case
 * matters.
 */
#include "core/model/textsearch.h"

#include "core/model/paragrafo.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace {

// One table row: a UTF-16 code and the NUL-terminated string it folds to.
struct FullFold
{
    char16_t code;
    const char16_t *folded;
};

// The characters whose full case folding is more than one character (Unicode's
// CaseFolding.txt, status F); every other character folds as QChar does.
constexpr FullFold kFullFolds[] = {
    {0x00DF, u"ss"},
    {0x0130, u"i\x0307"},
    {0x0149, u"\x02BCn"},
    {0x01F0, u"j\x030C"},
    {0x0390, u"\x03B9\x0308\x0301"},
    {0x03B0, u"\x03C5\x0308\x0301"},
    {0x0587, u"\x0565\x0582"},
    {0x1E96, u"h\x0331"},
    {0x1E97, u"t\x0308"},
    {0x1E98, u"w\x030A"},
    {0x1E99, u"y\x030A"},
    {0x1E9A, u"a\x02BE"},
    {0x1E9E, u"ss"},
    {0x1F50, u"\x03C5\x0313"},
    {0x1F52, u"\x03C5\x0313\x0300"},
    {0x1F54, u"\x03C5\x0313\x0301"},
    {0x1F56, u"\x03C5\x0313\x0342"},
    {0x1F80, u"\x1F00\x03B9"},
    {0x1F81, u"\x1F01\x03B9"},
    {0x1F82, u"\x1F02\x03B9"},
    {0x1F83, u"\x1F03\x03B9"},
    {0x1F84, u"\x1F04\x03B9"},
    {0x1F85, u"\x1F05\x03B9"},
    {0x1F86, u"\x1F06\x03B9"},
    {0x1F87, u"\x1F07\x03B9"},
    {0x1F88, u"\x1F00\x03B9"},
    {0x1F89, u"\x1F01\x03B9"},
    {0x1F8A, u"\x1F02\x03B9"},
    {0x1F8B, u"\x1F03\x03B9"},
    {0x1F8C, u"\x1F04\x03B9"},
    {0x1F8D, u"\x1F05\x03B9"},
    {0x1F8E, u"\x1F06\x03B9"},
    {0x1F8F, u"\x1F07\x03B9"},
    {0x1F90, u"\x1F20\x03B9"},
    {0x1F91, u"\x1F21\x03B9"},
    {0x1F92, u"\x1F22\x03B9"},
    {0x1F93, u"\x1F23\x03B9"},
    {0x1F94, u"\x1F24\x03B9"},
    {0x1F95, u"\x1F25\x03B9"},
    {0x1F96, u"\x1F26\x03B9"},
    {0x1F97, u"\x1F27\x03B9"},
    {0x1F98, u"\x1F20\x03B9"},
    {0x1F99, u"\x1F21\x03B9"},
    {0x1F9A, u"\x1F22\x03B9"},
    {0x1F9B, u"\x1F23\x03B9"},
    {0x1F9C, u"\x1F24\x03B9"},
    {0x1F9D, u"\x1F25\x03B9"},
    {0x1F9E, u"\x1F26\x03B9"},
    {0x1F9F, u"\x1F27\x03B9"},
    {0x1FA0, u"\x1F60\x03B9"},
    {0x1FA1, u"\x1F61\x03B9"},
    {0x1FA2, u"\x1F62\x03B9"},
    {0x1FA3, u"\x1F63\x03B9"},
    {0x1FA4, u"\x1F64\x03B9"},
    {0x1FA5, u"\x1F65\x03B9"},
    {0x1FA6, u"\x1F66\x03B9"},
    {0x1FA7, u"\x1F67\x03B9"},
    {0x1FA8, u"\x1F60\x03B9"},
    {0x1FA9, u"\x1F61\x03B9"},
    {0x1FAA, u"\x1F62\x03B9"},
    {0x1FAB, u"\x1F63\x03B9"},
    {0x1FAC, u"\x1F64\x03B9"},
    {0x1FAD, u"\x1F65\x03B9"},
    {0x1FAE, u"\x1F66\x03B9"},
    {0x1FAF, u"\x1F67\x03B9"},
    {0x1FB2, u"\x1F70\x03B9"},
    {0x1FB3, u"\x03B1\x03B9"},
    {0x1FB4, u"\x03AC\x03B9"},
    {0x1FB6, u"\x03B1\x0342"},
    {0x1FB7, u"\x03B1\x0342\x03B9"},
    {0x1FBC, u"\x03B1\x03B9"},
    {0x1FC2, u"\x1F74\x03B9"},
    {0x1FC3, u"\x03B7\x03B9"},
    {0x1FC4, u"\x03AE\x03B9"},
    {0x1FC6, u"\x03B7\x0342"},
    {0x1FC7, u"\x03B7\x0342\x03B9"},
    {0x1FCC, u"\x03B7\x03B9"},
    {0x1FD2, u"\x03B9\x0308\x0300"},
    {0x1FD3, u"\x03B9\x0308\x0301"},
    {0x1FD6, u"\x03B9\x0342"},
    {0x1FD7, u"\x03B9\x0308\x0342"},
    {0x1FE2, u"\x03C5\x0308\x0300"},
    {0x1FE3, u"\x03C5\x0308\x0301"},
    {0x1FE4, u"\x03C1\x0313"},
    {0x1FE6, u"\x03C5\x0342"},
    {0x1FE7, u"\x03C5\x0308\x0342"},
    {0x1FF2, u"\x1F7C\x03B9"},
    {0x1FF3, u"\x03C9\x03B9"},
    {0x1FF4, u"\x03CE\x03B9"},
    {0x1FF6, u"\x03C9\x0342"},
    {0x1FF7, u"\x03C9\x0342\x03B9"},
    {0x1FFC, u"\x03C9\x03B9"},
    {0xFB00, u"ff"},
    {0xFB01, u"fi"},
    {0xFB02, u"fl"},
    {0xFB03, u"ffi"},
    {0xFB04, u"ffl"},
    {0xFB05, u"st"},
    {0xFB06, u"st"},
    {0xFB13, u"\x0574\x0576"},
    {0xFB14, u"\x0574\x0565"},
    {0xFB15, u"\x0574\x056B"},
    {0xFB16, u"\x057E\x0576"},
    {0xFB17, u"\x0574\x056D"},
};

/** Appends the folding of the character at `i` to `out`; returns the units it took in `text`. */
qsizetype foldOne(QStringView text, qsizetype i, QString &out)
{
    const QChar c = text[i];
    // A valid surrogate pair is folded as one code point with QChar's single-character folding; a
    // lone surrogate falls through and is folded as one unit.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1]));
        out += QString::fromUcs4(&folded, 1);
        return 2;
    }
    const char16_t code = c.unicode();
    // The table is in ascending code order, which the binary search needs; codes below its first
    // entry skip the search entirely.
    if (code >= kFullFolds[0].code) {
        const auto *end = std::end(kFullFolds);
        const auto *at =
            std::lower_bound(std::begin(kFullFolds), end, code,
                             [](const FullFold &f, char16_t value) { return f.code < value; });
        if (at != end && at->code == code) {
            // Without a size, fromUtf16 reads up to the terminating NUL of the table string.
            out += QString::fromUtf16(at->folded);
            return 1;
        }
    }
    out += c.toCaseFolded();
    return 1;
}

/** Every occurrence of `word` in `text` from `from` on, in order, none overlapping another. */
QList<TextMatch> findFolded(QStringView text, QStringView word, qsizetype from, bool all)
{
    QList<TextMatch> found;
    QString foldedWord;
    // The word is folded the same way as the text, so "SS" and "ß" both become "ss" and match each
    // other.
    for (qsizetype i = 0; i < word.size();)
        i += foldOne(word, i, foldedWord);
    // Each folded unit remembers where its character starts in the text.
    QString folded;
    QList<qsizetype> origin;
    // This is only a lower bound: one character can fold to as many as three units.
    folded.reserve(text.size() - from);
    origin.reserve(text.size() - from);
    for (qsizetype i = from; i < text.size();) {
        const qsizetype before = folded.size();
        const qsizetype taken = foldOne(text, i, folded);
        // Every unit a character produced gets that character's start; for "ß" at index 4, both of
        // its folded units record 4.
        for (qsizetype k = before; k < folded.size(); ++k)
            origin.append(i);
        i += taken;
    }
    const auto startsCharacter = [&](qsizetype k) {
        // Position k starts a character at either end of the folded text, or when its unit came
        // from a different source character than the unit before it. In "aß", folded to "ass",
        // units 1 and 2 both come from index 1. A search for "s" at 1 then fails because its end
        // at 2 falls inside "ß", and a search at 2 fails at its start.
        return k == 0 || k == folded.size() || origin[k] != origin[k - 1];
    };
    for (qsizetype at = folded.indexOf(foldedWord); at >= 0;) {
        const qsizetype after = at + foldedWord.size();
        if (!startsCharacter(at) || !startsCharacter(after)) {
            // A refused hit is retried one unit later, since a valid match may overlap it.
            at = folded.indexOf(foldedWord, at + 1);
            continue;
        }
        // The end is the start of the first source character after the match, or the end of the
        // text when nothing follows. So "ss" found over "ß" at 4 yields {4, 1}.
        const qsizetype end = after == folded.size() ? text.size() : origin[after];
        found.append(TextMatch{origin[at], end - origin[at]});
        if (!all)
            break;
        // Searching again from the end of an accepted match keeps matches from overlapping.
        at = folded.indexOf(foldedWord, after);
    }
    return found;
}

} // namespace

TextMatch FindText(QStringView text, QStringView word, qsizetype from, bool ignoreCase)
{
    // A negative or too large `from` gives not found; it is not clamped.
    if (word.isEmpty() || from < 0 || from >= text.size())
        return {};
    if (!ignoreCase) {
        // Case matters: a plain search, so the match is exactly as long as the word.
        const qsizetype at = text.indexOf(word, from);
        return at < 0 ? TextMatch{} : TextMatch{at, word.size()};
    }
    const QList<TextMatch> found = findFolded(text, word, from, false);
    return found.isEmpty() ? TextMatch{} : found.first();
}

QList<TextMatch> FindAllText(QStringView text, QStringView word, bool ignoreCase)
{
    if (word.isEmpty() || text.isEmpty())
        return {};
    if (ignoreCase)
        return findFolded(text, word, 0, true);
    QList<TextMatch> found;
    // Each search resumes after the previous match, so "aa" in "aaaa" is found at 0 and 2 only.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
        found.append(TextMatch{at, word.size()});
    return found;
}

bool ParagraphMatches(const TParagrafo &p, QStringView word, const SearchOptions &options)
{
    // The title is searched only when titles count and the plain text found nothing.
    return FindText(p.testo, word, 0, options.ignoreCase).found() ||
           (options.titles && FindText(p.titolo, word, 0, options.ignoreCase).found());
}
