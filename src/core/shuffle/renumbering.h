#pragma once

#include "core/model/bookfile.h"
#include "core/shuffle/linkrewrite.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <random>

class Book;

namespace shuffle {

/** The five operations on blocks of paragraphs. */
enum class BlockMode {
    /** Scambia i paragrafi dei due blocchi: the k-th of each block change places. */
    Scambia,
    /** Rimescola e scambia: the second block in random order, then exchanged. */
    RimescolaEScambia,
    /** Rimescola il blocco: the first block's contents in random order among its numbers. */
    RimescolaBlocco,
    /** Rimescola il blocco nel resto del libro: exchanged with as many movable paragraphs. */
    RimescolaNelLibro,
    /** Sposta un blocco: the first block moves to the free numbers of the second. */
    SpostaBlocco,
};

/** What a renumbering did, or why it refused. */
struct Outcome
{
    bool ok = false;
    /** Why nothing changed, ready to show. */
    QString message;
    /** Lines for the diagnostic log, such as the exchanged pairs "3 <---> 8". */
    QStringList log;
    /** Old number to new of every paragraph that moved. */
    NumberMap mapping;
};

/**
 * Renumbers a book and rewrites every link so that it leads to the same content as before, in
 * the plain text, the RTF stream and the link list. Everything is checked and every new text is
 * built before the book is touched: a refusal leaves the book exactly as it was. The links come
 * from each paragraph's text, never from a stored link list that may be stale.
 */
class Renumbering
{
public:
    Renumbering(const LinkSymbols &symbols, quint32 seed);

    /** Called with the paragraphs done and the total while links are rewritten. */
    void setProgress(std::function<void(int done, int total)> progress)
    {
        m_progress = std::move(progress);
    }
    /**
     * Name prefix of the trace files shuffle.txt, scambio.txt and lista.txt of the whole-book
     * shuffle (usually the book file's path); empty writes none. A trace that cannot be written
     * is logged and stops nothing.
     */
    void setWorkFilePrefix(const QString &prefix) { m_workPrefix = prefix; }

    /**
     * Whole-book shuffle: every paragraph that is not fixed takes a number drawn at random from
     * the numbers of the paragraphs that are not fixed. The book must be numbered 1 to N.
     * `alsoFixed` keeps more numbers in place for this run only; their flags are not touched.
     */
    Outcome shuffleBook(Book &book, const QSet<qint32> &alsoFixed = {});

    /**
     * True when the book has a paragraph 1, where reading starts, and neither its flag nor
     * `alsoFixed` keeps it in place: a whole-book shuffle would move the start.
     */
    static bool startMoves(const Book &book, const QSet<qint32> &alsoFixed = {});

    /**
     * One block operation. `second` is the partner block of Scambia and RimescolaEScambia and
     * the free target numbers of SpostaBlocco; the other modes ignore it.
     */
    Outcome blockOperation(Book &book, BlockMode mode, const QList<qint32> &first,
                           const QList<qint32> &second);

    /**
     * Gives each paragraph the number `mapping` names for its own (others keep theirs) and
     * rewrites every link. The mapping must send the book's numbers to distinct numbers.
     */
    Outcome renumber(Book &book, const NumberMap &mapping);

    /** A number drawn uniformly from 0 to n - 1, the same for a seed on every machine. */
    quint32 draw(quint32 n);

    /** Every number from 1 to the book's highest that no paragraph has, ascending. */
    static QList<qint32> freeNumbers(const Book &book);
    /**
     * `count` numbers for paragraphs to move to: the free numbers first, then the numbers after
     * the book's highest.
     */
    static QList<qint32> moveTargets(const Book &book, int count);

private:
    QList<qint32> drawInOrder(QList<qint32> source, int count);
    void writeTrace(const QString &suffix, const QStringList &lines) const;

    LinkSymbols m_symbols;
    std::mt19937 m_generator;
    std::function<void(int, int)> m_progress;
    QString m_workPrefix;
};

} // namespace shuffle
