#pragma once

#include <QString>

#include <functional>

/** The file operations the rotation is made of; a test puts failing ones in their place. */
struct BackupFileOps
{
    /** Copies `from` to `to`, which does not exist yet, complete or not at all. */
    std::function<bool(const QString &from, const QString &to, QString *error)> copy;
    /** Renames `from` to `to` in one step, replacing `to`. */
    std::function<bool(const QString &from, const QString &to, QString *error)> rename;

    /** The real ones. */
    static BackupFileOps system();
};

struct BackupResult
{
    bool ok = true;
    /** "path: reason" of the step that failed. */
    QString error;
};

/**
 * Rotates the five backup copies beside a book file: the book to .bak, .bak to .bak1, ... .bak3
 * to .bak4. The book is first copied aside whole; only then do the older copies move up, each by
 * a rename, which needs no room on the disk and leaves no copy missing before its successor is in
 * place. A full disk therefore leaves every copy as it was, and says so. A missing copy is
 * skipped; a book that is not yet there, or is no plain file, has nothing to back up.
 */
BackupResult Backup(const QString &filename, const BackupFileOps &ops = BackupFileOps::system());
