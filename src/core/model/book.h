#pragma once

#include "core/model/listaparagrafi.h"

#include <QString>

/** The open book: its paragraphs and the values that travel with them. */
class Book
{
public:
    ListaParagrafi listaParagrafi;
    QString libro_titolo;
    QString libro_versione;
    QString libro_autore;
    /** Full path of the book file; empty when the book was never read or written. */
    QString m_filename;
    bool modificato = false;
    /** Highest number seen since the last reset; never lowered by deletions. */
    qint32 iMaxParagrafo = 0;
    /** The number to go back to; -1 when there is none. */
    qint32 paragrafoprec = -1;

    /** Frees every paragraph and clears the header, file name, highest number and back number. */
    void reset();
    /** Exchanges everything with `other`: a book read aside replaces the open one at once. */
    void swap(Book &other) noexcept;
    void raiseMax(qint32 numero)
    {
        if (numero > iMaxParagrafo)
            iMaxParagrafo = numero;
    }
};
