#include "pdf/pdfpages.h"

namespace pdfpages {

QList<Slot> Paginator::place(const Paragraph &para)
{
    QList<Slot> slots(para.lines.size());
    double origin = m_next;
    for (qsizetype l = 0; l < para.lines.size(); ++l) {
        const Line &line = para.lines.at(l);
        double top = origin + line.top;
        // A line already at the top of its page stays there, however high it is.
        if (top + line.height > m_height && top > 0) {
            ++m_page;
            if (l > 0 && l <= para.keep && slots.at(0).y > 0) {
                // The number (and title) would end the page alone: all of it goes over.
                origin = 0;
                l = -1;
                continue;
            }
            origin = -line.top;
            top = 0;
        }
        slots[l] = Slot{m_page, top};
    }
    m_next = origin + para.advance;
    return slots;
}

QList<QList<Slot>> paginate(const QList<Paragraph> &paragraphs, double height, int firstPage)
{
    Paginator paginator(height, firstPage);
    QList<QList<Slot>> out;
    out.reserve(paragraphs.size());
    for (const Paragraph &para : paragraphs)
        out.append(paginator.place(para));
    return out;
}

} // namespace pdfpages
