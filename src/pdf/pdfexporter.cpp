#include "pdf/pdfexporter.h"

#include "core/model/filewrite.h"

#include "core/export/exportformats.h"
#include "core/export/publishcommon.h"
#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"
#include "pdf/pdflinks.h"
#include "pdf/pdfpages.h"
#include "pdf/pdfpieces.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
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

/**
 * Qt's text layout stops making progress once a document grows past 2^23 device units (at the
 * writer's 1200 dpi, some 180 metres of text), so the book is laid out in many small documents.
 * Each holds at most this much by a generous estimate (a line as high as three times the font
 * size, a character as wide), which keeps the real height far below it.
 */
constexpr double kSafeHeight = 1 << 22;
/** The most text one document holds, so that memory stays small: a few dozen paragraphs. */
constexpr qsizetype kDocumentChars = 32768;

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
    pdfpieces::Limits limits;
    /** The most a document may hold for its height to stay safe, and what it holds. */
    qsizetype safeChars = kDocumentChars;
    qsizetype documentChars = kDocumentChars;
    /** How the game marks are printed; the adventure sheet, empty for a book without a game. */
    gameprint::Printing printing;
    gameprint::Sheet sheet;
    /** The items before the paragraphs, each on pages of its own: the title page, then the
     * adventure sheet when there is one. */
    qsizetype front = 1;
    /**
     * The book shared out among the threads: galley g holds the items from starts[g] to
     * starts[g + 1]. Item 0 is the title page, item 1 the sheet when the book has one, item i
     * from `front` on the paragraph ordered[i - front].
     */
    QList<qsizetype> starts;

    qsizetype items() const { return ordered.size() + front; }
    qsizetype galleys() const { return starts.size() - 1; }

    pdfpieces::Model model(qsizetype item) const
    {
        if (item == 0)
            return pdfpieces::titlePage(*book, limits);
        if (item < front)
            return pdfpieces::sheetPage(sheet, printing.words, limits);
        return pdfpieces::paragraph(*ordered.at(item - front), book->symbols, limits, printing);
    }

    /** A link to a number given twice leads to the first paragraph of that number. */
    QString href(qint32 to) const
    {
        return numbers.contains(to) ? QStringLiteral("#p") + QString::number(to) : QString();
    }
};

void prepare(QTextDocument &doc, const Job &job)
{
    doc.setUndoRedoEnabled(false);
    doc.setDefaultFont(job.font);
    doc.setDefaultStyleSheet(pdfpieces::styleSheet());
    doc.setDocumentMargin(0); // the page layout holds the margins
}

/**
 * Readies the empty `doc` to be laid out on `device` as one endless strip `width` wide. Given
 * before the text, this makes Qt lay the text out once, for the device, instead of once for the
 * screen and once again.
 */
void layOutOn(QTextDocument &doc, QPaintDevice *device, double width)
{
    doc.documentLayout()->setPaintDevice(device);
    doc.setPageSize(QSizeF(width, -1));
}

/** Draws one laid-out line with its top at `y` of the current page. */
void drawLine(QPainter &painter, const QTextLayout &layout, int index, double y)
{
    // Drawn where it goes rather than moved there: a transformation for each line would cost the
    // PDF a new graphics state for each.
    const QTextLine line = layout.lineAt(index);
    line.draw(&painter, QPointF(layout.position().x(), y - line.y()));
}

/** A piece of the book: of an item (the title page or a paragraph), its piece `piece`. */
struct At
{
    qsizetype item = 0;
    int piece = 0;
};

/** The book's pieces in order, each item's model made when first asked for. */
class Source
{
public:
    explicit Source(const Job &job) : m_job(job) {}

    const pdfpieces::Model &model(qsizetype item)
    {
        auto it = m_models.find(item);
        if (it == m_models.end())
            it =
                m_models.emplace(item, std::make_unique<pdfpieces::Model>(m_job.model(item))).first;
        return *it->second;
    }

    /**
     * The pieces from `at` that one document holds: whole groups (a paragraph's number and title
     * with the piece after them, or one piece) up to `budget` characters and at least one,
     * stopping before item `end`. `at` moves past them.
     */
    QList<At> take(At &at, qsizetype end, qsizetype budget)
    {
        QList<At> out;
        qsizetype cost = 0;
        while (at.item < end) {
            const pdfpieces::Model &m = model(at.item);
            const int count = int(m.pieces.size());
            const int group = std::min(at.piece == 0 ? m.head : 1, count - at.piece);
            qsizetype groupCost = 0;
            for (int i = 0; i < group; ++i)
                groupCost += m.pieces.at(at.piece + i).cost;
            if (!out.isEmpty() && cost + groupCost > budget)
                break;
            for (int i = 0; i < group; ++i)
                out.append(At{at.item, at.piece + i});
            cost += groupCost;
            at.piece += group;
            if (at.piece >= count)
                at = At{at.item + 1, 0};
        }
        return out;
    }

    /** Writes an element of the same format as the piece at `at`, or as a number at the end. */
    void stub(const At &at, pdfpieces::DocumentWriter &writer)
    {
        // A paragraph begins with its number: no need to read it for that.
        if (at.item >= m_job.items() || (at.item > 0 && at.piece == 0))
            writer.numberStub();
        else
            writer.stub(model(at.item), at.piece);
    }

private:
    const Job &m_job;
    std::unordered_map<qsizetype, std::unique_ptr<pdfpieces::Model>> m_models;
};

/**
 * Pieces laid out in one document on an endless strip, measured. The lines of each item come
 * as a stretch, measured from its own first line; a stub of the piece that follows closes the
 * document, so the last stretch's advance is measured like every other's.
 */
class Sheet
{
public:
    struct Ref
    {
        const QTextLayout *layout;
        int line;
        int block;
    };

    /** A link within a block: where it starts, how long it is, where it leads ("#p12"). */
    struct Link
    {
        int start;
        int length;
        QString href;
    };

    struct Stretch
    {
        At first;
        pdfpages::Paragraph shape;
        QList<Ref> refs;
    };

    Sheet(const Job &job, Source &source, pdfpieces::DocumentWriter &writer,
          const QList<At> &pieces, const At &next, QPaintDevice *device, double width)
    {
        prepare(m_doc, job);
        layOutOn(m_doc, device, width);
        const auto href = [&job](qint32 to) { return job.href(to); };
        writer.begin(m_doc);
        for (const At &at : pieces)
            writer.piece(source.model(at.item), at.piece, job.book->symbols, href);
        source.stub(next, writer);
        // Layouts keep their shaped glyphs for the drawing, which would otherwise shape them
        // again; the text is laid out as the writing ends.
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
            block.layout()->setCacheEnabled(true);
        writer.end();
        // Each piece is one element, so one block, and the stub one more.
        if (m_doc.blockCount() != pieces.size() + 1)
            return;
        findLinks();
        m_doc.documentLayout()->documentSize(); // all of it laid out, now

        double origin = 0;
        QTextBlock block = m_doc.begin();
        for (qsizetype i = 0; i < pieces.size(); ++i, block = block.next()) {
            const At &at = pieces.at(i);
            const QTextLayout *layout = block.layout();
            const double y = layout->position().y();
            const double top = y + (layout->lineCount() ? layout->lineAt(0).y() : 0.0);
            if (i == 0)
                m_firstTop = top;
            if (i == 0 || at.item != pieces.at(i - 1).item) {
                if (i > 0)
                    m_stretches.last().shape.advance = top - origin;
                origin = top;
                m_stretches.append(Stretch{at, pdfpages::Paragraph(), {}});
                m_stretches.last().shape.keep = 0;
            }
            Stretch &stretch = m_stretches.last();
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QTextLine line = layout->lineAt(l);
                stretch.shape.lines.append(pdfpages::Line{y + line.y() - origin, line.height()});
                stretch.refs.append(Ref{layout, l, block.blockNumber()});
            }
            // The number, and the title after it, stay with the text that follows.
            if (stretch.first.piece == 0 && at.piece < source.model(at.item).keep)
                stretch.shape.keep += layout->lineCount();
        }
        const QTextLayout *closer = block.layout();
        if (!m_stretches.isEmpty())
            m_stretches.last().shape.advance = closer->position().y() +
                                               (closer->lineCount() ? closer->lineAt(0).y() : 0.0) -
                                               origin;
        m_ok = true;
    }

    /** False when the document did not come out as one block a piece. */
    bool ok() const { return m_ok; }
    const QList<Stretch> &stretches() const { return m_stretches; }
    /** The top of the first line, from the top of the document: the margin above it. */
    double firstTop() const { return m_firstTop; }
    const QList<Link> &links(int block) const { return m_links.at(block); }

private:
    /**
     * Links are written as spans titled with where they lead: the PDF writer would make a link
     * a web address, and the jumps are added to the finished pages instead.
     */
    void findLinks()
    {
        m_links.resize(m_doc.blockCount());
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QString href = fragment.charFormat().toolTip();
                if (href.startsWith(QLatin1Char('#')))
                    m_links[block.blockNumber()].append(
                        Link{fragment.position() - block.position(), fragment.length(), href});
            }
        }
    }

    QTextDocument m_doc;
    QList<QList<Link>> m_links; // by block, in order
    QList<Stretch> m_stretches;
    double m_firstTop = 0;
    bool m_ok = false;
};

/**
 * Where the measured documents are put on pages, in the book's order whichever thread measured
 * them: a document waits until all before it are placed.
 */
class Flow
{
public:
    struct Placed
    {
        /** For each stretch, where its lines went. */
        QList<QList<pdfpages::Slot>> slots;
    };

    /** `front`: the first galleys, each of which ends its last page (the title page, the
     * sheet). */
    Flow(double height, int front) : m_height(height), m_front(front), m_paginator(height, 0) {}

    /**
     * Places the stretches of document `sheet` of galley `galley` (`last`: the galley's last)
     * once every document before it is placed. False when the work has been given up.
     */
    bool place(int galley, int sheet, bool last, QList<pdfpages::Paragraph> shapes, double firstTop,
               Placed *out)
    {
        const Key key{galley, sheet};
        QMutexLocker lock(&m_mutex);
        m_waiting.emplace(key, Waiting{last, std::move(shapes), firstTop});
        advance();
        while (!m_stopped && m_done.find(key) == m_done.end())
            m_placed.wait(&m_mutex);
        if (m_stopped)
            return false;
        auto it = m_done.find(key);
        *out = std::move(it->second);
        m_done.erase(it);
        return true;
    }

    /** Gives the work up: every thread waiting goes. */
    void stop()
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        m_placed.wakeAll();
    }

private:
    using Key = std::pair<int, int>;
    struct Waiting
    {
        bool last;
        QList<pdfpages::Paragraph> shapes;
        double firstTop;
    };

    void advance()
    {
        for (auto it = m_waiting.find(Key{m_galley, m_sheet}); it != m_waiting.end();
             it = m_waiting.find(Key{m_galley, m_sheet})) {
            const Waiting waiting = std::move(it->second);
            m_waiting.erase(it);
            Placed placed;
            if (m_galley == 0 && m_sheet == 0)
                m_paginator.setNext(titleTop(waiting));
            for (const pdfpages::Paragraph &shape : waiting.shapes)
                placed.slots.append(m_paginator.place(shape));
            if (waiting.last && m_galley < m_front)
                m_paginator.breakPage(); // the paragraphs begin on a page of their own
            m_done.emplace(Key{m_galley, m_sheet}, std::move(placed));
            if (waiting.last) {
                ++m_galley;
                m_sheet = 0;
            } else {
                ++m_sheet;
            }
        }
        m_placed.wakeAll();
    }

    /** The title page keeps the margin above its title, and a title that fits in two thirds of
     * the page stands a third of the way down, as books set it. */
    double titleTop(const Waiting &title) const
    {
        double shift = 0;
        if (title.last && title.shapes.size() == 1 && !title.shapes.first().lines.isEmpty()) {
            const pdfpages::Line &last = title.shapes.first().lines.last();
            if (title.firstTop + last.top + last.height <= m_height * 2 / 3)
                shift = m_height / 3;
        }
        return title.firstTop + shift;
    }

    const double m_height;
    const int m_front;
    QMutex m_mutex;
    QWaitCondition m_placed;
    pdfpages::Paginator m_paginator;
    std::map<Key, Waiting> m_waiting;
    std::map<Key, Placed> m_done;
    int m_galley = 0;
    int m_sheet = 0;
    bool m_stopped = false;
};

/**
 * One thread's share of the work: it takes the next galley not yet taken, lays it out a
 * document at a time, and draws its lines on its own PDF writer, a page for each page they
 * stand on. A page that two galleys share is drawn in two pieces, which the joining of the
 * threads' PDFs puts together.
 */
class Worker
{
public:
    /** The pages go to `file`, a temporary file: a long book's PDF need not stay in memory. */
    Worker(const Job &job, Flow &flow, std::atomic<int> &claims, QFile *file)
        : m_job(job), m_flow(flow), m_claims(claims), m_file(file)
    {}

    void run()
    {
        m_writer = std::make_unique<QPdfWriter>(m_file);
        m_writer->setPageLayout(m_job.pageLayout);
        m_writer->setTitle(publish::displayTitle(*m_job.book));
        m_writer->setCreator((QStringLiteral("Ramifex ") + m_job.book->programVersion).trimmed());
        m_width = m_writer->width();
        m_toPoints = 72.0 / m_writer->resolution();
        m_paint = m_job.pageLayout.paintRectPoints();
        m_documents = std::make_unique<pdfpieces::DocumentWriter>(
            [this](QTextDocument &doc) { prepare(doc, m_job); });
        while (m_error.isEmpty()) {
            const int galley = m_claims.fetch_add(1);
            if (galley >= m_job.galleys() || !layOutGalley(galley))
                break;
        }
        // A galley taken and left would keep the others waiting for it.
        if (!m_error.isEmpty())
            m_flow.stop();
        // Documents and writers end on the thread that made them, with their timers.
        m_documents.reset();
        m_painter.reset();
        m_writer.reset();
        m_file->close();
        if (!m_pages.isEmpty() &&
            (m_file->error() != QFileDevice::NoError || !m_file->open(QIODevice::ReadOnly)))
            m_error = m_file->errorString();
    }

    /** A page drawn: the page of the book it is (a piece of), and the galley and document
     * whose lines begin it, which order the pieces of a page. */
    struct Piece
    {
        int page;
        int galley;
        int sheet;
    };

    /** The pages drawn, in order; the file holds them, open to be read. */
    const QList<Piece> &pages() const { return m_pages; }
    const QList<PdfLink> &links() const { return m_links; }
    const QList<PdfDestination> &destinations() const { return m_destinations; }
    const QString &error() const { return m_error; }

private:
    bool layOutGalley(int galley)
    {
        Source source(m_job);
        At at{m_job.starts.at(galley), 0};
        const qsizetype end = m_job.starts.at(galley + 1);
        // The title page is laid out whole, so that whether it fits a page is seen at once.
        const qsizetype budget = galley == 0 ? m_job.safeChars : m_job.documentChars;
        m_page = -1; // a galley's first page is a piece of its own
        for (int sheet = 0;; ++sheet) {
            const QList<At> pieces = source.take(at, end, budget);
            const bool last = at.item >= end;
            Sheet laidOut(m_job, source, *m_documents, pieces, at, m_writer.get(), m_width);
            if (!laidOut.ok())
                return fail();
            QList<pdfpages::Paragraph> shapes;
            shapes.reserve(laidOut.stretches().size());
            for (const Sheet::Stretch &stretch : laidOut.stretches())
                shapes.append(stretch.shape);
            Flow::Placed placed;
            if (!m_flow.place(galley, sheet, last, std::move(shapes), laidOut.firstTop(), &placed))
                return false;
            noteDestinations(laidOut, placed);
            for (qsizetype s = 0; s < laidOut.stretches().size(); ++s) {
                const Sheet::Stretch &stretch = laidOut.stretches().at(s);
                const QList<pdfpages::Slot> &slots = placed.slots.at(s);
                for (qsizetype l = 0; l < slots.size(); ++l) {
                    if (slots.at(l).page != m_page)
                        startPage(Piece{slots.at(l).page, galley, sheet});
                    drawLine(laidOut, stretch.refs.at(l), slots.at(l).page, slots.at(l).y);
                }
            }
            if (last)
                return true;
        }
    }

    bool fail()
    {
        m_error = QStringLiteral("layout");
        return false;
    }

    /** Where each paragraph lands: the top of its number's line. */
    void noteDestinations(const Sheet &sheet, const Flow::Placed &placed)
    {
        for (qsizetype s = 0; s < sheet.stretches().size(); ++s) {
            const At &first = sheet.stretches().at(s).first;
            const QList<pdfpages::Slot> &slots = placed.slots.at(s);
            if (first.item < m_job.front || first.piece != 0 || slots.isEmpty() ||
                !m_job.anchored.at(first.item - m_job.front))
                continue;
            m_destinations << PdfDestination{
                QStringLiteral("p") +
                    QString::number(m_job.ordered.at(first.item - m_job.front)->numero),
                slots.first().page, m_paint.left(), m_paint.top() + slots.first().y * m_toPoints};
        }
    }

    void startPage(const Piece &piece)
    {
        if (!m_painter) {
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
                m_error = m_file->errorString();
            m_painter = std::make_unique<QPainter>(m_writer.get());
            m_painter->setPen(Qt::black); // whatever the desktop's colours; the text's own stay
        } else {
            m_writer->newPage();
        }
        m_pages.append(piece);
        m_page = piece.page;
    }

    /** Draws a line, and notes each link's box on it in points from the page's top left. */
    void drawLine(const Sheet &sheet, const Sheet::Ref &ref, int page, double y)
    {
        ::drawLine(*m_painter, *ref.layout, ref.line, y);
        const QTextLine line = ref.layout->lineAt(ref.line);
        const int start = line.textStart();
        const int end = start + line.textLength();
        const double x = ref.layout->position().x();
        const QList<Sheet::Link> &links = sheet.links(ref.block);
        // The links of a block come in order: only those on this line are looked at.
        auto it = std::partition_point(links.cbegin(), links.cend(), [start](const Sheet::Link &l) {
            return l.start + l.length <= start;
        });
        for (; it != links.cend() && it->start < end; ++it) {
            const int a = std::max(start, it->start);
            const int b = std::min(end, it->start + it->length);
            if (a >= b)
                continue;
            const double x1 = line.cursorToX(a);
            const double x2 = line.cursorToX(b);
            m_links.append(
                PdfLink{it->href.mid(1), page,
                        QRectF(m_paint.left() + (x + std::min(x1, x2)) * m_toPoints,
                               m_paint.top() + y * m_toPoints, std::abs(x2 - x1) * m_toPoints,
                               line.height() * m_toPoints)});
        }
    }

    const Job &m_job;
    Flow &m_flow;
    std::atomic<int> &m_claims;
    QFile *m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<pdfpieces::DocumentWriter> m_documents;
    double m_width = 0;
    double m_toPoints = 1;
    QRectF m_paint;
    QList<Piece> m_pages;
    int m_page = -1; // the page being drawn
    QList<PdfLink> m_links;
    QList<PdfDestination> m_destinations;
    QString m_error;
};

/** How many threads to share the work among: one per core for a long book. */
int threadCount(int requested, qsizetype paragraphs)
{
    constexpr qsizetype kLeast = 100; // paragraphs a thread must have to be worth it
    const qsizetype cores = std::clamp(QThread::idealThreadCount(), 1, 8);
    const qsizetype threads =
        requested > 0 ? requested : std::clamp<qsizetype>(paragraphs / kLeast, 1, cores);
    return int(std::clamp<qsizetype>(threads, 1, std::max<qsizetype>(1, paragraphs)));
}

/**
 * The galleys: the title page alone, the sheet alone, then runs of paragraphs of about `chars`
 * characters by their stored texts, the most that can show (a paragraph's plain text may not be
 * what its stored formatting shows).
 */
QList<qsizetype> galleyStarts(const Job &job, qsizetype chars)
{
    QList<qsizetype> starts;
    for (qsizetype item = 0; item <= job.front; ++item)
        starts << item;
    qsizetype sum = 0;
    for (qsizetype i = 0; i < job.ordered.size(); ++i) {
        const TParagrafo &p = *job.ordered.at(i);
        const qsizetype cost = std::max(p.testo.size(), p.stream.size()) + p.titolo.size() +
                               (3 + p.testo.count(QLatin1Char('\n'))) * job.limits.lineChars;
        if (sum > 0 && sum + cost > chars) {
            starts << i + job.front;
            sum = 0;
        }
        sum += cost;
    }
    if (starts.last() != job.items())
        starts << job.items();
    return starts;
}

/** The job for `book` with `options`, or false with `error` set when they cannot be used. */
bool makeJob(const ExportBook &book, const PdfOptions &options, Job *job, QString *error)
{
    QPageSize::PageSizeId id = QPageSize::A5;
    if (!sizeId(options.pageSize.trimmed(), &id)) {
        *error = TrMsg(QStringLiteral("Formato di pagina sconosciuto:")) + QLatin1Char(' ') +
                 options.pageSize + QStringLiteral(" (") +
                 PdfExporter::pageSizeNames().join(QStringLiteral(", ")) + QLatin1Char(')');
        return false;
    }
    const QPageSize pageSize(id);
    const QSizeF mm = pageSize.size(QPageSize::Millimeter);
    if (options.marginMm < 0 || mm.width() - 2 * options.marginMm < PdfExporter::kMinTextMm ||
        mm.height() - 2 * options.marginMm < PdfExporter::kMinTextMm) {
        *error = TrMsg(QStringLiteral("Margini non validi per la pagina:")) + QLatin1Char(' ') +
                 QString::number(options.marginMm) + QStringLiteral(" mm");
        return false;
    }
    job->book = &book;
    job->pageLayout = QPageLayout(
        pageSize, QPageLayout::Portrait,
        QMarginsF(options.marginMm, options.marginMm, options.marginMm, options.marginMm),
        QPageLayout::Millimeter);
    job->font = QFont(options.fontFamily.isEmpty() ? QStringLiteral("serif") : options.fontFamily);
    job->font.setStyleHint(QFont::Serif);
    job->font.setPointSize(options.fontSize > 0 ? options.fontSize : 11);
    job->ordered = publish::numberOrder(*book.lista);
    // A book that plays a game gets its adventure sheet after the title page; the sheet and the
    // notes speak the book's language.
    job->sheet = gameprint::sheetOf(*book.lista, book.symbols);
    job->front = job->sheet.isEmpty() ? 1 : 2;
    job->printing.mode = book.gameMarks;
    if (!job->sheet.isEmpty() || job->printing.mode == gameprint::Mode::Notes)
        job->printing.words = gameprint::Words::forLanguage(
            options.language.trimmed().isEmpty() ? book.language : options.language.trimmed());
    job->anchored.reserve(job->ordered.size());
    for (const TParagrafo *p : std::as_const(job->ordered)) {
        job->anchored << !job->numbers.contains(p->numero);
        job->numbers.insert(p->numero);
    }

    // How much text a document may safely hold, in points and characters: a line at most three
    // times the font size high, a character at most as wide (headings are larger than the body).
    const double width = job->pageLayout.paintRectPoints().width();
    const double em = job->font.pointSizeF();
    constexpr double kDeviceUnitsPerPoint = 1200.0 / 72; // QPdfWriter's resolution
    const double lineUnits = 3 * em * kDeviceUnitsPerPoint;
    pdfpieces::Limits &limits = job->limits;
    limits.lineChars = std::max<qsizetype>(1, qsizetype(width / (3 * em)));
    const qsizetype safeChars = qsizetype(kSafeHeight / lineUnits) * limits.lineChars;
    // A word longer than a line of the narrowest letters (a fifth of the font size) never fits.
    limits.longestWord = qsizetype(std::ceil(width / (0.15 * em)));
    limits.longestPiece = std::max<qsizetype>(limits.lineChars, safeChars / 3);
    job->safeChars = safeChars;
    job->documentChars = std::min(kDocumentChars, safeChars);
    if (options.documentChars > 0)
        job->documentChars = std::min<qsizetype>(job->documentChars, options.documentChars);
    job->starts = galleyStarts(*job, job->documentChars);
    return true;
}

/** Lays the book out, draws it and writes the PDF to `out`. */
bool render(const Job &job, const PdfOptions &options, QIODevice *out, QString *error)
{
    // The page height, as the writers measure it.
    double height = 0;
    {
        QBuffer probe;
        QPdfWriter writer(&probe);
        writer.setPageLayout(job.pageLayout);
        height = writer.height();
    }
    Flow flow(height, int(job.front));
    std::atomic<int> claims{0};
    const int count = threadCount(options.parts, job.ordered.size());
    std::vector<std::unique_ptr<QTemporaryFile>> files;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < count; ++i) {
        files.push_back(std::make_unique<QTemporaryFile>());
        // Created now, so that a worker only has to open it again.
        if (!files.back()->open()) {
            *error = files.back()->errorString();
            return false;
        }
        files.back()->close();
        workers.push_back(std::make_unique<Worker>(job, flow, claims, files.back().get()));
    }
    if (count == 1) {
        workers.front()->run();
    } else {
        std::vector<std::unique_ptr<QThread>> threads;
        for (const auto &worker : workers) {
            threads.emplace_back(QThread::create([w = worker.get()] { w->run(); }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            thread->wait();
    }
#ifdef __GLIBC__
    // The threads' documents are gone; their memory goes back before the PDF is put together.
    ::malloc_trim(0);
#endif

    QList<QIODevice *> pdfs;
    QList<QList<std::pair<std::pair<int, int>, PdfPageRef>>> pieces; // by page, keyed for order
    QList<PdfDestination> destinations;
    QList<PdfLink> links;
    QString failure;
    for (size_t w = 0; w < workers.size(); ++w) {
        const Worker *worker = workers.at(w).get();
        if (!worker->error().isEmpty())
            failure = worker->error();
        if (worker->pages().isEmpty())
            continue;
        const int part = int(pdfs.size());
        pdfs << files.at(w).get();
        for (qsizetype i = 0; i < worker->pages().size(); ++i) {
            const Worker::Piece &piece = worker->pages().at(i);
            if (pieces.size() <= piece.page)
                pieces.resize(piece.page + 1);
            pieces[piece.page].append({{piece.galley, piece.sheet}, PdfPageRef{part, int(i)}});
        }
        destinations += worker->destinations();
        links += worker->links();
    }
    // Each page's pieces in the book's order.
    QList<QList<PdfPageRef>> order;
    order.reserve(pieces.size());
    for (auto &page : pieces) {
        std::sort(page.begin(), page.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        order.append(QList<PdfPageRef>());
        for (const auto &piece : std::as_const(page))
            order.last().append(piece.second);
        if (page.isEmpty() && failure.isEmpty())
            failure = QStringLiteral("pages");
    }
    workers.clear();
    if (failure.isEmpty())
        pdflinks::join(pdfs, order, destinations, links, job.book->autore, out, &failure);
    if (failure.isEmpty())
        return true;
    *error = TrMsg(QStringLiteral("Impossibile comporre il PDF:")) + QLatin1Char(' ') + failure;
    return false;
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
    Job job;
    if (!makeJob(book, options, &job, error))
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!render(job, options, &buffer, error))
        return {};
    return out;
}

ExportResult PdfExporter::write(const ExportBook &book, const PdfOptions &options,
                                const QString &path)
{
    ExportResult result;
    const auto fail = [&](const QString &error) {
        result.ok = false;
        result.failedPath = path;
        result.error = error;
        return result;
    };
    QString error;
    Job job;
    if (!makeJob(book, options, &job, &error))
        return fail(error);
    // The document goes out as it is written; a file's old version stays until the new one is
    // whole, and a pipe or device is written straight.
    error = WriteStreamed(path, [&](QIODevice &out) {
        QString failure;
        return render(job, options, &out, &failure) ? QString() : failure;
    });
    if (!error.isEmpty())
        return fail(error);
    result.written << path;
    return result;
}

void PdfExporter::registerExport()
{
    exportformats::setPdfWriter([](const ExportBook &book, const ExportOptions &options,
                                   const QString &out) { return write(book, options.pdf, out); });
}
