#include "rtfexporter.h"

#include "model/links.h"
#include "model/listaparagrafi.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

namespace {

/** Replaces `length` characters of the paragraph from `from` with `run`. */
void replaceRange(rtf::Paragraph &p, int from, int length, const rtf::Run &run)
{
    QList<rtf::Run> runs;
    runs.reserve(p.runs.size() + 2);
    int pos = 0;
    const int to = from + length;
    bool placed = false;
    for (const rtf::Run &r : std::as_const(p.runs)) {
        const int start = pos;
        const int end = pos + int(r.text.size());
        pos = end;
        if (end <= from || start >= to) {
            if (start >= to && !placed) {
                runs.append(run);
                placed = true;
            }
            runs.append(r);
            continue;
        }
        if (start < from)
            runs.append(rtf::Run{r.text.first(from - start), r.format});
        if (!placed) {
            runs.append(run);
            placed = true;
        }
        if (end > to)
            runs.append(rtf::Run{r.text.sliced(to - start), r.format});
    }
    if (!placed)
        runs.append(run);
    p.runs = runs;
    const int delta = int(run.text.size()) - length;
    for (rtf::Bookmark &b : p.bookmarks) {
        if (b.offset >= to)
            b.offset += delta;
        else if (b.offset > from)
            b.offset = from;
    }
}

/** The format of the character at `offset` of the paragraph. */
rtf::CharFormat formatAt(const rtf::Paragraph &p, int offset)
{
    int pos = 0;
    for (const rtf::Run &r : p.runs) {
        pos += int(r.text.size());
        if (offset < pos)
            return r.format;
    }
    return p.runs.isEmpty() ? rtf::CharFormat() : p.runs.last().format;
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
    if (!path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        path += QStringLiteral(".rtf");
    return path;
}

void RtfExporter::convertLinks(rtf::Document &doc, const LinkSymbols &symbols,
                               const rtf::CharFormat &linkFormat, bool boldOnText)
{
    struct Found
    {
        int at;
        int length;
        QString shown;
        qint32 target;
    };
    for (rtf::Paragraph &p : doc.paragraphs) {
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
        // From the end, so that the offsets still to use stay right.
        for (auto it = links.crbegin(); it != links.crend(); ++it) {
            rtf::CharFormat f = boldOnText ? formatAt(p, it->at) : linkFormat;
            if (boldOnText)
                f.bold = true;
            f.link = QStringLiteral("#p") + QString::number(it->target);
            replaceRange(p, it->at, it->length, rtf::Run{it->shown, f});
        }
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
