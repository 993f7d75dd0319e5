#pragma once

#include "export/exportcommon.h"
#include "export/pdfoptions.h"

#include <QString>
#include <QStringList>

/**
 * The PDF for print and reading on screen: a title page from the book header, then the
 * paragraphs in number order, each under its number, with their formatting. Every paragraph is a
 * named destination "p<number>" and every link a jump to it; the fonts are embedded.
 *
 * Qt lays the book out (QTextDocument on QPdfWriter) and writes its links as web addresses
 * "#p12". The paragraphs are measured on one endless strip and cut into pages here, so a long
 * book is laid out and drawn by several threads, each into its own PDF; libqpdf joins those and
 * turns the links into jumps to named destinations.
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
};
