#pragma once

#include "core/export/exportcommon.h"
#include "core/export/pdfoptions.h"
#include "core/export/playexporter.h"
#include "core/export/rtfexporter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

/** The choices of every export; each format reads the ones marked with its name. */
struct ExportOptions
{
    /** rtf: titles, each paragraph's own formatting, the style sheet. */
    RtfExportOptions rtf;
    /** dot: 0 the plain graph and the block diagram, 1 the block diagram alone. */
    int graphType = 0;
    /** dot: the size of the graph. */
    int graphX = 40;
    int graphY = 40;
    /** epub, play, twee: the book's identity; empty derives one from the book file's path. */
    QString identifier;
    /** epub, play: the language tag; empty means Italian. */
    QString language;
    /** play: the page's own words; read before the work goes to a worker, which translates
     * nothing. */
    PlayLabels labels;
    /** play: a choice whose condition fails is hidden rather than shown disabled. */
    bool hideLocked = false;
    /** epub: a JPEG, PNG or GIF cover; empty for none. */
    QString coverPath;
    /** pdf: page, margins and font. */
    PdfOptions pdf;
};

/**
 * One export format as the command line and the window both use it. Every format is written by
 * one function of the same shape, from an `ExportBook` over a copy of the book, so that the work
 * may run on a worker while the book is edited.
 */
struct ExportFormat
{
    using Writer = ExportResult (*)(const ExportBook &book, const ExportOptions &options,
                                    const QString &out);

    /** The name the command line knows it by: "html", "html-pages", "pdf"... */
    QString name;
    /**
     * True when it writes several files: `out` is then the folder they go in, and they keep the
     * names they have beside the book (BOOK_001.html, BOOK.dot).
     */
    bool folder = false;
    /** True when it reads the paragraphs' formatting (their stored RTF), not only their text. */
    bool richText = false;
    /**
     * Where it writes: `chosen` when there is one (a file, or the folder of a folder format; RTF
     * adds its suffix), else beside the book: the file named after it, or its folder.
     */
    QString (*path)(const QString &chosen, const QString &bookPath) = nullptr;
    /** Every file it writes at `out`, so that none is a file the export reads. */
    QStringList (*files)(const ExportBook &book, const ExportOptions &options,
                         const QString &out) = nullptr;
    Writer write = nullptr;

    QString defaultPath(const QString &bookPath) const { return path(QString(), bookPath); }
};

namespace exportformats {

/** Every format, in the order the command line lists them. */
const QList<ExportFormat> &all();

/** The format of that name; null when there is none. */
const ExportFormat *find(QStringView name);

/** The format of a name the program itself gives, which the table holds. */
const ExportFormat &get(QStringView name);

/**
 * Gives the PDF its writer. The PDF is laid out with QtGui, which the core does not link: the
 * programs that link the PDF library set it once at start (`PdfExporter::registerExport()`).
 * Until then the PDF fails with a message that says so.
 */
void setPdfWriter(ExportFormat::Writer writer);

/**
 * The path the files of a folder format are named after in `folder`: the book file's name in
 * that folder; in the book's own folder, the book's path as given.
 */
QString baseIn(const QString &folder, const QString &bookPath);

} // namespace exportformats
