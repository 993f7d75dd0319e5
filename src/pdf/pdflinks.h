#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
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

/** A clickable box on a page (from 0), in points from the page's left and top edges, that
 * jumps to the named destination. */
struct PdfLink
{
    QString name;
    int page = 0;
    QRectF box;
};

namespace pdflinks {

/**
 * Joins the parts of a PDF, page after page, adds the named destinations to the document's
 * name tree and the links as jumps to them (a link to a name with no destination is left out:
 * it could lead nowhere), and puts `author` into the document information. Returns the new
 * bytes, or empty bytes with `error` set when a part cannot be read.
 */
QByteArray join(const QList<QByteArray> &parts, const QList<PdfDestination> &destinations,
                const QList<PdfLink> &links, const QString &author, QString *error);

} // namespace pdflinks
