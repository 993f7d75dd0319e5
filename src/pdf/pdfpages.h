#pragma once

#include <QList>

/**
 * Page breaking for the PDF: paragraphs laid out on an endless strip are cut into pages. Each
 * paragraph is measured on its own; cutting only moves whole lines, so paragraphs laid out on
 * different threads, in different documents, or laid out again, land on the same spot of the same
 * page.
 */
namespace pdfpages {

struct Line
{
    /** Top edge, from the top of the paragraph's first line. */
    double top = 0;
    double height = 0;
};

/**
 * A paragraph, or a stretch of one: a paragraph too long for one document comes in several, each
 * after the one before as its advance says.
 */
struct Paragraph
{
    QList<Line> lines;
    /** From the top of the first line to the top of the next paragraph's (or stretch's) first
     * line. */
    double advance = 0;
    /** The first lines (number and title) that never end a page without the line after them; 0
     * for a stretch that continues a paragraph. */
    int keep = 1;
};

struct Slot
{
    int page = 0;
    /** Top edge of the line, from the top of the page's text area. */
    double y = 0;
};

/**
 * Places paragraphs one after the other on pages whose text area is `height` high. A line that
 * would cross the bottom of a page starts the next one; a number or title that would be left
 * alone at the bottom of a page goes over with its first lines. A line higher than a page stands
 * alone on its own page.
 */
class Paginator
{
public:
    explicit Paginator(double height = 0, int firstPage = 0) : m_height(height), m_page(firstPage)
    {}

    /** Where each line of `paragraph` goes. */
    QList<Slot> place(const Paragraph &paragraph);

    /** The next paragraph starts `y` below the top of the current page. */
    void setNext(double y) { m_next = y; }
    /** The next paragraph starts at the top of a new page. */
    void breakPage()
    {
        ++m_page;
        m_next = 0;
    }

private:
    double m_height;
    int m_page;
    double m_next = 0; // where the next paragraph's first line would stand on `m_page`
};

/** Every line of `paragraphs` placed from the top of page `firstPage`. */
QList<QList<Slot>> paginate(const QList<Paragraph> &paragraphs, double height, int firstPage);

} // namespace pdfpages
