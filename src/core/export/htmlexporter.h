#pragma once

#include "core/export/exportcommon.h"

#include <QString>

/**
 * The HTML export: one page holding the whole book, or one page per paragraph. Texts are written
 * as the author typed them, markup included (unless the book asks to escape it), in Windows-1252
 * with CR LF; a character that Windows-1252 cannot hold becomes a numeric character reference.
 * The pages' own words are Italian unless the book's language is English or Spanish.
 */
class HtmlExporter
{
public:
    /** The community page the credits line of the per-paragraph pages leads to. */
    static QString communityPage();
    /** The placeholder address of the owner meta line. */
    static QString ownerAddress();

    /**
     * Converts one paragraph text: every link becomes an anchor. With `linkin` empty (the single
     * page) the anchor jumps to "#" + the number; otherwise to `linkin` + the number in "00#" form
     * + `linkout`. The text shown is the link text as written. A link whose text is no number is
     * written as text, symbols included and escaped. The rest is written as typed, or escaped
     * with `escapeMarkup`.
     */
    static QString ParseHTML(QStringView testoin, QChar codice_in, QChar codice_out,
                             const QString &linkin, const QString &linkout,
                             bool escapeMarkup = false);

    /** The single page's path for a book file. */
    static QString singlePath(const QString &filename)
    {
        return filename + QStringLiteral(".html");
    }
    /** The path of one paragraph's page: the book file, "_", the number in "00#" form, ".html". */
    static QString paragraphPath(const QString &filename, qint32 numero);

    /** The bytes of the single page. */
    static QByteArray singleDocument(const ExportBook &book);
    /** The bytes of the page of the paragraph at `pos` of the book list. */
    static QByteArray paragraphDocument(const ExportBook &book, int pos);

    /** Writes the single page to `filehtml`. */
    static ExportResult EsportaHTML(const ExportBook &book, const QString &filehtml);
    /** Writes one page per paragraph beside the book file; stops at the first file that fails. */
    static ExportResult EsportaHTMLparagrafi(const ExportBook &book);

    /** The text as page bytes: Windows-1252, other characters as "&#N;". */
    static QByteArray encode(QStringView text);
};
