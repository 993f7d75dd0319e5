#include "core/export/rtfexporter.h"

#include "core/model/filewrite.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"

#include <algorithm>

namespace {

/** A link found in a paragraph: where it stands, symbols included, and what replaces it. */
struct Found
{
    int at;
    int length;
    QString shown;
    qint32 target;
};

/**
 * Puts the links in place of the characters they stand on, in one walk over the runs: each link
 * becomes one run (its format from `format`, given the run its first character lies in), the
 * rest of every run is kept in its own format, and bookmarks move with their text.
 */
template <typename FormatOf>
void replaceLinks(rtf::Paragraph &p, const QList<Found> &links, FormatOf format, QList<int> *placed)
{
    QList<rtf::Run> runs;
    runs.reserve(p.runs.size() + 2 * links.size());
    const qsizetype n = links.size();
    qsizetype next = 0; // the first link not yet wholly passed
    int pos = 0;
    for (const rtf::Run &r : std::as_const(p.runs)) {
        const int start = pos;
        const int end = pos + int(r.text.size());
        pos = end;
        if (start == end) {
            // An empty run keeps its place unless it stands inside a link.
            if (next >= n || links.at(next).at >= start)
                runs.append(r);
            continue;
        }
        int from = start;
        while (next < n && links.at(next).at < end) {
            const Found &link = links.at(next);
            if (link.at > from)
                runs.append(rtf::Run{r.text.sliced(from - start, link.at - from), r.format});
            if (link.at >= start) {
                if (placed)
                    placed->append(int(runs.size()));
                runs.append(rtf::Run{link.shown, format(r.format, link)});
            }
            if (link.at + link.length > end) {
                from = end; // the link goes on in the next run
                break;
            }
            from = link.at + link.length;
            ++next;
        }
        if (from < end)
            runs.append(rtf::Run{r.text.sliced(from - start), r.format});
    }
    p.runs = std::move(runs);

    if (p.bookmarks.isEmpty())
        return;
    // A bookmark inside a link moves to its start; every link before it shortens the text.
    QList<int> shift(n + 1, 0);
    for (qsizetype i = 0; i < n; ++i)
        shift[i + 1] = shift.at(i) + int(links.at(i).shown.size()) - links.at(i).length;
    for (rtf::Bookmark &b : p.bookmarks) {
        const auto after = std::partition_point(links.cbegin(), links.cend(), [&](const Found &l) {
            return l.at + l.length <= b.offset;
        });
        int offset = b.offset;
        if (after != links.cend() && after->at < offset)
            offset = after->at;
        b.offset = offset + shift.at(after - links.cbegin());
    }
}

rtf::Paragraph paragraph(const QString &text, const rtf::CharFormat &format, rtf::Align align)
{
    rtf::Paragraph p;
    p.align = align;
    if (!text.isEmpty())
        p.runs.append(rtf::Run{text, format});
    return p;
}

} // namespace

QString RtfExporter::outputPath(const QString &folderedit, const QString &filename)
{
    QString path = folderedit.isEmpty() ? filename : folderedit;
    // The suffix is for file names: standard output or a device is written as named.
    if (IsStreamTarget(path))
        return path;
    if (!path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        path += QStringLiteral(".rtf");
    return path;
}

void RtfExporter::convertLinks(rtf::Document &doc, const LinkSymbols &symbols,
                               const rtf::CharFormat &linkFormat, bool boldOnText,
                               QList<std::pair<int, int>> *placed)
{
    for (int index = 0; index < doc.paragraphs.size(); ++index) {
        rtf::Paragraph &p = doc.paragraphs[index];
        const QString text = p.text();
        QList<Found> links;
        int pos = 0;
        // The HTML export's reading of the notation, so both documents link the same choices.
        exportutil::scanLinks(
            text, symbols.in, symbols.out, [&](QStringView plain) { pos += int(plain.size()); },
            [&](QStringView inner) {
                qint32 value = 0;
                if (ConvertiNumero(inner, &value))
                    links.append(Found{pos, int(inner.size()) + 2, inner.toString(), value});
                pos += int(inner.size()) + 2;
            });
        if (links.isEmpty())
            continue;
        QList<int> runs;
        replaceLinks(
            p, links,
            [&](const rtf::CharFormat &own, const Found &link) {
                rtf::CharFormat f = boldOnText ? own : linkFormat;
                if (boldOnText)
                    f.bold = true;
                f.link = QStringLiteral("#p") + QString::number(link.target);
                return f;
            },
            placed ? &runs : nullptr);
        for (int run : std::as_const(runs))
            placed->append({index, run});
    }
}

rtf::Document RtfExporter::document(const ExportBook &book, const RtfExportOptions &options)
{
    // A sheet edited by hand may lack styles: the initial ones stand in.
    ExportStyleSheet styles = options.styles;
    const ExportStyleSheet initial = ExportStyleSheet::initial();
    for (qsizetype i = styles.textStyles.size(); i < 4; ++i)
        styles.textStyles.append(initial.textStyles.at(i));
    for (qsizetype i = styles.paraStyles.size(); i < 4; ++i)
        styles.paraStyles.append(initial.paraStyles.at(i));
    const rtf::CharFormat body = styles.textStyles.at(ExportStyleSheet::Body).charFormat();
    const rtf::CharFormat number = styles.textStyles.at(ExportStyleSheet::Number).charFormat();
    const rtf::CharFormat title = styles.textStyles.at(ExportStyleSheet::Title).charFormat();
    const rtf::CharFormat link = styles.textStyles.at(ExportStyleSheet::Link).charFormat();
    const rtf::Align bodyAlign = styles.paraStyles.at(ExportStyleSheet::Body).align;
    const rtf::Align numberAlign = styles.paraStyles.at(ExportStyleSheet::Number).align;
    const rtf::Align titleAlign = styles.paraStyles.at(ExportStyleSheet::Title).align;

    gameprint::Printing printing;
    printing.mode = book.gameMarks;
    if (printing.mode == gameprint::Mode::Notes)
        printing.words = gameprint::Words::forLanguage(book.language);

    rtf::Document doc;
    for (const QString &text : {book.titolo, book.autore, book.versione, QStringLiteral(" ")})
        doc.paragraphs.append(paragraph(text, body, bodyAlign));

    const ListaParagrafi &lista = *book.lista;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        const QString n = QString::number(p.numero);
        doc.paragraphs.append(paragraph(QString(), number, bodyAlign));
        rtf::Paragraph numero = paragraph(n, number, numberAlign);
        // The bookmark encloses the number: readers drop bookmarks that hold no text.
        numero.bookmarks.append(rtf::Bookmark{QStringLiteral("p") + n, 0, int(n.size())});
        doc.paragraphs.append(numero);
        if (options.titoli && !p.titolo.isEmpty())
            doc.paragraphs.append(paragraph(p.titolo, title, titleAlign));

        rtf::Document text;
        bool own = false;
        if (options.mantenereFormat && !p.stream.isEmpty()) {
            rtf::ReadResult read = rtf::read(p.stream);
            if (read.ok) {
                text = std::move(read.document);
                own = true;
            }
        }
        if (!own) {
            // Plain mode; also a paragraph whose stored RTF is missing or unreadable, so that
            // its text is never left out.
            if (options.mantenereFormat && p.testo.isEmpty())
                text.paragraphs.clear();
            else
                text = rtf::Document::fromPlainText(p.testo, body);
            for (rtf::Paragraph &para : text.paragraphs)
                para.align = bodyAlign;
        }
        gameprint::printDocument(text, book.symbols, printing);
        convertLinks(text, book.symbols, link, own);
        doc.paragraphs.append(text.paragraphs);
        doc.paragraphs.append(paragraph(QStringLiteral(" "), body, bodyAlign));
    }
    return doc;
}

QByteArray RtfExporter::bytes(const ExportBook &book, const RtfExportOptions &options)
{
    return rtf::write(document(book, options)).toLatin1();
}

ExportResult RtfExporter::EsportaRTF(const ExportBook &book, const QString &nomefile,
                                     const RtfExportOptions &options)
{
    ExportResult result;
    exportutil::writeFile(nomefile, bytes(book, options), result);
    return result;
}
