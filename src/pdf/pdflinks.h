#pragma once

#include <QByteArray>
#include <QIODevice>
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

/** A page of a part (from 0). */
struct PdfPageRef
{
    int part = 0;
    int index = 0;
};

namespace pdflinks {

/**
 * Joins the parts of a PDF, their pages in the order `pages` gives (a page drawn in pieces, in
 * several parts, is put together from them, each piece over the one before), adds the named
 * destinations to the document's name tree and the links as jumps to them (a link to a name with
 * no destination is left out: it could lead nowhere), puts `author` into the document
 * information and writes the document to `out` as it goes. The first part's information and
 * catalogue are kept. Returns false with `error` set when a part cannot be read or `out` cannot
 * be written.
 *
 * The parts are what QPdfWriter writes (every object written out in full, a cross-reference
 * table), read where they lie a window at a time; their objects are copied as they are,
 * streams untouched, only renumbered (a stream's length written in place). So time and memory go
 * with the bytes copied, whatever the number of pages and links.
 */
bool join(const QList<QIODevice *> &parts, const QList<QList<PdfPageRef>> &pages,
          const QList<PdfDestination> &destinations, const QList<PdfLink> &links,
          const QString &author, QIODevice *out, QString *error);

} // namespace pdflinks
