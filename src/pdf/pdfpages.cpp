#include "pdfpages.h"

namespace pdfpages {

QList<QList<Slot>> paginate(const QList<Paragraph> &paragraphs, double height, int firstPage)
{
    QList<QList<Slot>> out;
    out.reserve(paragraphs.size());
    int page = firstPage;
    double next = 0; // where the next paragraph's first line would stand on `page`
    for (const Paragraph &para : paragraphs) {
        QList<Slot> slots(para.lines.size());
        double origin = next;
        for (qsizetype l = 0; l < para.lines.size(); ++l) {
            const Line &line = para.lines.at(l);
            double top = origin + line.top;
            // A line already at the top of its page stays there, however high it is.
            if (top + line.height > height && top > 0) {
                ++page;
                if (l > 0 && l <= para.keep && slots.at(0).y > 0) {
                    // The number (and title) would end the page alone: all of it goes over.
                    origin = 0;
                    l = -1;
                    continue;
                }
                origin = -line.top;
                top = 0;
            }
            slots[l] = Slot{page, top};
        }
        out.append(slots);
        next = origin + para.advance;
    }
    return out;
}

} // namespace pdfpages
