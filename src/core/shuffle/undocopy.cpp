/*
 * Chooses where a renumbering keeps its work files and writes a book copy there: workFilePrefix
 * picks a base path beside the book or in the state folder, undoCopyPath adds ".undo" to it, and
 * writeBookCopy writes through QSaveFile so the target is replaced only by a finished copy.
 */
#include "core/shuffle/undocopy.h"

#include "core/settings/apppaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace shuffle {

QString workFilePrefix(const QString &bookFile)
{
    if (!bookFile.isEmpty()) {
        const QFileInfo info(bookFile);
        const QFileInfo folder(info.absolutePath());
        if (folder.isDir() && folder.isWritable())
            return info.absoluteFilePath();
    }
    const QString stateDir = AppPaths::logDir();
    QDir().mkpath(stateDir);
    if (bookFile.isEmpty())
        return stateDir + QStringLiteral("/nuovo.rfx");
    // Two books of one name in different folders keep apart.
    const QString absolute = QFileInfo(bookFile).absoluteFilePath();
    // The first eight hex digits of the SHA-1 of the absolute path keep two same-named books apart
    // in the state folder.
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return stateDir + QLatin1Char('/') + QFileInfo(bookFile).fileName() + QLatin1Char('.') +
           QString::fromLatin1(hash);
}

QString undoCopyPath(const QString &bookFile)
{
    return workFilePrefix(bookFile) + QStringLiteral(".undo");
}

SaveResult writeBookCopy(const Book &book, const QString &path, const SaveOptions &options)
{
    SaveResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (!ScriviLibro(book, file, options) || !file.commit()) {
        result.error = file.errorString();
        // The error text is read before cancelWriting, which leaves any file already at path as it
        // was.
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace shuffle
