#pragma once

#include <QList>

/**
 * Page breaking for the PDF: paragraphs laid out on an endless strip are cut into pages. Each
 * paragraph is measured once, on its own; cutting only moves whole lines, so paragraphs laid out
 * on different threads, or laid out again, land on the same spot of the same page.
 */
namespace pdfpages {

struct Line
{
    /** Top edge, from the top of the paragraph's first line. */
    double top = 0;
    double height = 0;
};

struct Paragraph
{
    QList<Line> lines;
    /** From the top of the first line to the top of the next paragraph's first line. */
    double advance = 0;
    /** The first lines (number and title) that never end a page without the line after them. */
    int keep = 1;
};

struct Slot
{
    int page = 0;
    /** Top edge of the line, from the top of the page's text area. */
    double y = 0;
};

/**
 * Where every line of `paragraphs` goes, starting at the top of page `firstPage`, on pages whose
 * text area is `height` high. A line that would cross the bottom of a page starts the next one;
 * a number or title that would be left alone at the bottom of a page goes over with its first
 * lines. A line higher than a page stands alone on its own page.
 */
QList<QList<Slot>> paginate(const QList<Paragraph> &paragraphs, double height, int firstPage);

} // namespace pdfpages
