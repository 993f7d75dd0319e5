#include "core/game/vocabulary.h"

#include "core/model/listaparagrafi.h"

namespace game {
namespace {

void addOnce(QList<qint32> &list, qint32 numero)
{
    // Marks are read paragraph by paragraph: a repeat can only be the last one.
    if (list.isEmpty() || list.constLast() != numero)
        list.append(numero);
}

} // namespace

int Vocabulary::indexOf(QStringView name) const
{
    return m_index.value(nameKey(name), -1);
}

int Vocabulary::add(const QString &key, const QString &name)
{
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
    int start = lista.find(qint32(1));
    if (start >= 0 || lista.isEmpty())
        return start;
    start = 0;
    for (int i = 1; i < lista.count(); ++i)
        if (lista.at(i)->numero < lista.at(start)->numero)
            start = i;
    return start;
}

BookMarks readBookMarks(const ListaParagrafi &lista, const LinkSymbols &symbols)
{
    BookMarks out;
    const int n = lista.count();
    out.paragraphs.resize(size_t(n));
    Vocabulary &vocabulary = out.vocabulary;
    for (int i = 0; i < n; ++i) {
        const TParagrafo &p = *lista.at(i);
        if (!mayHaveMarks(p.testo))
            continue;
        ParagraphMarks &marks = out.paragraphs[size_t(i)];
        marks = readMarks(p.testo, symbols);
        if (marks.marks.isEmpty())
            continue;
        ++out.paragraphsWithMarks;
        for (const Mark &mark : std::as_const(marks.marks)) {
            GameName &name = vocabulary.names[vocabulary.add(mark.key, mark.name)];
            if (!name.spellings.contains(mark.name))
                name.spellings << mark.name;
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
    }

    // What the sheet holds when reading starts: the start paragraph's marks, in order.
    const int start = startPosition(lista);
    if (start >= 0) {
        for (const Mark &mark : std::as_const(out.paragraphs[size_t(start)].marks)) {
            GameName &name = vocabulary.names[vocabulary.indexOfKey(mark.key)];
            const bool score = name.kind == NameKind::Score;
            switch (mark.kind) {
            case MarkKind::Gain:
            case MarkKind::Note:
                name.heldAtStart = true;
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

} // namespace game
