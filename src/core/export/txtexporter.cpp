/*
 * Builds the plain-text export of a book. text() writes the title, author and version lines, then
 * each paragraph's number and dot, its title when there is one, and its text passed through
 * ParseTXT, which keeps each link's number and drops the link symbols. bytes() picks the encoding,
 * and EsportaTXT writes those bytes to the file named, reporting through ExportResult.
 */
#include "core/export/txtexporter.h"

#include "core/model/listaparagrafi.h"
#include "core/text/win1252.h"

QString TxtExporter::ParseTXT(QStringView testoin, QChar codice_in, QChar codice_out)
{
    QString out;
    out.reserve(testoin.size());
    // Plain text and link numbers are both appended as they are, so only the link symbols vanish
    // from the result.
    exportutil::scanLinks(
        testoin, codice_in, codice_out, [&](QStringView s) { out += s; },
        [&](QStringView numero) { out += numero; });
    return out;
}

QString TxtExporter::text(const ExportBook &book)
{
    const QString crlf = QStringLiteral("\r\n");
    // Each separator line holds one space before its CR LF, so no line of the file is empty.
    const QString blank = QStringLiteral(" \r\n");
    // Two separator lines follow the header.
    QString out = book.titolo + crlf + book.autore + crlf + book.versione + crlf + blank + blank;
    const ListaParagrafi &lista = *book.lista;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        out += QString::number(p.numero) + QLatin1Char('.') + crlf;
        if (!p.titolo.isEmpty())
            out += p.titolo + crlf;
        const QString converted =
            ParseTXT(exportutil::printedText(book, p.testo), book.symbols.in, book.symbols.out);
        // convertBr runs after the links are reduced, on text that no longer holds link symbols.
        out += (book.convertiBr ? exportutil::convertBr(converted) : converted) + crlf;
        out += blank;
    }
    out += blank;
    return out;
}

QByteArray TxtExporter::bytes(const ExportBook &book)
{
    const QString t = text(book);
    return exportutil::fitsWin1252(t) ? win1252::encode(t) : t.toUtf8();
}

ExportResult TxtExporter::EsportaTXT(const ExportBook &book, const QString &nomefile)
{
    ExportResult result;
    exportutil::writeFile(nomefile, bytes(book), result);
    return result;
}
