#pragma once

#include <QList>
#include <QString>

class TParagrafo;

/** Where a searched word stands in a text: its first character and its length there. */
struct TextMatch
{
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
};

/** How the search compares: letter case, and whether titles count. */
struct SearchOptions
{
    /** Letters compare in full Unicode case folding ("ß" finds "SS", "Ę" finds "ę"). */
    bool ignoreCase = false;
    /** A word in the paragraph's title finds the paragraph too. */
    bool titles = false;
};

/**
 * The first occurrence of `word` in `text` that starts at `from` or later; not found for an
 * empty word. Ignoring case, a match always covers whole characters of `text`: "s" does not
 * find half of "ß".
 */
TextMatch FindText(QStringView text, QStringView word, qsizetype from, bool ignoreCase);

/**
 * Every occurrence of `word` in `text`, left to right, none overlapping the one before; folding
 * the text once, however many there are.
 */
QList<TextMatch> FindAllText(QStringView text, QStringView word, bool ignoreCase);

/** Whether a search for `word` finds the paragraph: its plain text, and its title when asked. */
bool ParagraphMatches(const TParagrafo &p, QStringView word, const SearchOptions &options);
