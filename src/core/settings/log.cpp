/*
 * Keeps the log's level and path in one shared state guarded by a mutex, and appends lines to the
 * log file. Log compares the level, takes the path (AppPaths::logFile() unless one was set), and
 * formats the line in Windows-1252 with CRLF. It then opens and appends under the lock, so lines
 * from different threads do not interleave.
 */
#include "core/settings/log.h"

#include "core/settings/apppaths.h"
#include "core/text/win1252.h"

#include <QFile>
#include <QLocale>
#include <QMutex>

namespace {

struct LogState
{
    QMutex mutex;
    int level = 1;
    QString path;
};

LogState &state()
{
    static LogState s;
    return s;
}

} // namespace

namespace DiagnosticLog {

void setLevel(int level)
{
    QMutexLocker lock(&state().mutex);
    state().level = level;
}

int level()
{
    QMutexLocker lock(&state().mutex);
    return state().level;
}

void setPath(const QString &path)
{
    QMutexLocker lock(&state().mutex);
    state().path = path;
}

QString path()
{
    QMutexLocker lock(&state().mutex);
    if (state().path.isEmpty())
        state().path = AppPaths::logFile();
    return state().path;
}

QString formatLine(const QDateTime &when, const QString &zona, const QString &stringa)
{
    QString stamp = QLocale::system().toString(when.date(), QLocale::ShortFormat);
    // A time of exactly midnight is left out, so a date-only value prints just the date.
    if (when.time().msecsSinceStartOfDay() != 0)
        stamp += QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
    // leftJustified pads the zone to 15 characters but never cuts a longer one.
    return stamp + QStringLiteral(" - ") + zona.leftJustified(15, QLatin1Char(' ')) +
           QStringLiteral(" - ") + stringa;
}

} // namespace DiagnosticLog

void Log(const QString &zona, const QString &stringa, int debuglevel)
{
    if (debuglevel > DiagnosticLog::level())
        return;
    const QString file = DiagnosticLog::path();
    QByteArray line =
        win1252::encode(DiagnosticLog::formatLine(QDateTime::currentDateTime(), zona, stringa));
    line.append("\r\n", 2);
    QMutexLocker lock(&state().mutex);
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line); // a failure drops the line and the caller goes on
}
