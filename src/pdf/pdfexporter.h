#pragma once

#include "core/export/exportcommon.h"
#include "core/export/pdfoptions.h"

#include <QString>
#include <QStringList>

/**
 * The PDF for print and reading on screen: a title page from the book header, then the
 * paragraphs in number order, each under its number, with their formatting. Every paragraph is a
 * named destination "p<number>" and every link a jump to it; the fonts are embedded.
 *
 * Qt lays the book out (QTextDocument on QPdfWriter) in many small documents, for its layout
 * stalls once a document grows past some 8 million device units (at 1200 dpi); the paragraphs are
 * measured there and cut into pages here. Threads share the documents out, each drawing into a
 * PDF of its own; those are joined as the file is written, with the links made jumps to named
 * destinations.
 */
class PdfExporter
{
public:
    static QString path(const QString &filename) { return pdfPath(filename); }

    /** The page sizes offered, by the names settings and the command line use. */
    static QStringList pageSizeNames();

    /** The largest margin allowed: the text keeps at least this much room on a page. */
    static constexpr int kMinTextMm = 40;

    /** The document's bytes; empty with `error` set when the options cannot be used. */
    static QByteArray bytes(const ExportBook &book, const PdfOptions &options, QString *error);

    static ExportResult write(const ExportBook &book, const PdfOptions &options,
                              const QString &path);

    /** Gives the table of export formats its PDF writer; each program that links this library
     * calls it once at start. */
    static void registerExport();
};
