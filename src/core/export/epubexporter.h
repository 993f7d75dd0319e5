#pragma once

#include "core/export/exportcommon.h"

#include <QDateTime>
#include <QString>

struct EpubOptions
{
    /** The book's stable identity: a UUID, or another URN; empty derives one from the path. */
    QString identifier;
    /** The language tag; empty means Italian. */
    QString language;
    /** A JPEG, PNG or GIF picture for the cover; empty for none. */
    QString coverPath;
    /** The modification date of the metadata; invalid means now. */
    QDateTime modified;
};

/**
 * The EPUB 3 e-book: a title page, the paragraphs in number order with their formatting, every
 * link an internal link, a table of contents by number (with titles where paragraphs have them),
 * metadata from the book header, a stylesheet and an optional cover.
 */
class EpubExporter
{
public:
    /** Paragraphs per content document: readers handle a few hundred small files poorly. */
    static constexpr int kChunk = 50;

    static QString path(const QString &filename) { return filename + QStringLiteral(".epub"); }

    /** The archive's bytes; empty with `error` set when the options cannot be used. */
    static QByteArray bytes(const ExportBook &book, const EpubOptions &options, QString *error);

    static ExportResult write(const ExportBook &book, const EpubOptions &options,
                              const QString &path);
};
