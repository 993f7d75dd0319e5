#pragma once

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
    Unreachable,
    DeadEnd,
    Empty,
    Hole,
    SelfLink,
    NoEnding,
    EndingWithLinks,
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

struct CheckResult
{
    /** By paragraph number, whole-book findings last. */
    QList<CheckFinding> findings;
    CheckStatistics statistics;
    /** The paragraph reading starts from; hasStart is false for an empty book. */
    qint32 start = 0;
    bool hasStart = false;

    int count(CheckSeverity severity) const;
    /** "Errori: 2, Avvisi: 5, Note: 1", translated. */
    QString summary() const;
};

/**
 * Checks the whole book in one pass: numbers that several paragraphs share, links to missing
 * paragraphs, unreadable link notation,
 * paragraphs no chain of links reaches from the start (paragraph 1, or the lowest number), dead
 * ends, empty paragraphs, numbers without a paragraph, self-links, endings that cannot be reached
 * and endings that still have links; and the book's figures. Never refuses a book. With a
 * `speller`, also each paragraph whose text has words its dictionary does not know.
 */
CheckResult CheckBook(const ListaParagrafi &lista, const LinkSymbols &symbols,
                      const SpellChecker *speller = nullptr);

/** The kind's name for scripts: "missing-target", "link-error", ... */
QString checkKindName(CheckKind kind);
/** "error", "warning" or "info". */
QString checkSeverityName(CheckSeverity severity);
