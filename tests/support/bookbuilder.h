#pragma once

#include "core/export/exportcommon.h"
#include "core/model/book.h"
#include "core/model/links.h"

#include <memory>

/** Books built paragraph by paragraph in tests, their links read as the editor's apply reads them.
 */
namespace BookBuilder {

/** Adds paragraph `n` and returns it, for the fields a test sets besides. */
inline TParagrafo &addParagraph(Book &book, qint32 n, const QString &testo,
                                const QString &titolo = QString(),
                                const QString &stream = QString())
{
    auto p = std::make_unique<TParagrafo>();
    p->numero = n;
    p->titolo = titolo;
    p->testo = testo;
    p->stream = stream;
    Parser(testo, QLatin1Char('<'), QLatin1Char('>'), p->link, p->link_a, &p->link_n);
    TParagrafo &added = *p;
    book.listaParagrafi.append(QString::number(n), std::move(p));
    return added;
}

/** The whole book as an export reads it, written as if from `filename`. */
inline ExportBook exportInput(const Book &book, const QString &filename)
{
    ExportBook in;
    in.lista = &book.listaParagrafi;
    in.titolo = book.libro_titolo;
    in.autore = book.libro_autore;
    in.versione = book.libro_versione;
    in.filename = filename;
    return in;
}

} // namespace BookBuilder
