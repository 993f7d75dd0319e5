#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/** Where a named destination points: a page (from 0) and a spot on it, in points from the
 * page's left and top edges. */
struct PdfDestination
{
    QString name;
    int page = 0;
    double left = 0;
    double top = 0;
};

namespace pdflinks {

/**
 * Rewrites a PDF so that its internal links really jump: every link annotation whose address is
 * "#NAME" becomes a GoTo action to the named destination NAME, the destinations are added to the
 * document's name tree, and a link to a name with no destination is removed (it could only open
 * a browser on nothing). `author` goes into the document information. Returns the new bytes, or
 * empty bytes with `error` set when the PDF cannot be read.
 */
QByteArray resolveInternalLinks(const QByteArray &pdf, const QList<PdfDestination> &destinations,
                                const QString &author, QString *error);

} // namespace pdflinks
