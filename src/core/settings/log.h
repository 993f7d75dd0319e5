#pragma once

#include <QDateTime>
#include <QString>

/**
 * Appends one line to the diagnostic log rfx.log when `debuglevel` (1 errors and refusals,
 * 2 warnings, 3 tracing) is at most the configured level. A log that cannot be written drops the
 * line: diagnostics never stop the work they describe.
 */
void Log(const QString &zona, const QString &stringa, int debuglevel);

namespace DiagnosticLog {

/** The configured level (the setting DEBUGLEVEL); 0 or less writes nothing. */
void setLevel(int level);
int level();
/** The log file; by default rfx.log in the writable log folder. */
void setPath(const QString &path);
QString path();
/** One log line without its line end: date and time, " - ", zone padded to 15, " - ", text. */
QString formatLine(const QDateTime &when, const QString &zona, const QString &stringa);

} // namespace DiagnosticLog
