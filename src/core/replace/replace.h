#pragma once

#include "core/model/bookfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Book;

/**
 * Find and replace across a whole book: the matches are found first, on the plain texts (and
 * titles), then the chosen ones are worked into each paragraph's text and formatted text, then
 * stored with their links read again. Each step leaves the book alone until the last.
 */
namespace replace {

struct Options
{
    QString find;
    QString with;
    /** Letters compare as the search bar compares them (full case folding); with `regex`, the
     * expression's own case-insensitive matching. */
    bool ignoreCase = false;
    /** Only where neither end of the match touches a letter, digit or underscore beside it. */
    bool words = false;
    /** `find` is a regular expression; `\0` to `\9` in `with` stand for its groups. */
    bool regex = false;
    /** Titles too, not only the texts. */
    bool titles = false;
    /** Matches inside link notation (the symbols and the number between) too: changes targets. */
    bool links = false;
};

struct Match
{
    QString key;
    qint32 numero = 0;
    bool inTitle = false;
    /** Where the match stands in the title or in the plain text (lines joined by CR LF). */
    qsizetype start = 0;
    qsizetype length = 0;
    QString found;
    /** What takes its place, groups filled in. */
    QString replacement;
    /** A short excerpt of the line around the match, and the same excerpt once replaced. */
    QString context;
    QString contextAfter;
};

/** Why `options` cannot be used (a faulty expression, a missing group), ready to show; or empty.
 */
QString problem(const Options &options);

/**
 * Every match in the book, in book order (in a paragraph, its title first). Nothing is found for
 * an empty `find` nor for options with a problem. Without `links`, a match touching the
 * characters of a link (`<12>`) is left out. `cancelled` is asked between paragraphs; once it
 * says yes, what was found so far comes back.
 */
QList<Match> findAll(const Book &book, const Options &options, const LinkSymbols &symbols,
                     const std::function<bool()> &cancelled = {});

/** A paragraph's new title, text and formatted text. */
struct ParagraphEdit
{
    QString key;
    QString titolo;
    QString testo;
    /** Empty when the paragraph had none (a link target never edited). */
    QString stream;
};

/**
 * The paragraphs `chosen` touches, each with the matches worked in: the formatted text keeps
 * every format, a replacement taking the format of the first character it replaces. A match that
 * no longer reads as found (the book changed since), overlaps an earlier one or cannot be placed
 * in the paragraph's formatted text is left out, its paragraph number added to `skipped`.
 * Paragraphs left as they were give no edit.
 */
QList<ParagraphEdit> rewrite(const Book &book, const QList<Match> &chosen, const Options &options,
                             const LinkSymbols &symbols, QList<qint32> *skipped = nullptr);

/**
 * Stores the edits and reads each paragraph's links again as an apply does, creating the missing
 * targets inside 1 to 999. Returns the keys created. `dependents` (when given) receives the keys
 * of paragraphs that link to one whose text became empty or stopped being empty.
 */
QStringList applyEdits(Book &book, const QList<ParagraphEdit> &edits, const LinkSymbols &symbols,
                       QStringList *dependents = nullptr);

/** What a replace stored. */
struct Outcome
{
    QStringList changed;
    QStringList created;
};

} // namespace replace
