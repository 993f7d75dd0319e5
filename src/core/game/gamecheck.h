#pragma once

#include "core/game/vocabulary.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class ListaParagrafi;

namespace game {

struct GameCheckOptions
{
    /**
     * States the searches of one check keep at most, all together; past it they stop and the
     * check says it is approximate. About a third of a second of work.
     */
    qint64 stateBudget = 1000000;
    /**
     * False: no search at all, the report says nothing (`searched` false). For a reader that
     * wants the marks and names but not what the states prove: the map, at every change.
     */
    bool searchStates = true;
};

/** What the adventure sheet holds at one point of a reading, names in vocabulary order. */
struct Sheet
{
    QStringList items;
    QStringList codewords;
    /** Every score of the book, held or not, with its value. */
    QList<QPair<QString, qint64>> scores;

    /** "brass key, Crimson; gold 5, stamina 18"; "-" for an empty sheet. */
    QString text() const;
};

/** One paragraph of a path, with the sheet after its marks. */
struct PathStep
{
    int position = 0;
    qint32 numero = 0;
    /** The marks that changed the sheet on entering, in reading order. */
    QList<Mark> effects;
    Sheet sheet;
};

/** A guarded link: where it stands, where it leads and its condition's marks. */
struct GuardedLink
{
    int position = 0;
    /** Its place among the paragraph's readable links, from 0. */
    int link = 0;
    qint32 target = 0;
    QList<Mark> condition;
};

/** A paragraph the links reach from the start but no state of the game does. */
struct StateUnreachable
{
    int position = 0;
    /** The links that lead here from paragraphs the game reaches, all closed there. */
    QList<GuardedLink> closedLinks;
};

/** A final paragraph reached only in some states: what every state reaching it has. */
struct EndingNeeds
{
    int position = 0;
    /** As conditions: "@?brass key@", "@!Crimson@", "@?gold 5..@". */
    QList<Mark> needs;
};

/** A score the search cut at a bound that may change what it finds (its changes loop). */
struct ScoreBound
{
    QString name;
    qint32 low = 0;
    qint32 high = 0;
};

/** What the game check finds; positions are places in the book list. */
struct GameReport
{
    /** False for a book without marks: nothing was searched, nothing is said. */
    bool searched = false;
    /** States the search over the whole book kept, and all the searches together. */
    qint64 states = 0;
    qint64 allStates = 0;
    /**
     * A search reached the state budget: what could only be said of every state (unreachable,
     * never true, always true, what an ending needs) is left unsaid.
     */
    bool approximate = false;
    QList<StateUnreachable> unreachable;
    QList<GuardedLink> neverTrue;
    QList<GuardedLink> alwaysTrue;
    QList<EndingNeeds> endings;
    QList<ScoreBound> bounds;
    /** The fewest links from the start to a final paragraph, with the sheet; empty for none. */
    QList<PathStep> winningPath;
    /** False when the budget cut the search for the shortest: `winningPath` is just one. */
    bool winningPathShortest = true;
};

/**
 * Proves the game of a book: searches every (paragraph, state) the start can lead to, where the
 * state holds the items and codewords held and the scores, and says which paragraphs no state
 * reaches, which conditions are never or always true, what each ending needs, and the shortest
 * winning path. Names no condition reads are left out of the state; flags tested one way only
 * are kept by dominance (see StateSearch); flags tested both ways and scores exactly, scores
 * within the bounds the book's marks can reach. Knowing whether a one-way flag can be missing
 * at a paragraph takes one more search with that flag kept exactly (or, when nothing undoes
 * it, with every state holding it dropped). `marks` are readBookMarks() of this `lista`.
 */
GameReport checkGame(const ListaParagrafi &lista, const LinkSymbols &symbols,
                     const BookMarks &marks, const GameCheckOptions &options = {});

/** The shortest path from the start to a paragraph, in the game. */
struct GamePath
{
    bool found = false;
    /** The budget stopped the search before it found one: there may be one. */
    bool approximate = false;
    qint64 states = 0;
    QList<PathStep> steps;
};

/** The fewest links from the start to paragraph `numero` that the game's conditions let pass. */
GamePath findPath(const ListaParagrafi &lista, const LinkSymbols &symbols, const BookMarks &marks,
                  qint32 numero, const GameCheckOptions &options = {});

/** Reads along `positions` from an empty sheet, applying each paragraph's marks as they stand. */
QList<PathStep> replay(const ListaParagrafi &lista, const BookMarks &marks,
                       const std::vector<int> &positions);

/** Two names that differ by little ("brass key", "brass keys"): positions in the vocabulary. */
struct NearDuplicate
{
    int first = 0;
    int second = 0;
};

/**
 * Names likely meant as one: the same letters and digits apart from blanks and punctuation, or
 * one letter added, dropped, changed or two swapped (names of four letters or more).
 */
QList<NearDuplicate> nearDuplicates(const Vocabulary &vocabulary);

} // namespace game
