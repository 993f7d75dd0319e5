#include "pdfexporter.h"

#include "export/publishcommon.h"
#include "i18n/trmsg.h"
#include "model/listaparagrafi.h"
#include "pdflinks.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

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
    "h2 a { color: #000000; text-decoration: none; font-weight: bold; }\n"
    "p.title { text-align: center; font-style: italic; }\n"
    "p { margin-top: 3px; margin-bottom: 3px; }\n"
    "p.center { text-align: center; }\n"
    "p.right { text-align: right; }\n"
    "p.justify { text-align: justify; }\n"
    "a.choice { color: #000000; font-weight: bold; text-decoration: none; }\n");

/** The HTML of the whole book, with `<a name="pN">` on the number of each paragraph. */
QString bookHtml(const ExportBook &book, QStringList *anchors)
{
    const QList<const TParagrafo *> ordered = publish::numberOrder(*book.lista);
    QSet<qint32> numbers;
    for (const TParagrafo *p : ordered)
        numbers.insert(p->numero);
    const auto href = [&](qint32 n) {
        return numbers.contains(n) ? QStringLiteral("#p") + QString::number(n) : QString();
    };

    const QString title = publish::displayTitle(book);
    QString html = QStringLiteral("<html><body><h1 class=\"book\">") + publish::escape(title) +
                   QStringLiteral("</h1>");
    if (!book.autore.trimmed().isEmpty())
        html += QStringLiteral("<p class=\"author\">") + publish::escape(book.autore) +
                QStringLiteral("</p>");
    if (!book.versione.trimmed().isEmpty())
        html += QStringLiteral("<p class=\"version\">") + publish::escape(book.versione) +
                QStringLiteral("</p>");

    QSet<qint32> anchored;
    for (const TParagrafo *p : ordered) {
        const QString n = QString::number(p->numero);
        // The title page stands alone.
        html += p == ordered.first() ? QStringLiteral("<h2 style=\"page-break-before: always\">")
                                     : QStringLiteral("<h2>");
        // A number given twice keeps its text; links lead to the first paragraph of that number.
        if (anchored.contains(p->numero)) {
            html += n + QStringLiteral("</h2>\n");
        } else {
            anchored.insert(p->numero);
            anchors->append(QStringLiteral("p") + n);
            html += QStringLiteral("<a name=\"p") + n + QStringLiteral("\">") + n +
                    QStringLiteral("</a></h2>\n");
        }
        if (!p->titolo.trimmed().isEmpty())
            html += QStringLiteral("<p class=\"title\">") + publish::escape(p->titolo) +
                    QStringLiteral("</p>\n");
        html += publish::bodyHtml(*p, book.symbols, href);
    }
    html += QStringLiteral("</body></html>");
    return html;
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
    const QPageLayout pageLayout(
        pageSize, QPageLayout::Portrait,
        QMarginsF(options.marginMm, options.marginMm, options.marginMm, options.marginMm),
        QPageLayout::Millimeter);

    QByteArray raw;
    QBuffer buffer(&raw);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(pageLayout);
    writer.setTitle(publish::displayTitle(book));
    writer.setCreator((QStringLiteral("Ramifex ") + book.programVersion).trimmed());

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer);
    QFont font(options.fontFamily.isEmpty() ? QStringLiteral("serif") : options.fontFamily);
    font.setStyleHint(QFont::Serif);
    font.setPointSize(options.fontSize > 0 ? options.fontSize : 11);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(kStyle);
    doc.setDocumentMargin(0); // the page layout holds the margins
    const QSizeF body(writer.width(), writer.height());
    doc.setPageSize(body);
    QStringList anchors;
    doc.setHtml(bookHtml(book, &anchors));

    // Where each paragraph lands: the first line of its number, from the layout.
    const QRectF paint = pageLayout.paintRectPoints();
    const double toPoints = 72.0 / writer.resolution();
    QHash<QString, PdfDestination> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            if (names.isEmpty())
                continue;
            const QRectF box = doc.documentLayout()->blockBoundingRect(block);
            const QTextLayout *lines = block.layout();
            const double top =
                box.top() + (lines && lines->lineCount() ? lines->lineAt(0).y() : 0.0);
            const int page = int(std::floor(top / body.height()));
            const double onPage = top - page * body.height();
            for (const QString &name : names)
                found.insert(name, PdfDestination{name, page, paint.left(),
                                                  paint.top() + onPage * toPoints});
            break;
        }
    }
    QList<PdfDestination> destinations;
    for (const QString &a : std::as_const(anchors)) {
        const auto it = found.constFind(a);
        if (it != found.constEnd())
            destinations << *it;
    }

    // Each line is drawn on its own page only: a page clipped from a longer drawing would still
    // hold the hidden lines of its neighbours, and text readers and search would find them twice.
    QPainter painter(&writer);
    painter.setPen(Qt::black); // whatever the desktop's colours; the text's own colours stay
    int page = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        const QPointF at = lines->position();
        for (int l = 0; l < lines->lineCount(); ++l) {
            const QTextLine line = lines->lineAt(l);
            const int on = int(std::floor((at.y() + line.y()) / body.height()));
            for (; page < on; ++page)
                writer.newPage();
            painter.save();
            painter.translate(0, -page * body.height());
            line.draw(&painter, at);
            painter.restore();
        }
    }
    painter.end();
    buffer.close();

    QString failure;
    const QByteArray linked =
        pdflinks::resolveInternalLinks(raw, destinations, book.autore, &failure);
    if (linked.isEmpty())
        *error = TrMsg(QStringLiteral("Impossibile comporre il PDF:")) + QLatin1Char(' ') + failure;
    return linked;
}

ExportResult PdfExporter::write(const ExportBook &book, const PdfOptions &options,
                                const QString &path)
{
    QString error;
    const QByteArray data = bytes(book, options, &error);
    return exportutil::writeBuilt(path, data, error);
}
