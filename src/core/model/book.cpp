#include "book.h"

void Book::reset()
{
    listaParagrafi.clear();
    libro_titolo.clear();
    libro_versione.clear();
    libro_autore.clear();
    m_filename.clear();
    iMaxParagrafo = 0;
    paragrafoprec = -1;
}
