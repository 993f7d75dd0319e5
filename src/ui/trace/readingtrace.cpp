/*
 * A string-list model of visited keys: record appends only while tracing, append always adds a
 * last row, clear empties it.
 */
#include "ui/trace/readingtrace.h"

void ReadingTrace::setTracing(bool on)
{
    if (on == m_tracing)
        return;
    m_tracing = on;
    Q_EMIT tracingChanged(on);
}

void ReadingTrace::record(const QString &key)
{
    if (m_tracing)
        append(key);
}

void ReadingTrace::append(const QString &key)
{
    const int row = rowCount();
    insertRows(row, 1);
    setData(index(row, 0), key);
}

void ReadingTrace::clear()
{
    setStringList({});
}
