#pragma once

#include "core/model/listaparagrafi.h"

#include <QString>

/**
 * A book's content: its paragraphs and the values that travel with them. Where it is kept and
 * whether it was changed since are the document's to know, not the content's.
 */
class Book
{
public:
    ListaParagrafi listaParagrafi;
    QString libro_titolo;
    QString libro_versione;
    QString libro_autore;
    /** Highest number seen since the last reset; never lowered by deletions. */
    qint32 iMaxParagrafo = 0;
    /** The number to go back to; -1 when there is none. */
    qint32 paragrafoprec = -1;

    /** Frees every paragraph and clears the header, highest number and back number. */
    void reset();
    /** Exchanges everything with `other`: a book read aside replaces the open one at once. */
    void swap(Book &other) noexcept;
    void raiseMax(qint32 numero)
    {
        if (numero > iMaxParagrafo)
            iMaxParagrafo = numero;
    }
};
