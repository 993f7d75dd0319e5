#pragma once

#include "core/model/book.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

/** What a step of the history did, for the Undo and Redo commands to name it. */
enum class StepKind {
    Apply,
    Delete,
    Flags,
    Shuffle,
    BlockOperation,
    UndoShuffle,
    Font,
    Replace,
    Header,
};

/**
 * The book's changes, one step each, to be taken back and done again. A step keeps only what it
 * changed: the entries it touched as they were and as they became (paragraph texts are shared
 * with the book until either side changes them), and the header. Positions are kept too, so
 * that an undone deletion puts each paragraph back where it stood and the book is written byte
 * for byte as before.
 */
class BookHistory
{
public:
    /** What an undo or a redo changed, for the document to signal. */
    struct Restored
    {
        /** Keys no longer in the book. */
        QStringList removed;
        /** Keys in the book whose paragraph was put back or changed. */
        QStringList changed;
        /** Every paragraph moved: the book is to be shown anew. */
        bool whole = false;
        /** The header fields changed. */
        bool header = false;
        StepKind kind = StepKind::Apply;
    };

    /** At most `limit` steps are kept, the oldest dropped first; 0 keeps none and records
     * nothing (the command line). */
    void setLimit(int limit);
    int limit() const { return m_limit; }
    /** The oldest steps go while the texts they alone hold pass `bytes`; the newest stays. */
    void setMemoryLimit(qint64 bytes);
    bool recording() const { return m_limit > 0; }

    /**
     * Opens a step; steps opened inside it join it. `numbers` name it ("delete of paragraphs 3,
     * 5, 8"); `whole` keeps every paragraph (renumberings).
     */
    void begin(const Book &book, StepKind kind, const QList<qint32> &numbers = {},
               bool whole = false);
    /** The entry under `key` is about to change, or to appear: keeps it as it stands. */
    void touch(const Book &book, const QString &key);
    /** The entry under `key` was created by the open step: before it, it was not there. */
    void touchCreated(const QString &key);
    /** Adds names to the open step (a paragraph created by the step). */
    void name(qint32 numero);
    /** Closes the step; a step that changed nothing is dropped. True when a step was kept. */
    bool end(const Book &book);
    bool isOpen() const { return m_depth > 0; }

    /** A new book: no steps; `clean` says whether the book as it stands is the one saved. */
    void clear(bool clean);
    /** The book as it stands was saved. */
    void markClean() { m_clean = m_index; }
    /** The book stands as it was last saved. */
    bool isClean() const { return m_clean == m_index; }

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < int(m_steps.size()); }
    /** The step an undo would take back, named for the author; empty when none. */
    QString undoName() const;
    QString redoName() const;
    Restored undo(Book &book);
    Restored redo(Book &book);

    /** The id of the newest step done, 0 when none: a marker that outlives later steps. */
    quint64 lastDoneId() const;
    /** Where the step of `id` stands: 1 done, 0 undone, -1 no longer kept. */
    int stateOf(quint64 id) const;

    int count() const { return int(m_steps.size()); }
    /**
     * Memory the steps hold beyond `book`: their entries, and each text they keep that the book
     * does not share, counted once however many steps share it.
     */
    qint64 approximateBytes(const Book &book) const;

private:
    struct Entry
    {
        int pos = -1;
        QString key;
        std::optional<TParagrafo> paragrafo;
    };
    struct Header
    {
        QString titolo, versione, autore;
        qint32 iMaxParagrafo = 0;
        qint32 paragrafoprec = -1;
        bool operator==(const Header &o) const
        {
            return titolo == o.titolo && versione == o.versione && autore == o.autore &&
                   iMaxParagrafo == o.iMaxParagrafo && paragrafoprec == o.paragrafoprec;
        }
    };
    struct Step
    {
        quint64 id = 0;
        StepKind kind = StepKind::Apply;
        QList<qint32> numbers;
        bool whole = false;
        std::vector<Entry> before;
        std::vector<Entry> after;
        Header headerBefore;
        Header headerAfter;
        /** The texts only this step keeps alive (those the change replaced), roughly. */
        qint64 bytes = 0;
    };

    static Header headerOf(const Book &book);
    static Entry entryOf(const Book &book, const QString &key);
    static QString nameOf(const Step &step);
    Restored restore(Book &book, const Step &step, bool forward);
    static qint64 heldBytes(const Step &step);
    void dropOldest();
    void keepWithinLimits();

    std::deque<Step> m_steps;
    /** Steps before it are done, from it on undone. */
    int m_index = 0;
    /** The index at which the book is as saved; -1 when no state of the history is. */
    int m_clean = 0;
    int m_limit = 500;
    qint64 m_maxBytes = qint64(256) * 1024 * 1024;
    qint64 m_bytes = 0;
    int m_depth = 0;
    quint64 m_nextId = 1;
    Step m_open;
    QSet<QString> m_touched;
};
