#pragma once

#include <QString>
#include <QUuid>

class IniFile;

/**
 * What features know of a book beyond its file: its language (for spell-check and publishing)
 * and a stable identity (for publishing and Twee). The book file's format has no place for them,
 * so they are kept per book in the settings file, under a section named after the book's
 * canonical path.
 */
struct BookProfile
{
    QUuid id;
    /** A language tag such as "it_IT"; empty for the interface's language. */
    QString language;

    bool operator==(const BookProfile &other) const
    {
        return id == other.id && language == other.language;
    }
};

namespace bookprofile {

/** The settings section of the book at `bookPath` (its canonical path when it exists). */
QString sectionFor(const QString &bookPath);

/** The profile kept for `bookPath` in `settingsFile`; a null id when none is kept. */
BookProfile load(const QString &settingsFile, const QString &bookPath);

/** Puts the profile of `bookPath` into `ini`, leaving every other line alone. */
void write(IniFile &ini, const QString &bookPath, const BookProfile &profile);

/** Keeps the profile of `bookPath` in `settingsFile`, leaving every other line of the file alone.
 */
bool store(const QString &settingsFile, const QString &bookPath, const BookProfile &profile);

} // namespace bookprofile
