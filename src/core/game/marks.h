#pragma once

#include "core/model/bookfile.h"

#include <QList>
#include <QString>
#include <QStringView>

/**
 * Game marks: the adventure sheet written into a paragraph's plain text between two `@`.
 *
 *   @+brass key@   gains an item          @?brass key@    the item (or codeword) is held
 *   @-brass key@   loses it               @!Crimson@      it is not held
 *   @*Crimson@     notes a codeword       @?gold 5..@     the score is 5 or more
 *   @gold +10@     adds to a score        @?stamina ..0@  0 or less
 *   @stamina -2@   takes from it          @?gold 2..6@    from 2 to 6
 *   @stamina =20@  sets it                @!gold 2..6@    outside 2 to 6
 *
 * A condition guards the first link after it in the same paragraph. Marks are plain text, so
 * the book file, the links and every reader of the text stay as they are; whatever between two
 * `@` is not a mark stays text (an e-mail address is no mark).
 */
namespace game {

enum class MarkKind {
    Gain,    ///< @+name@
    Lose,    ///< @-name@
    Note,    ///< @*name@: a codeword
    Add,     ///< @name +N@ and @name -N@: `value` is the signed change
    Set,     ///< @name =N@
    Test,    ///< @?name@, @?name a..b@
    TestNot, ///< @!name@, @!name a..b@
};

/** One well-formed mark of a text. */
struct Mark
{
    MarkKind kind = MarkKind::Gain;
    /** As written, trimmed, case kept. */
    QString name;
    /** The name as names are compared: see nameKey(). */
    QString key;
    /** The change of Add, the value of Set. */
    qint32 value = 0;
    /** A condition with a range (`@?gold 5..@`) tests a score; without one, a name held. */
    bool hasRange = false;
    bool hasLow = false;
    bool hasHigh = false;
    qint32 low = 0;
    qint32 high = 0;
    /** Where it stands in the text: from its first `@` to just after its last. */
    qsizetype start = 0;
    qsizetype end = 0;
    /**
     * For a condition, the link it guards: its place among the paragraph's readable links (the
     * link parser's slots, from 0); -1 when no link follows it.
     */
    int link = -1;

    bool isCondition() const { return kind == MarkKind::Test || kind == MarkKind::TestNot; }
    /** True for the marks that change the state: all but the conditions. */
    bool isEffect() const { return !isCondition(); }
    /** True for the marks that give a number to their name: it is a score. */
    bool isNumeric() const { return kind == MarkKind::Add || kind == MarkKind::Set || hasRange; }
};

/** A piece of text that looks meant as a mark and is not one. */
struct MarkProblem
{
    enum class Kind {
        NoName,        ///< a symbol and no name: @?@, @+ @
        UnknownSymbol, ///< @#key@: a name after a symbol no mark uses
        Malformed,     ///< @?gold 5..x@, @+key, then@: a mark's symbol, then no name or range
        Unclosed,      ///< @+brass key with no closing @ on its line
        NoLinkAfter,   ///< a condition that no link follows in its paragraph
    };
    Kind kind = Kind::Malformed;
    /** The piece as written (a short one for an unclosed mark). */
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
};

/** The marks of one text, in reading order, and its problems. */
struct ParagraphMarks
{
    QList<Mark> marks;
    /** In reading order. A condition with no link after it is both here and among `marks`. */
    QList<MarkProblem> problems;

    bool isEmpty() const { return marks.isEmpty() && problems.isEmpty(); }
};

/** True when the text may hold a mark: a text without `@` is skipped at once. */
inline bool mayHaveMarks(QStringView text)
{
    return text.contains(QLatin1Char('@'));
}

/**
 * Reads the marks of a paragraph's plain text. `symbols` are the book's link symbols: links
 * are found as the link parser finds them (to tell which link each condition guards), and a
 * piece holding a link symbol is never a mark.
 */
ParagraphMarks readMarks(QStringView text, const LinkSymbols &symbols);

/**
 * The form names are compared in: blanks trimmed, runs of blanks made one space, letter case
 * folded. "Brass  Key" and "brass key" are one name.
 */
QString nameKey(QStringView name);

/** The mark as the author would write it: "@?brass key@", "@gold +10@", "@?gold 2..6@". */
QString markText(const Mark &mark);

/** The translated reason and the piece: "Segno di gioco senza nome: @?@". */
QString describeMarkProblem(const MarkProblem &problem);

} // namespace game
