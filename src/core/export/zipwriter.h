#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

/** One member of a zip archive. */
struct ZipEntry
{
    QString name;
    QByteArray data;
    /** Stored as it is, not compressed (an e-book's "mimetype" must be). */
    bool stored = false;
};

/**
 * Builds a zip archive in memory, members in the given order, every one dated `time`, so that
 * the same input gives the same bytes. Empty with `error` set when the archive cannot be made.
 */
QByteArray makeZip(const QList<ZipEntry> &entries, const QDateTime &time, QString *error);
