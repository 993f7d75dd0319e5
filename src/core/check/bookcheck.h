#pragma once

#include "core/game/gamecheck.h"
#include "core/model/bookfile.h"

#include <QList>
#include <QString>
#include <QStringList>

class ListaParagrafi;
class SpellChecker;

/** What a finding of the book check is about, in the order the check reports them. */
enum class CheckKind {
    /** Two or more paragraphs with one number: links and anchors cannot tell them apart. */
    Duplicate,
    MissingTarget,
    LinkError,
    /** A game mark that cannot be read: named like a link problem, it stops nothing. */
    MarkError,
    Unreachable,
    DeadEnd,
    Empty,
    Hole,
    SelfLink,
    NoEnding,
    EndingWithLinks,
    // The game: what the state search and the book's names show.
    /** The links reach it, but no state of the game passes the conditions on the way. */
    StateUnreachable,
    ConditionNeverTrue,
    ConditionAlwaysTrue,
    /** A name some condition tests that no mark gives. */
    TestedNeverGiven,
    /** A name given and never tested. */
    GivenNeverUsed,
    /** Two names that differ by little ("brass key", "brass keys"). */
    NearDuplicateName,
    /** A final paragraph reached only with some items, codewords or scores. */
    EndingInSomeStates,
    /** The fewest links to a final paragraph that the game lets pass. */
    WinningPath,
    /** A score the search counted only within bounds, because its changes loop. */
    ScoreBound,
    /** The search reached its state budget: what it says of every state is left unsaid. */
    GameApproximate,
    Spelling,
};

enum class CheckSeverity { Error, Warning, Info };

/** One thing the author should look at. */
struct CheckFinding
{
    CheckKind kind = CheckKind::MissingTarget;
    CheckSeverity severity = CheckSeverity::Error;
    /** The paragraph it concerns; hasParagraph is false for findings about the whole book. */
    qint32 paragraph = 0;
    bool hasParagraph = true;
    /** The link target, for a link to a missing paragraph. */
    qint32 target = 0;
    bool hasTarget = false;
    /** Already translated. */
    QString message;
    /** The unknown words, each once, for a spelling finding. */
    QStringList words;
    /** The game's name the finding is about (as first written), for name findings. */
    QString name;
    /** For a condition finding, the guarded link's place among the paragraph's links; else -1. */
    int link = -1;
    /** For the winning path, its paragraphs from the start. */
    QList<qint32> path;
};

/** The figures of one paragraph. */
struct ParagraphFigures
{
    qint32 numero = 0;
    int words = 0;
    int linksOut = 0;
    int linksIn = 0;
};

struct CheckStatistics
{
    int paragraphs = 0;
    /** Runs of non-blank characters of the plain texts, link notation included. */
    int words = 0;
    /** Every link of every paragraph: repeats, self-links and links to missing paragraphs. */
    int links = 0;
    int endings = 0;
    int deaths = 0;
    int deadEnds = 0;
    int unreachable = 0;
    /** Fewest links from the start to a final paragraph; -1 when none can be reached. */
    int shortestEndingPath = -1;
    /** One entry per paragraph, in book-list order. */
    QList<ParagraphFigures> perParagraph;
};

/** What the game check did; `searched` is false for a book without marks. */
struct GameStatistics
{
    bool searched = false;
    /** States the search over the whole book kept, and every search of the check together. */
    qint64 states = 0;
    qint64 allStates = 0;
    bool approximate = false;
    /** Every name of the game, in order of first appearance. */
    QList<game::GameName> names;
};

struct CheckResult
{
    /** By paragraph number, whole-book findings last. */
    QList<CheckFinding> findings;
    CheckStatistics statistics;
    GameStatistics game;
    /** The paragraph reading starts from; hasStart is false for an empty book. */
    qint32 start = 0;
    bool hasStart = false;

    int count(CheckSeverity severity) const;
    /** "Errori: 2, Avvisi: 5, Note: 1", translated; a book with a game adds its states. */
    QString summary() const;
};

/**
 * Checks the whole book in one pass: numbers that several paragraphs share, links to missing
 * paragraphs, unreadable link notation,
 * paragraphs no chain of links reaches from the start (paragraph 1, or the lowest number), dead
 * ends, empty paragraphs, numbers without a paragraph, self-links, endings that cannot be reached
 * and endings that still have links; and the book's figures. Never refuses a book. With a
 * `speller`, also each paragraph whose text has words its dictionary does not know. A book with
 * game marks is also checked as a game (game::checkGame): marks that cannot be read, paragraphs
 * no state reaches, conditions never or always true, names tested and never given or given and
 * never tested, names nearly alike, what the endings need and the shortest winning path.
 */
CheckResult CheckBook(const ListaParagrafi &lista, const LinkSymbols &symbols,
                      const SpellChecker *speller = nullptr,
                      const game::GameCheckOptions &gameOptions = {});

/** The kind's name for scripts: "missing-target", "link-error", ... */
QString checkKindName(CheckKind kind);
/** "error", "warning" or "info". */
QString checkSeverityName(CheckSeverity severity);
