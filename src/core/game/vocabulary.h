#pragma once

#include "core/game/marks.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class ListaParagrafi;

namespace game {

/**
 * What a name is, from how the book uses it: a score when some mark gives it a number (a
 * change, a value, a range), else a codeword when some mark notes it (`@*name@`), else an item.
 * On a score, `@+name@` and `@*name@` add 1, `@-name@` takes 1, `@?name@` asks for 1 or more and
 * `@!name@` for 0 or less: an item that is also counted is a score.
 */
enum class NameKind { Item, Codeword, Score };

/** One name of the book's game and where the book uses it. */
struct GameName
{
    /** nameKey() of the name: how its spellings are told apart. */
    QString key;
    /** The first spelling met, in book order. */
    QString name;
    NameKind kind = NameKind::Item;
    /**
     * Paragraph numbers, each once, in book order: where it is gained (gain, note, a value set,
     * a score raised), lost (lose, a score lowered) and tested (any condition).
     */
    QList<qint32> gainedIn;
    QList<qint32> lostIn;
    QList<qint32> testedIn;
    /** Some condition asks for it held (or a score in a range); some asks for it not held. */
    bool testedHeld = false;
    bool testedNotHeld = false;
    /** Every spelling met, each once, first spelling first. */
    QStringList spellings;
    /** After the start paragraph's marks: held (an item or codeword), or a score's value. */
    bool heldAtStart = false;
    qint32 startValue = 0;
};

/** Every name of a book's game, in order of first appearance. */
class Vocabulary
{
public:
    QList<GameName> names;

    bool isEmpty() const { return names.isEmpty(); }
    /** Position in `names` of the name written `name` (in any spelling nameKey() joins), or -1. */
    int indexOf(QStringView name) const;
    /** Position of the name whose nameKey() is `key`, or -1. */
    int indexOfKey(const QString &key) const { return m_index.value(key, -1); }
    /** Its position, added when new. */
    int add(const QString &key, const QString &name);

private:
    QHash<QString, int> m_index;
};

/** The marks of a whole book. */
struct BookMarks
{
    /** One entry per paragraph, in book-list order; empty for a paragraph without `@`. */
    std::vector<ParagraphMarks> paragraphs;
    Vocabulary vocabulary;
    /** Paragraphs holding at least one well-formed mark. */
    int paragraphsWithMarks = 0;

    /** True when the book plays a game: some paragraph has a well-formed mark. */
    bool hasGame() const { return paragraphsWithMarks > 0; }
};

/** Reads every paragraph's marks and gathers the vocabulary; cheap for a book without `@`. */
BookMarks readBookMarks(const ListaParagrafi &lista, const LinkSymbols &symbols);

/**
 * The same, paragraph by paragraph, for a reader that walks the book anyway and so finds each
 * text fresh in the cache (the book check): read() each position once, in book order, then
 * finish().
 */
class BookMarksReader
{
public:
    BookMarksReader(const ListaParagrafi &lista, const LinkSymbols &symbols);
    /** Reads the marks of the paragraph at `pos`; the reference lasts until finish(). */
    const ParagraphMarks &read(int pos);
    /** The marks of the book, with the start's values; the reader is left empty. */
    BookMarks finish();

private:
    const ListaParagrafi &m_lista;
    LinkSymbols m_symbols;
    BookMarks m_out;
};

/** Where reading starts: paragraph 1, else the lowest number; -1 for an empty book. */
int startPosition(const ListaParagrafi &lista);

} // namespace game
