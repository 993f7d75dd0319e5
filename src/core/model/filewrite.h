#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

/** The name that stands for standard output (and standard input) on the command line. */
inline QString StandardStreamName()
{
    return QStringLiteral("-");
}

/**
 * True when `path` is written straight, with no temporary beside it: "-" (standard output), a
 * character device or a pipe, and any path under /dev or /proc (a name such as /dev/stdout leads
 * to whatever the caller was handed, which may be a file another program holds open).
 */
bool IsStreamTarget(const QString &path);

/**
 * Writes `bytes` to `path` whole. A stream target is written straight; a file goes first to a
 * temporary beside it that takes its place only once complete, so a failure leaves the old file
 * as it was. Empty on success, else the system's reason ("No space left on device").
 */
QString WriteWhole(const QString &path, const QByteArray &bytes);

/**
 * As WriteWhole; for a file, `beforeReplace` runs once the new one is complete, just before it
 * takes the old one's place (to keep the old one as a backup copy, say). A non-empty answer
 * cancels the write, the old file kept, and is returned as the reason.
 */
QString WriteWhole(const QString &path, const QByteArray &bytes,
                   const std::function<QString()> &beforeReplace);

/**
 * As WriteWhole for output too large to hold at once: `produce` writes it to the device it is
 * given and returns why it could not (empty when it could). A stream target is written straight,
 * a file through a temporary that takes its place only when complete.
 */
QString WriteStreamed(const QString &path, const std::function<QString(QIODevice &)> &produce);
