#include "core/model/backup.h"

#include "core/settings/log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

namespace {

bool copyWhole(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = from + QStringLiteral(": ") + in.errorString();
        return false;
    }
    // Written aside and put in place only once complete: a full disk leaves no half copy.
    QSaveFile out(to);
    // Unbuffered: the chunks are large already, and a failed write tells its own reason.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = to + QStringLiteral(": ") + out.errorString();
        return false;
    }
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0) {
            *error = from + QStringLiteral(": ") + in.errorString();
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        // A write cut short (the disk just filled up) is tried again for the rest: the next
        // one fails with the system's reason.
        for (qint64 done = 0; done < got;) {
            const qint64 wrote = out.write(chunk.constData() + done, got - done);
            if (wrote <= 0) {
                *error = to + QStringLiteral(": ") + out.errorString();
                out.cancelWriting();
                return false;
            }
            done += wrote;
        }
    }
    if (!out.commit()) {
        *error = to + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

bool renameReplacing(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    QFile::remove(to);
    QFile file(from);
    if (file.rename(to))
        return true;
    *error = to + QStringLiteral(": ") + file.errorString();
    return false;
#else
    // rename(2) replaces the destination in one step: there is never a moment without it.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = to + QStringLiteral(": ") + qt_error_string(errno);
    return false;
#endif
}

BackupResult failed(const QString &error)
{
    Log(QStringLiteral("Backup"), error, 1);
    BackupResult result;
    result.ok = false;
    result.error = error;
    return result;
}

} // namespace

BackupFileOps BackupFileOps::system()
{
    return BackupFileOps{copyWhole, renameReplacing};
}

BackupResult Backup(const QString &filename, const BackupFileOps &ops)
{
    const QFileInfo book(filename);
    if (!book.isFile())
        return BackupResult();
    const QString bak = filename + QStringLiteral(".bak");
    const QString fresh = bak + QStringLiteral(".new");
    QString error;
    // The one step that needs room comes first: when it fails nothing has moved yet.
    if (!ops.copy(filename, fresh, &error)) {
        // The author knows the copy by the name it was to take.
        if (error.startsWith(fresh))
            error.replace(0, fresh.size(), bak);
        return failed(error);
    }
    for (int n = 3; n >= 0; --n) {
        const QString from = n == 0 ? bak : bak + QString::number(n);
        if (!QFileInfo::exists(from))
            continue;
        if (!ops.rename(from, bak + QString::number(n + 1), &error)) {
            QFile::remove(fresh);
            return failed(error);
        }
    }
    if (!ops.rename(fresh, bak, &error)) {
        QFile::remove(fresh);
        return failed(error);
    }
    return BackupResult();
}
