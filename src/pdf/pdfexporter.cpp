#include "pdfexporter.h"

#include "export/publishcommon.h"
#include "i18n/trmsg.h"
#include "model/listaparagrafi.h"
#include "pdflinks.h"
#include "pdfpages.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSemaphore>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <vector>

namespace {

struct NamedSize
{
    const char *name;
    QPageSize::PageSizeId id;
};

// A5 first: the usual gamebook size.
constexpr NamedSize kSizes[] = {
    {"A5", QPageSize::A5},       {"A4", QPageSize::A4},
    {"A6", QPageSize::A6},       {"B5", QPageSize::B5},
    {"B6", QPageSize::B6},       {"Letter", QPageSize::Letter},
    {"Legal", QPageSize::Legal}, {"Executive", QPageSize::ExecutiveStandard},
};

bool sizeId(const QString &name, QPageSize::PageSizeId *id)
{
    for (const NamedSize &s : kSizes) {
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
            *id = s.id;
            return true;
        }
    }
    return false;
}

const QString kStyle = QStringLiteral(
    "h1.book { font-size: x-large; text-align: center; margin-top: 120px; }\n"
    "p.author { text-align: center; font-size: large; margin-top: 24px; }\n"
    "p.version { text-align: center; }\n"
    "h2 { font-size: large; text-align: center; margin-top: 18px; margin-bottom: 6px; }\n"
    "p.title { text-align: center; font-style: italic; }\n"
    "p { margin-top: 3px; margin-bottom: 3px; }\n"
    "p.center { text-align: center; }\n"
    "p.right { text-align: right; }\n"
    "p.justify { text-align: justify; }\n"
    "a.choice { color: #000000; font-weight: bold; text-decoration: none; }\n");

/** What every part of the work reads: the paragraphs in print order and how to write them. */
struct Job
{
    const ExportBook *book = nullptr;
    QList<const TParagrafo *> ordered;
    /** Whether each paragraph carries its number's destination: the first of a number does. */
    QList<bool> anchored;
    QSet<qint32> numbers;
    QPageLayout pageLayout;
    QFont font;

    /** One paragraph's HTML: its number as a heading, its title, its text. */
    QString html(qsizetype i) const
    {
        const TParagrafo &p = *ordered.at(i);
        QString out =
            QStringLiteral("<h2>") + QString::number(p.numero) + QStringLiteral("</h2>\n");
        if (hasTitle(i))
            out += QStringLiteral("<p class=\"title\">") + publish::escape(p.titolo) +
                   QStringLiteral("</p>\n");
        // A link to a number given twice leads to the first paragraph of that number.
        out += publish::bodyHtml(p, book->symbols, [this](qint32 to) {
            return numbers.contains(to) ? QStringLiteral("#p") + QString::number(to) : QString();
        });
        return out;
    }

    bool hasTitle(qsizetype i) const { return !ordered.at(i)->titolo.trimmed().isEmpty(); }
};

void prepare(QTextDocument &doc, const Job &job)
{
    doc.setUndoRedoEnabled(false);
    doc.setDefaultFont(job.font);
    doc.setDefaultStyleSheet(kStyle);
    doc.setDocumentMargin(0); // the page layout holds the margins
}

/** Lays `doc` out on `device`, `size` wide (and high, for pages; -1 for one endless strip). */
void layOut(QTextDocument &doc, QPaintDevice *device, const QSizeF &size)
{
    // Layouts keep their shaped glyphs for the drawing, which would otherwise shape them again.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    doc.documentLayout()->setPaintDevice(device);
    doc.setPageSize(size);
    doc.documentLayout()->documentSize(); // the whole document, now
}

/** Draws one laid-out line with its top at `y` of the current page. */
void drawLine(QPainter &painter, const QTextLayout &layout, int index, double y)
{
    const QTextLine line = layout.lineAt(index);
    const QPointF at = layout.position();
    painter.setTransform(QTransform::fromTranslate(0, y - at.y() - line.y()));
    line.draw(&painter, at);
}

/**
 * Consecutive paragraphs laid out in one document on an endless strip: for each paragraph its
 * lines, measured from its own first line. An empty heading closes the strip, so the last
 * paragraph's advance is measured like every other's.
 */
class Galley
{
public:
    struct Ref
    {
        const QTextLayout *layout;
        int index;
        int block;
    };

    /** A link within a block: where it starts, how long it is, where it leads ("#p12"). */
    struct Link
    {
        int start;
        int length;
        QString href;
    };

    Galley(const Job &job, qsizetype from, qsizetype to, QPaintDevice *device, double width)
        : m_from(from)
    {
        QString html = QStringLiteral("<html><body>");
        for (qsizetype i = from; i < to; ++i)
            html += job.html(i);
        html += QStringLiteral("<h2>&nbsp;</h2></body></html>");
        prepare(m_doc, job);
        m_doc.setHtml(html);
        takeLinks();
        layOut(m_doc, device, QSizeF(width, -1));

        double origin = 0;
        qsizetype current = from - 1;
        int blockInParagraph = 0;
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            const double y = layout->position().y();
            if (block.blockFormat().headingLevel() == 2) {
                const double top = y + (layout->lineCount() ? layout->lineAt(0).y() : 0.0);
                if (current >= from)
                    m_shapes.last().advance = top - origin;
                if (++current == to)
                    break; // the closing heading
                origin = top;
                blockInParagraph = 0;
                m_shapes.append(pdfpages::Paragraph());
                m_refs.append(QList<Ref>());
                m_shapes.last().keep = 0;
            }
            if (current < from)
                continue;
            pdfpages::Paragraph &shape = m_shapes.last();
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QTextLine line = layout->lineAt(l);
                shape.lines.append(pdfpages::Line{y + line.y() - origin, line.height()});
                m_refs.last().append(Ref{layout, l, block.blockNumber()});
            }
            // The number, and the title after it, stay with the text that follows.
            if (blockInParagraph == 0 || (blockInParagraph == 1 && job.hasTitle(current)))
                shape.keep += layout->lineCount();
            ++blockInParagraph;
        }
    }

    /**
     * Links are drawn as plain text and noted: the writer would make each one a web address,
     * and the jumps are added to the finished pages instead.
     */
    void takeLinks()
    {
        struct Span
        {
            int position;
            int length;
        };
        QList<Span> anchors;
        m_links.resize(m_doc.blockCount());
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isAnchor())
                    continue;
                anchors.append(Span{fragment.position(), fragment.length()});
                if (!format.anchorHref().isEmpty())
                    m_links[block.blockNumber()].append(Link{fragment.position() - block.position(),
                                                             fragment.length(),
                                                             format.anchorHref()});
            }
        }
        QTextCursor cursor(&m_doc);
        QTextCharFormat plain;
        plain.setAnchor(false);
        plain.setAnchorHref(QString());
        for (const Span &span : std::as_const(anchors)) {
            cursor.setPosition(span.position);
            cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(plain);
        }
    }

    const QList<Link> &links(int block) const { return m_links.at(block); }

    bool holds(qsizetype paragraph) const
    {
        return paragraph >= m_from && paragraph - m_from < m_refs.size();
    }
    const QList<pdfpages::Paragraph> &shapes() const { return m_shapes; }
    Ref line(qsizetype paragraph, qsizetype l) const { return m_refs.at(paragraph - m_from).at(l); }

private:
    QTextDocument m_doc;
    QList<QList<Link>> m_links; // by block
    qsizetype m_from;
    QList<pdfpages::Paragraph> m_shapes;
    QList<QList<Ref>> m_refs;
};

/** A line of the book on its page: which paragraph, which of its lines, where. */
struct Placed
{
    qsizetype paragraph;
    qsizetype line;
    double y;
};

/** One page of the book (counted from 0) and its lines, in order. */
struct Page
{
    int number;
    QList<Placed> lines;
};

/**
 * One share of the work, on its own thread: its paragraphs laid out on its own PDF writer, then
 * the pages whose first line is one of them drawn there. The parts' PDFs are joined afterwards.
 */
class Part
{
public:
    Part(const Job &job, qsizetype from, qsizetype to) : m_job(job), m_from(from), m_to(to) {}

    /** The writer, and the paragraphs measured on it. */
    void layOut()
    {
        m_buffer = std::make_unique<QBuffer>(&m_bytes);
        m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
        m_writer->setPageLayout(m_job.pageLayout);
        m_writer->setTitle(publish::displayTitle(*m_job.book));
        m_writer->setCreator((QStringLiteral("Ramifex ") + m_job.book->programVersion).trimmed());
        m_body = QSizeF(m_writer->width(), m_writer->height());
        m_toPoints = 72.0 / m_writer->resolution();
        m_galley = std::make_unique<Galley>(m_job, m_from, m_to, m_writer.get(), m_body.width());
    }

    /** The text area of a page, in the writer's units. */
    QSizeF bodySize() const { return m_body; }
    double toPoints() const { return m_toPoints; }
    const QList<pdfpages::Paragraph> &shapes() const { return m_galley->shapes(); }

    /** The title page, drawn by the first part before its paragraphs; returns its page count. */
    int layOutTitle()
    {
        m_title = std::make_unique<QTextDocument>();
        prepare(*m_title, m_job);
        m_title->setHtml(QStringLiteral("<html><body>") + publish::titlePageHtml(*m_job.book) +
                         QStringLiteral("</body></html>"));
        ::layOut(*m_title, m_writer.get(), bodySize());
        return m_title->pageCount();
    }

    /**
     * Draws the title (for the first part) and `pages`, in order; returns the PDF, or nothing
     * when there is no page to draw. The links drawn are noted in `links`.
     */
    QByteArray draw(const QList<Page> &pages, QList<PdfLink> *links)
    {
        if (pages.isEmpty() && !m_title) {
            release();
            return {};
        }
        // Paragraphs of later parts that share this part's last page are laid out here again:
        // a document is only ever touched by the thread that made it.
        qsizetype borrowedFrom = -1;
        qsizetype borrowedTo = -1;
        for (const Page &page : pages) {
            for (const Placed &p : page.lines) {
                if (p.paragraph >= m_to) {
                    if (borrowedFrom < 0)
                        borrowedFrom = p.paragraph;
                    borrowedTo = p.paragraph + 1;
                }
            }
        }
        std::unique_ptr<Galley> borrowed;
        if (borrowedFrom >= 0)
            borrowed = std::make_unique<Galley>(m_job, borrowedFrom, borrowedTo, m_writer.get(),
                                                m_body.width());

        const QRectF paint = m_job.pageLayout.paintRectPoints();
        m_buffer->open(QIODevice::WriteOnly);
        {
            QPainter painter(m_writer.get());
            painter.setPen(Qt::black); // whatever the desktop's colours; the text's own stay
            bool first = true;
            if (m_title) {
                drawTitle(painter);
                first = false;
            }
            for (const Page &page : pages) {
                if (!first)
                    m_writer->newPage();
                first = false;
                for (const Placed &p : page.lines) {
                    const Galley *from = m_galley->holds(p.paragraph)               ? m_galley.get()
                                         : borrowed && borrowed->holds(p.paragraph) ? borrowed.get()
                                                                                    : nullptr;
                    if (!from)
                        continue;
                    const Galley::Ref ref = from->line(p.paragraph, p.line);
                    drawLine(painter, *ref.layout, ref.index, p.y);

                    // Each link's box on this line, in points from the page's top left corner.
                    const QTextLine line = ref.layout->lineAt(ref.index);
                    const int start = line.textStart();
                    const int end = start + line.textLength();
                    const double x = ref.layout->position().x();
                    for (const Galley::Link &link : from->links(ref.block)) {
                        const int a = std::max(start, link.start);
                        const int b = std::min(end, link.start + link.length);
                        if (a >= b || !link.href.startsWith(QLatin1Char('#')))
                            continue;
                        const double x1 = line.cursorToX(a);
                        const double x2 = line.cursorToX(b);
                        links->append(PdfLink{
                            link.href.mid(1), page.number,
                            QRectF(paint.left() + (x + std::min(x1, x2)) * m_toPoints,
                                   paint.top() + p.y * m_toPoints, std::abs(x2 - x1) * m_toPoints,
                                   line.height() * m_toPoints)});
                    }
                }
            }
        }
        m_buffer->close();
        release();
        return m_bytes;
    }

private:
    /** Documents and writers end on the thread that made them, with their timers. */
    void release()
    {
        m_galley.reset();
        m_title.reset();
        m_writer.reset();
        m_buffer.reset();
    }

    void drawTitle(QPainter &painter)
    {
        // Each line is drawn on its own page only: a page clipped from a longer drawing would
        // still hold the hidden lines of its neighbours, and readers would find them twice.
        const double height = bodySize().height();
        double bottom = 0;
        for (QTextBlock block = m_title->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            if (layout->lineCount() > 0) {
                const QTextLine last = layout->lineAt(layout->lineCount() - 1);
                bottom = std::max(bottom, layout->position().y() + last.y() + last.height());
            }
        }
        // A title that fits stands a third of the way down its page, as books set it.
        const double shift = bottom <= height * 2 / 3 ? height / 3 : 0;
        int page = 0;
        for (QTextBlock block = m_title->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            for (int l = 0; l < layout->lineCount(); ++l) {
                const double top = layout->position().y() + layout->lineAt(l).y();
                const int on = int(std::floor(top / height));
                for (; page < on; ++page)
                    m_writer->newPage();
                drawLine(painter, *layout, l, top - on * height + shift);
            }
        }
    }

    const Job &m_job;
    qsizetype m_from;
    qsizetype m_to;
    QSizeF m_body;
    double m_toPoints = 1;
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<Galley> m_galley;
    std::unique_ptr<QTextDocument> m_title;
};

/** How many parts to share the work among: one per core for a long book. */
int partCount(int requested, qsizetype paragraphs)
{
    constexpr qsizetype kLeast = 100; // paragraphs a part must have to be worth a thread
    const qsizetype cores = std::clamp(QThread::idealThreadCount(), 1, 8);
    const qsizetype parts =
        requested > 0 ? requested : std::clamp<qsizetype>(paragraphs / kLeast, 1, cores);
    return int(std::clamp<qsizetype>(parts, 1, std::max<qsizetype>(1, paragraphs)));
}

/** Where the parts begin, so that each has about as much text to lay out. */
QList<qsizetype> splitPoints(const QList<const TParagrafo *> &ordered, int parts)
{
    QList<qsizetype> cuts{0};
    qint64 total = 0;
    for (const TParagrafo *p : ordered)
        total += p->testo.size() + 100;
    qint64 sum = 0;
    for (qsizetype i = 0; i < ordered.size() && cuts.size() < parts; ++i) {
        if (sum * parts >= total * cuts.size() && i > cuts.last())
            cuts << i;
        sum += ordered.at(i)->testo.size() + 100;
    }
    while (cuts.size() < parts)
        cuts << ordered.size();
    cuts << ordered.size();
    return cuts;
}

} // namespace

QStringList PdfExporter::pageSizeNames()
{
    QStringList out;
    for (const NamedSize &s : kSizes)
        out << QLatin1String(s.name);
    return out;
}

QByteArray PdfExporter::bytes(const ExportBook &book, const PdfOptions &options, QString *error)
{
    QPageSize::PageSizeId id = QPageSize::A5;
    if (!sizeId(options.pageSize.trimmed(), &id)) {
        *error = TrMsg(QStringLiteral("Formato di pagina sconosciuto:")) + QLatin1Char(' ') +
                 options.pageSize + QStringLiteral(" (") +
                 pageSizeNames().join(QStringLiteral(", ")) + QLatin1Char(')');
        return {};
    }
    const QPageSize pageSize(id);
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    if (options.marginMm < 0 || mm.width() - 2 * options.marginMm < kMinTextMm ||
        mm.height() - 2 * options.marginMm < kMinTextMm) {
        *error = TrMsg(QStringLiteral("Margini non validi per la pagina:")) + QLatin1Char(' ') +
                 QString::number(options.marginMm) + QStringLiteral(" mm");
        return {};
    }
    Job job;
    job.book = &book;
    job.pageLayout = QPageLayout(
        pageSize, QPageLayout::Portrait,
        QMarginsF(options.marginMm, options.marginMm, options.marginMm, options.marginMm),
        QPageLayout::Millimeter);
    job.font = QFont(options.fontFamily.isEmpty() ? QStringLiteral("serif") : options.fontFamily);
    job.font.setStyleHint(QFont::Serif);
    job.font.setPointSize(options.fontSize > 0 ? options.fontSize : 11);
    job.ordered = publish::numberOrder(*book.lista);
    job.anchored.reserve(job.ordered.size());
    for (const TParagrafo *p : std::as_const(job.ordered)) {
        job.anchored << !job.numbers.contains(p->numero);
        job.numbers.insert(p->numero);
    }

    // Long books are laid out and drawn by several threads, each on its own share of the
    // paragraphs and its own writer; page breaking in between sees them all.
    const int count = partCount(options.parts, job.ordered.size());
    const QList<qsizetype> cuts = splitPoints(job.ordered, count);
    std::vector<std::unique_ptr<Part>> parts;
    for (int i = 0; i < count; ++i)
        parts.push_back(std::make_unique<Part>(job, cuts.at(i), cuts.at(i + 1)));
    QList<QList<Page>> pagesOf(count);
    QList<QByteArray> pdfs(count);
    QList<QList<PdfLink>> linksOf(count);
    int titlePages = 0;
    const auto measure = [&](int i) {
        parts.at(size_t(i))->layOut();
        if (i == 0)
            titlePages = parts.front()->layOutTitle();
    };
    const auto draw = [&](int i) {
        pdfs[i] = parts.at(size_t(i))->draw(pagesOf.at(i), &linksOf[i]);
    };

    QList<QList<pdfpages::Slot>> slots;
    bool measuredAll = true;
    const auto paginate = [&] {
        QList<pdfpages::Paragraph> shapes;
        shapes.reserve(job.ordered.size());
        for (const auto &part : parts)
            shapes += part->shapes();
        // Every paragraph is a heading and what follows it; anything else could not be drawn.
        measuredAll = shapes.size() == job.ordered.size();
        if (!measuredAll)
            return;
        slots = pdfpages::paginate(shapes, parts.front()->bodySize().height(), titlePages);
        // Each page goes to the part that holds its first line.
        int owner = 0;
        int holder = 0;
        int lastPage = titlePages - 1;
        for (qsizetype p = 0; p < slots.size(); ++p) {
            while (owner + 1 < count && p >= cuts.at(owner + 1))
                ++owner;
            for (qsizetype l = 0; l < slots.at(p).size(); ++l) {
                const pdfpages::Slot &slot = slots.at(p).at(l);
                if (slot.page > lastPage) {
                    lastPage = slot.page;
                    holder = owner;
                    pagesOf[holder].append(Page{slot.page, {}});
                }
                pagesOf[holder].last().lines.append(Placed{p, l, slot.y});
            }
        }
    };

    if (count == 1) {
        measure(0);
        paginate();
        draw(0);
    } else {
        QSemaphore measured;
        QSemaphore paginated;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                measure(i);
                measured.release();
                paginated.acquire();
                draw(i);
            }));
            threads.back()->start();
        }
        measured.acquire(count);
        paginate();
        paginated.release(count);
        for (const auto &thread : threads)
            thread->wait();
    }
#ifdef __GLIBC__
    // The threads' documents are gone; their memory goes back before the PDF is put together.
    ::malloc_trim(0);
#endif
    if (!measuredAll) {
        *error = TrMsg(QStringLiteral("Impossibile comporre il PDF:")) + QLatin1Char(' ') +
                 QStringLiteral("layout");
        return {};
    }

    // Where each paragraph lands: the top of its number's line.
    const QRectF paint = job.pageLayout.paintRectPoints();
    const double toPoints = parts.front()->toPoints();
    QList<PdfDestination> destinations;
    for (qsizetype p = 0; p < slots.size(); ++p) {
        if (!job.anchored.at(p) || slots.at(p).isEmpty())
            continue;
        const pdfpages::Slot &at = slots.at(p).first();
        destinations << PdfDestination{QStringLiteral("p") +
                                           QString::number(job.ordered.at(p)->numero),
                                       at.page, paint.left(), paint.top() + at.y * toPoints};
    }
    QList<PdfLink> links;
    for (const QList<PdfLink> &some : std::as_const(linksOf))
        links += some;
    pdfs.removeAll(QByteArray());

    QString failure;
    const QByteArray joined = pdflinks::join(pdfs, destinations, links, book.autore, &failure);
    if (joined.isEmpty())
        *error = TrMsg(QStringLiteral("Impossibile comporre il PDF:")) + QLatin1Char(' ') + failure;
    return joined;
}

ExportResult PdfExporter::write(const ExportBook &book, const PdfOptions &options,
                                const QString &path)
{
    QString error;
    const QByteArray data = bytes(book, options, &error);
    return exportutil::writeBuilt(path, data, error);
}
