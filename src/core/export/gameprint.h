#pragma once

#include "core/game/marks.h"
#include "core/model/bookfile.h"
#include "core/rtf/rtfdocument.h"

#include <QList>
#include <QString>

class ListaParagrafi;

/**
 * Game marks in the printed book: the outputs a reader reads hide them (the author's prose already
 * says "note the codeword") or print them as short notes, "[+ brass key]", "[if brass key]".
 * A text without a well-formed mark comes out exactly as it went in.
 */
namespace gameprint {

enum class Mode {
    /** A mark goes, with one blank beside it; a line left empty goes with its line break. */
    Hide,
    /** A mark becomes a short note between brackets, in the book's language. */
    Notes,
};

/** The words of the notes and of the adventure sheet, in the book's language. */
struct Words
{
    QString codeword = QStringLiteral("parola chiave: %1");
    QString ifHeld = QStringLiteral("se %1");
    QString ifNot = QStringLiteral("se non %1");
    QString atLeast = QStringLiteral("%1 almeno %2");
    QString atMost = QStringLiteral("%1 al massimo %2");
    QString between = QStringLiteral("%1 da %2 a %3");
    QString sheet = QStringLiteral("Foglio d'avventura");
    QString scores = QStringLiteral("Punteggi");
    QString items = QStringLiteral("Oggetti");
    QString codewords = QStringLiteral("Parole chiave");

    /** The words in the language a tag names ("en", "es-MX"); the interface's for another. */
    static Words forLanguage(const QString &languageTag);
};

/** How an output prints the marks; read before the work goes to a worker. */
struct Printing
{
    Mode mode = Mode::Hide;
    Words words;
};

/** The brackets of the notes: square ones, unless the book writes its links with them. */
std::pair<QChar, QChar> noteBrackets(const LinkSymbols &symbols);

/** A mark as a note, without its brackets: "+ brass key", "stamina -2", "if gold at least 5". */
QString noteText(const game::Mark &mark, const Words &words);

/** A paragraph's plain text as printed. */
QString printedText(const QString &text, const LinkSymbols &symbols, const Printing &printing);

/** Where a mark stood once the text was printed: the line (paragraph of the document) and the
 * place in it. A line left empty is gone: its marks stand at the start of the next one. */
struct Placed
{
    game::Mark mark;
    int paragraph = 0;
    qsizetype at = 0;
};

/**
 * A paragraph's rich text as printed, in place: the marks are found on each line's plain text
 * and their places mapped onto the runs, so a mark split by formatting goes (or becomes a note
 * in the format of its first character) whole. `placed`, when given, receives every mark hidden
 * or turned into a note, in reading order.
 */
void printDocument(rtf::Document &doc, const LinkSymbols &symbols, const Printing &printing,
                   QList<Placed> *placed = nullptr);

/** One line of the adventure sheet. */
struct SheetEntry
{
    QString name;
    /** A score's value once the start paragraph is read. */
    qint32 start = 0;
    /** An item or codeword the start paragraph gives. */
    bool held = false;
};

/** The adventure sheet of a book: what a reader keeps track of, with the start's values. */
struct Sheet
{
    QList<SheetEntry> scores;
    QList<SheetEntry> items;
    QList<SheetEntry> codewords;

    /** True for a book without a game: it gets no sheet. */
    bool isEmpty() const { return scores.isEmpty() && items.isEmpty() && codewords.isEmpty(); }
};

/** The sheet of the book: every name its marks use, in order of first appearance. */
Sheet sheetOf(const ListaParagrafi &lista, const LinkSymbols &symbols);

/** A box to tick on paper: ticked for what the reader holds from the start. */
QString box(bool ticked);

/** The line a score is written on: "stamina: 20 ____________". */
QString scoreLine(const SheetEntry &entry);

} // namespace gameprint
