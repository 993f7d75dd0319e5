#pragma once

#include "core/model/bookfile.h"

#include <QString>

class Book;

namespace shuffle {

/**
 * The name prefix for a renumbering's files (the undo copy and the trace files): the book file's
 * own path when its folder can be written, else a name after it in the writable state folder,
 * which also serves a book that was never saved.
 */
QString workFilePrefix(const QString &bookFile);

/** The undo copy of a book: its work-file prefix followed by ".undo". */
QString undoCopyPath(const QString &bookFile);

/**
 * Writes the book to `path` as the book file would be written, without backups: it is a copy,
 * not a save. The file is replaced only when complete.
 */
SaveResult writeBookCopy(const Book &book, const QString &path, const SaveOptions &options);

} // namespace shuffle
