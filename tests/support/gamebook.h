#pragma once

#include "bookbuilder.h"

/** A small book that plays a game, for the tests of what the outputs make of its marks. */
namespace GameBook {

/**
 * Four paragraphs: the start sets two scores; the shed gives the brass key and notes a codeword
 * (its stored formatting splits the key's mark with bold); the door's second choice needs the
 * key and costs stamina; the treasure ends the book and gives an e-mail address, no mark.
 */
inline void build(Book &book)
{
    book.libro_titolo = QStringLiteral("The Gate");
    book.libro_autore = QStringLiteral("Anna");
    BookBuilder::addParagraph(book, 1,
                              QStringLiteral("You stand at the gate. @stamina =20@ @gold +5@\r\n"
                                             "Go to the shed <2> or to the door <3>."),
                              QStringLiteral("Start"));
    BookBuilder::addParagraph(
        book, 2,
        QStringLiteral("A brass key hangs here. @+brass key@ @*Crimson@\r\nBack to the gate <1>."),
        QStringLiteral("Shed"),
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 A brass key hangs here. "
                       "@+brass {\\b key}@ @*Crimson@\\par Back to the gate <1>.\\par}"));
    BookBuilder::addParagraph(book, 3,
                              QStringLiteral("The door is locked. Go back <1>, or with the key "
                                             "@?brass key@ open it <4>. @stamina -2@"),
                              QStringLiteral("Door"));
    TParagrafo &end = BookBuilder::addParagraph(
        book, 4, QStringLiteral("You win. Write to keeper@example.org."), QStringLiteral("End"));
    end.finale = true;
}

} // namespace GameBook
