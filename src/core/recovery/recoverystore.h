#pragma once

#include "core/model/bookfile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <memory>

class Book;
class QLockFile;

/**
 * The recovery copies of unsaved books, in one folder. A copy is three files named by its id: the
 * book (id.rfx, written with the book writer), its description (id.json: the book's own path and
 * the time) and a lock (id.lock, with the process id) held by the instance that writes it, so a
 * second running instance leaves it alone. The id comes from the book's path, so a book has one
 * copy however often it is written.
 *
 * The folder side (ids, locks, discovery, deletion) belongs to one thread; writeCopy() touches
 * only the files it is given and may run on another.
 */
class RecoveryStore
{
public:
    /** Where one copy lives. */
    struct Files
    {
        QString id;
        QString book;
        QString description;
    };

    /** A copy found in the folder. */
    struct Found
    {
        Files files;
        /** The book's own path; empty for a book never saved. */
        QString bookPath;
        /** When it was written. */
        QDateTime time;
        /**
         * The instance that wrote it died (its lock was left behind); false when an instance that
         * ended normally kept it after the author's No.
         */
        bool ownerDied = false;
        /** When the book file was changed after the copy was made; invalid when it was not. */
        QDateTime bookChanged;
        /** Empty when the copy can be offered; else why it cannot be read. */
        QString problem;
    };

    struct WriteResult
    {
        bool ok = false;
        QString error;
    };

    explicit RecoveryStore(const QString &dir);
    /** Lets go of every lock; the copies stay. */
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    QString dir() const { return m_dir; }

    /**
     * The files this instance writes the copy of the book at `bookPath` to. The first call for a
     * path takes a free id and its lock; an id held by another instance, or whose copy was left
     * by an earlier run and not yet dealt with, is never taken. A copy of another path that this
     * instance held is deleted: only the open book has a copy. Empty id when no lock can be had.
     */
    Files prepare(const QString &bookPath);
    /** This instance's copy, if it has one (empty id otherwise). */
    Files current() const;
    /** Deletes this instance's copy and lets go of its lock. */
    void discard();
    /**
     * For a process about to end without its ordinary close: leaves this instance's copy, and its
     * lock file naming this process, as a run that never ended would, so the next start offers
     * the copy as after a crash. The instance no longer holds the copy.
     */
    void leaveForNextRun();

    /**
     * The copies that no running instance holds (left by runs that did not end normally), newest
     * first; unreadable ones are listed too, with their problem. Each is locked by this instance
     * until it is adopted, released or removed.
     */
    QList<Found> claimLeftovers();
    /** A claimed copy becomes this instance's copy of the book at `bookPath`. */
    void adopt(const Found &found);
    /** Keeps a claimed copy's files and lets go of its lock, so a later run offers it again. */
    void release(const Found &found);
    /** Deletes a claimed copy. False when a file could not be deleted. */
    bool remove(const Found &found);

    /**
     * Writes `book` as the copy in `files` and its description naming `bookPath`, `time` and the
     * book file's own time then, so a later save of the book file shows. Each file is replaced
     * only once complete, so a copy never holds half a book.
     */
    static WriteResult writeCopy(const Book &book, const SaveOptions &options, const Files &files,
                                 const QString &bookPath, const QDateTime &time);

    /** The id a book's path gives before any clash: a hash of the path, "nuovo" for none. */
    static QString baseId(const QString &bookPath);

private:
    Files filesOf(const QString &id) const;
    QString lockPath(const QString &id) const;
    /** Takes the lock of `id`; false when another running instance holds it. */
    bool lock(const QString &id);
    void unlock(const QString &id);
    bool deleteFiles(const Files &files);

    QString m_dir;
    std::map<QString, std::unique_ptr<QLockFile>> m_locks;
    QString m_currentId;
    QString m_currentPath;
};
