#pragma once

#include "core/export/exportcommon.h"

#include <QString>

struct TweeOptions
{
    /** The book's stable identity (a UUID), the story's IFID; empty derives one from the path. */
    QString identifier;
};

/**
 * Twee 3, the text form of Twine stories: one passage per paragraph, named by its number, with
 * its title (and note) in the passage's metadata, its flags as tags and each link as [[N]].
 * StoryTitle and StoryData come from the book header; the plain text is written, not the RTF.
 */
class TweeExporter
{
public:
    static QString path(const QString &filename) { return filename + QStringLiteral(".twee"); }

    /** The tags of the three flags, as Twee writes them. */
    static QString fixedTag() { return QStringLiteral("fixed"); }
    static QString deadlyTag() { return QStringLiteral("deadly"); }
    static QString finalTag() { return QStringLiteral("final"); }

    /**
     * The story's bytes (UTF-8, LF). Empty with `error` set when the book cannot be a story:
     * several paragraphs share a number (passage names must be unique).
     */
    static QByteArray bytes(const ExportBook &book, const TweeOptions &options, QString *error);

    static ExportResult write(const ExportBook &book, const TweeOptions &options,
                              const QString &path);
};
