#pragma once

#include <QString>

/** How the PDF is laid out; what both the window and the command line choose. */
struct PdfOptions
{
    /** A page size name from PdfExporter::pageSizeNames(). */
    QString pageSize = QStringLiteral("A5");
    /** The same margin on every side, in millimetres. */
    int marginMm = 15;
    /** The body font; an empty family takes the system's serif face. */
    QString fontFamily;
    int fontSize = 11;
    /** The language of the adventure sheet and of the game notes; empty: the book's. */
    QString language;
    /** How many threads share the layout and drawing; 0 chooses from the book and the cores. */
    int parts = 0;
    /** The most text, in characters, that one laid-out document holds; 0 for the usual.
     * Smaller documents change nothing on the pages, which the tests check. */
    int documentChars = 0;
};

/** Where the PDF of the book file `filename` goes by default. */
inline QString pdfPath(const QString &filename)
{
    return filename + QStringLiteral(".pdf");
}
