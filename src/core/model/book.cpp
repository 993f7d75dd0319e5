/*
 * Empties a book's content or exchanges it with another, field by field, so every header value,
 * the highest number and the back number stay together.
 */
#include "core/model/book.h"

#include <utility>

void Book::reset()
{
    listaParagrafi.clear();
    libro_titolo.clear();
    libro_versione.clear();
    libro_autore.clear();
    iMaxParagrafo = 0;
    // Back to -1, meaning no number to return to, rather than 0.
    paragrafoprec = -1;
}

void Book::swap(Book &other) noexcept
{
    listaParagrafi.swap(other.listaParagrafi);
    libro_titolo.swap(other.libro_titolo);
    libro_versione.swap(other.libro_versione);
    libro_autore.swap(other.libro_autore);
    std::swap(iMaxParagrafo, other.iMaxParagrafo);
    std::swap(paragrafoprec, other.paragrafoprec);
}
