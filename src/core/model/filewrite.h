#pragma once

#include <QByteArray>
#include <QString>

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
