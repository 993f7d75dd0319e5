/*
 * Writes output to a path by one of two routes: straight to a stream (standard output, a device, a
 * pipe, or anything under /dev or /proc), or, for an ordinary file, through a QSaveFile temporary
 * that replaces the old file only on commit. IsStreamTarget chooses the route. WriteWhole writes a
 * ready byte array, and WriteStreamed hands a device to a producer callback. Both return failure
 * as text, empty meaning success, and prefer errno's reason when Qt's is empty or generic, which
 * is why errno is cleared before each step.
 */
#include "core/model/filewrite.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** Writes every byte to `fd`; 0 when done, else the errno of the failure. */
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // Loops because write may store fewer bytes than asked; a call interrupted by a signal (EINTR)
    // is retried, and any other failure returns its errno at once.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
}

/** The system's reason for a failed write when there is one, else Qt's. */
QString reasonOf(const QFileDevice &file, int error)
{
    // Qt's text is replaced only when an errno is known and Qt's text is empty, the generic
    // qt_error_string(-1) text, or contains "Unknown error".
    const QString qtReason = file.errorString();
    return error && (qtReason.isEmpty() || qtReason == qt_error_string(-1) ||
                     qtReason.contains(QLatin1String("Unknown error")))
               ? qt_error_string(error)
               : qtReason;
}

} // namespace

bool IsStreamTarget(const QString &path)
{
    if (path == StandardStreamName())
        return true;
    // Paths under /dev and /proc count without a stat, so a name such as /dev/stdout is written in
    // place and never replaced by a temporary.
    if (path.startsWith(QLatin1String("/dev/")) || path.startsWith(QLatin1String("/proc/")))
        return true;
    struct stat st;
    // A path that cannot be stat-ed, such as one not yet existing, is treated as an ordinary file.
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return false;
    return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

QString WriteWhole(const QString &path, const QByteArray &bytes)
{
    return WriteWhole(path, bytes, {});
}

QString WriteWhole(const QString &path, const QByteArray &bytes,
                   const std::function<QString()> &beforeReplace)
{
    if (IsStreamTarget(path)) {
        if (path == StandardStreamName()) {
            // Anything the program printed before must come first.
            std::fflush(stdout);
            // Writes the descriptor directly, bypassing stdio, and leaves standard output open.
            const int error = writeAll(STDOUT_FILENO, bytes);
            return error ? qt_error_string(error) : QString();
        }
        // O_WRONLY without O_CREAT or O_TRUNC: the target must already exist.
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return qt_error_string(errno);
        int error = writeAll(fd, bytes);
        // A close failure is reported only when the write itself succeeded, so the first failure
        // wins.
        if (::close(fd) != 0 && !error)
            error = errno;
        return error ? qt_error_string(error) : QString();
    }
    // Qt's own message for a failed flush may be "Unknown error": keep the system's.
    QSaveFile file(path);
    // errno is cleared before each step so a value left by earlier calls is not taken for this
    // step's cause.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        // cancelWriting drops the temporary, so the old file stays untouched.
        file.cancelWriting();
        return error ? qt_error_string(error) : file.errorString();
    }
    // Runs once every byte is in the temporary but before commit, so a refusal still leaves the
    // old file.
    if (beforeReplace) {
        const QString refusal = beforeReplace();
        if (!refusal.isEmpty()) {
            file.cancelWriting();
            return refusal;
        }
    }
    errno = 0;
    // commit moves the temporary over the old file; on failure, errno's text is picked over an
    // empty or generic Qt one, as in reasonOf.
    if (!file.commit()) {
        const int error = errno;
        const QString qtReason = file.errorString();
        return error && (qtReason.isEmpty() || qtReason == qt_error_string(-1) ||
                         qtReason.contains(QLatin1String("Unknown error")))
                   ? qt_error_string(error)
                   : qtReason;
    }
    return QString();
}

QString WriteStreamed(const QString &path, const std::function<QString(QIODevice &)> &produce)
{
    if (IsStreamTarget(path)) {
        const bool standard = path == StandardStreamName();
        if (standard)
            std::fflush(stdout); // anything printed before comes first
        const int fd =
            standard ? STDOUT_FILENO : ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return qt_error_string(errno);
        // DontCloseHandle makes out.close() leave the descriptor open, so standard output is never
        // closed and any other descriptor is closed once, below.
        QFile out;
        QString error;
        if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                      QFileDevice::DontCloseHandle)) {
            error = out.errorString();
        } else {
            errno = 0;
            error = produce(out);
            // A device error overrides whatever produce returned.
            if (out.error() != QFileDevice::NoError)
                error = reasonOf(out, errno);
            out.close();
        }
        if (!standard && ::close(fd) != 0 && error.isEmpty())
            error = qt_error_string(errno);
        return error;
    }
    // Opened without Unbuffered here, so a write failure may surface only at commit, where
    // reasonOf reads it.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString error = produce(file);
    if (file.error() != QFileDevice::NoError)
        error = reasonOf(file, errno);
    // Either a producer refusal or a device error discards the temporary.
    if (!error.isEmpty()) {
        file.cancelWriting();
        return error;
    }
    errno = 0;
    if (!file.commit())
        return reasonOf(file, errno);
    return QString();
}
