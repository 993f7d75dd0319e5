/*
 * Gathers the names marked in a book's paragraphs into one vocabulary. BookMarksReader reads each
 * paragraph's marks by position, registers each name once by key, settles its kind and lists the
 * paragraphs where it is gained, lost or tested. finish() then works out each name's starting
 * value from the start paragraph's marks. readBookMarks drives the reader over every paragraph in
 * order.
 */
#include "core/game/vocabulary.h"

#include "core/model/listaparagrafi.h"

namespace game {
namespace {

// Compares only with the last entry: two marks in paragraph 12 and then one in 15 give the list
// 12, 15.
void addOnce(QList<qint32> &list, qint32 numero)
{
    // Marks are read paragraph by paragraph: a repeat can only be the last one.
    if (list.isEmpty() || list.constLast() != numero)
        list.append(numero);
}

} // namespace

int Vocabulary::indexOf(QStringView name) const
{
    // The name is brought to its key with nameKey first; an unknown name gives -1.
    return m_index.value(nameKey(name), -1);
}

int Vocabulary::add(const QString &key, const QString &name)
{
    // A known key returns its index unchanged, so the first spelling met stays the display name.
    const auto it = m_index.constFind(key);
    if (it != m_index.cend())
        return it.value();
    GameName entry;
    entry.key = key;
    entry.name = name;
    entry.spellings << name;
    names.append(entry);
    m_index.insert(key, int(names.size() - 1));
    return int(names.size() - 1);
}

int startPosition(const ListaParagrafi &lista)
{
    // Uses paragraph 1 if present, otherwise the position of the lowest number: numbers 5, 3, 9
    // give position 1. An empty list returns find()'s result.
    int start = lista.find(qint32(1));
    if (start >= 0 || lista.isEmpty())
        return start;
    start = 0;
    for (int i = 1; i < lista.count(); ++i)
        if (lista.at(i)->numero < lista.at(start)->numero)
            start = i;
    return start;
}

BookMarksReader::BookMarksReader(const ListaParagrafi &lista, const LinkSymbols &symbols)
    : m_lista(lista), m_symbols(symbols)
{
    // One entry per position, so read(pos) can index it directly.
    m_out.paragraphs.resize(size_t(lista.count()));
}

const ParagraphMarks &BookMarksReader::read(int pos)
{
    const TParagrafo &p = *m_lista.at(pos);
    ParagraphMarks &marks = m_out.paragraphs[size_t(pos)];
    // Paragraphs that fail the quick check keep their empty marks.
    if (!mayHaveMarks(p.testo))
        return marks;
    marks = readMarks(p.testo, m_symbols);
    if (marks.marks.isEmpty())
        return marks;
    ++m_out.paragraphsWithMarks;
    Vocabulary &vocabulary = m_out.vocabulary;
    for (const Mark &mark : std::as_const(marks.marks)) {
        GameName &name = vocabulary.names[vocabulary.add(mark.key, mark.name)];
        if (!name.spellings.contains(mark.name))
            name.spellings << mark.name;
        // A numeric mark makes the name a score; a Note turns only a name still of kind Item into
        // a Codeword.
        if (mark.isNumeric())
            name.kind = NameKind::Score;
        else if (mark.kind == MarkKind::Note && name.kind == NameKind::Item)
            name.kind = NameKind::Codeword;
        switch (mark.kind) {
        case MarkKind::Gain:
        case MarkKind::Note:
        case MarkKind::Set:
            addOnce(name.gainedIn, p.numero);
            break;
        case MarkKind::Lose:
            addOnce(name.lostIn, p.numero);
            break;
        case MarkKind::Add:
            // A negative Add counts as a loss, any other as a gain.
            addOnce(mark.value < 0 ? name.lostIn : name.gainedIn, p.numero);
            break;
        case MarkKind::Test:
            name.testedHeld = true;
            addOnce(name.testedIn, p.numero);
            break;
        case MarkKind::TestNot:
            name.testedNotHeld = true;
            addOnce(name.testedIn, p.numero);
            break;
        }
    }
    return marks;
}

BookMarks BookMarksReader::finish()
{
    // Moves the result out and leaves the reader empty.
    BookMarks out = std::move(m_out);
    m_out = BookMarks();
    Vocabulary &vocabulary = out.vocabulary;
    // What the sheet holds when reading starts: the start paragraph's marks, in order.
    const int start = startPosition(m_lista);
    if (start >= 0) {
        for (const Mark &mark : std::as_const(out.paragraphs[size_t(start)].marks)) {
            // Relies on read() having been called for the start paragraph, which added every key
            // found there.
            GameName &name = vocabulary.names[vocabulary.indexOfKey(mark.key)];
            const bool score = name.kind == NameKind::Score;
            switch (mark.kind) {
            case MarkKind::Gain:
            case MarkKind::Note:
                name.heldAtStart = true;
                // For a score, Gain, Gain, Add 3 give 5, and a later Set replaces the sum.
                name.startValue += score ? 1 : 0;
                break;
            case MarkKind::Lose:
                name.heldAtStart = false;
                name.startValue -= score ? 1 : 0;
                break;
            case MarkKind::Add:
                name.startValue += mark.value;
                break;
            case MarkKind::Set:
                name.startValue = mark.value;
                break;
            case MarkKind::Test:
            case MarkKind::TestNot:
                break;
            }
        }
    }
    return out;
}

BookMarks readBookMarks(const ListaParagrafi &lista, const LinkSymbols &symbols)
{
    BookMarksReader reader(lista, symbols);
    // Reading in position order matters, since addOnce() only compares with the last entry.
    for (int i = 0; i < lista.count(); ++i)
        reader.read(i);
    return reader.finish();
}

} // namespace game
