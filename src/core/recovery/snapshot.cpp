/*
 * Builds a copy of a book that another thread can work on, then writes the editor's unsaved
 * paragraph and header into that copy. copyBook runs first and applyTyped then changes only the
 * copy, never the book it came from.
 */
#include "core/recovery/snapshot.h"

#include "core/model/book.h"
#include "core/model/links.h"
#include "core/rtf/rtfwriter.h"

std::unique_ptr<Book> copyBook(const Book &book)
{
    auto copy = std::make_unique<Book>();
    copy->libro_titolo = book.libro_titolo;
    copy->libro_versione = book.libro_versione;
    copy->libro_autore = book.libro_autore;
    copy->iMaxParagrafo = book.iMaxParagrafo;
    copy->paragrafoprec = book.paragrafoprec;
    const ListaParagrafi &lista = book.listaParagrafi;
    // Each paragraph becomes a new TParagrafo built from the original, under the same key and in
    // the same order, so changing the copy's paragraph objects leaves the original's alone.
    for (int i = 0; i < lista.count(); ++i)
        copy->listaParagrafi.append(lista.keyAt(i), std::make_unique<TParagrafo>(*lista.at(i)));
    return copy;
}

void applyTyped(Book &copy, const TypedParagraph &typed, const LinkSymbols &symbols)
{
    copy.libro_titolo = typed.libro_titolo;
    copy.libro_versione = typed.libro_versione;
    copy.libro_autore = typed.libro_autore;
    // The header fields are taken even when the key is empty; without a key there is no paragraph
    // to place.
    if (typed.key.isEmpty())
        return;
    // CR LF line ends, the same joining the replace code uses for plain texts.
    const QString testo = typed.content.plainText(QStringLiteral("\r\n"));
    ListaParagrafi &lista = copy.listaParagrafi;
    int pos = lista.find(typed.key);
    if (pos < 0) {
        // An empty editor after a reset names a paragraph nobody wrote.
        if (testo.isEmpty() && typed.titolo.isEmpty())
            return;
        auto fresh = std::make_unique<TParagrafo>();
        fresh->numero = typed.numero;
        copy.raiseMax(typed.numero);
        pos = lista.append(typed.key, std::move(fresh));
    }
    TParagrafo *p = lista.at(pos);
    p->titolo = typed.titolo;
    p->testo = testo;
    p->stream = rtf::write(typed.content);
    QString links;
    // Parser's result is not checked, so text and stream are stored whatever the link reading
    // gives.
    Parser(p->testo, symbols.in, symbols.out, links, p->link_a, &p->link_n);
    p->link = links;
    CreaNuoviLink(copy, links, typed.key);
}
