#pragma once

#include "core/model/bookfile.h"
#include "core/rtf/rtfdocument.h"

#include <QString>

#include <memory>

class Book;

/** What the editor shows and the book may not hold yet: the paragraph being typed and the header.
 */
struct TypedParagraph
{
    /** The number field's text; empty when it names no paragraph. */
    QString key;
    qint32 numero = 0;
    QString titolo;
    rtf::Document content;
    QString libro_titolo;
    QString libro_versione;
    QString libro_autore;
};

/**
 * A copy of the book that shares the texts of the original (no text is copied) and can be handed
 * to another thread: the original is left exactly as it was.
 */
std::unique_ptr<Book> copyBook(const Book &book);

/**
 * Puts the typed paragraph and header into `copy` as an apply would: the paragraph under its key
 * (added when missing, unless it is new and still empty), its links read, missing targets created
 * empty. Nothing is asked: a link error keeps the text and leaves the links as the parser read
 * them.
 */
void applyTyped(Book &copy, const TypedParagraph &typed, const LinkSymbols &symbols);
