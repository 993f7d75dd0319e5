/*
 * Keeps the book's paragraphs in a vector of key and owned paragraph, with two hashes mapping keys
 * to the position of their first entry: numeric keys by value, others by lower-case text. Every
 * operation that moves or rekeys entries rebuilds both hashes from the vector, since later
 * positions shift; append only adds one index entry. Keys pass through normalizeKey on the way in,
 * so find by text and find by number meet the same entry.
 */
#include "core/model/listaparagrafi.h"

#include "core/text/numbers.h"

#include <algorithm>

QString ListaParagrafi::normalizeKey(const QString &key)
{
    qint32 value = 0;
    // A key ConvertiNumero reads as a number is rewritten in decimal form, so "05" and "5" become
    // one key.
    if (ConvertiNumero(key, &value))
        return QString::number(value);
    return key;
}

int ListaParagrafi::find(const QString &key) const
{
    qint32 value = 0;
    // A numeric key is looked up by value, so any spelling ConvertiNumero accepts finds it.
    if (ConvertiNumero(key, &value))
        return find(value);
    return m_textIndex.value(key.toLower(), -1);
}

int ListaParagrafi::find(qint32 numero) const
{
    return m_numberIndex.value(numero, -1);
}

void ListaParagrafi::indexEntry(const QString &key, int pos)
{
    // With a repeated key the first entry stays the one found.
    qint32 value = 0;
    if (ConvertiNumero(key, &value)) {
        // Only the first position is kept: with two entries keyed 5, find returns the earlier one.
        if (!m_numberIndex.contains(value))
            m_numberIndex.insert(value, pos);
    } else if (!m_textIndex.contains(key.toLower())) {
        m_textIndex.insert(key.toLower(), pos);
    }
}

TParagrafo *ListaParagrafi::byKey(const QString &key) const
{
    const int pos = find(key);
    return pos < 0 ? nullptr : at(pos);
}

int ListaParagrafi::append(const QString &key, std::unique_ptr<TParagrafo> paragrafo)
{
    const QString k = normalizeKey(key);
    const int pos = count();
    indexEntry(k, pos);
    m_entries.push_back(Entry{k, std::move(paragrafo)});
    return pos;
}

void ListaParagrafi::deleteAt(int pos)
{
    // Every entry after pos moves down one, so the whole index is rebuilt.
    m_entries.erase(m_entries.begin() + pos);
    rebuildIndex();
}

void ListaParagrafi::clear()
{
    m_entries.clear();
    m_numberIndex.clear();
    m_textIndex.clear();
}

void ListaParagrafi::sortByNumero()
{
    const auto byNumero = [](const Entry &a, const Entry &b) {
        return a.paragrafo->numero < b.paragrafo->numero;
    };
    // Books are usually written in order: then the list and its index are already right.
    if (std::is_sorted(m_entries.begin(), m_entries.end(), byNumero))
        return;
    // Stable, so among equal numbers the earlier entry stays first and still wins in the index.
    std::stable_sort(m_entries.begin(), m_entries.end(), byNumero);
    rebuildIndex();
}

void ListaParagrafi::setKey(int pos, const QString &key)
{
    m_entries[size_t(pos)].key = normalizeKey(key);
    rebuildIndex();
}

void ListaParagrafi::rekeyByNumero()
{
    for (Entry &e : m_entries)
        e.key = QString::number(e.paragrafo->numero);
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.paragrafo->numero < b.paragrafo->numero;
    });
    rebuildIndex();
}

void ListaParagrafi::swap(ListaParagrafi &other) noexcept
{
    m_entries.swap(other.m_entries);
    m_numberIndex.swap(other.m_numberIndex);
    m_textIndex.swap(other.m_textIndex);
}

void ListaParagrafi::splice(QList<int> removeAt, std::vector<Placed> insertAt)
{
    std::sort(removeAt.begin(), removeAt.end());
    std::vector<Entry> kept;
    // removeAt, sorted, is walked with one cursor alongside the positions.
    kept.reserve(m_entries.size() - size_t(removeAt.size()) + insertAt.size());
    qsizetype next = 0;
    for (int i = 0; i < count(); ++i) {
        if (next < removeAt.size() && removeAt[next] == i) {
            ++next;
            continue;
        }
        kept.push_back(std::move(m_entries[size_t(i)]));
    }
    std::sort(insertAt.begin(), insertAt.end(),
              [](const Placed &a, const Placed &b) { return a.pos < b.pos; });
    std::vector<Entry> rebuilt;
    rebuilt.reserve(kept.size() + insertAt.size());
    size_t from = 0;
    // Positions count in the rebuilt list: kept [A,B,C] with X at 1 and Y at 3 gives [A,X,B,Y,C].
    // A position past the end puts the entry after every kept one.
    for (Placed &placed : insertAt) {
        while (int(rebuilt.size()) < placed.pos && from < kept.size())
            rebuilt.push_back(std::move(kept[from++]));
        rebuilt.push_back(Entry{placed.key, std::move(placed.paragrafo)});
    }
    while (from < kept.size())
        rebuilt.push_back(std::move(kept[from++]));
    m_entries.swap(rebuilt);
    rebuildIndex();
}

void ListaParagrafi::rebuildIndex()
{
    m_numberIndex.clear();
    m_textIndex.clear();
    // Reserved for the entry count, since numeric keys each need one slot at most.
    m_numberIndex.reserve(qsizetype(m_entries.size()));
    for (int i = 0; i < count(); ++i)
        indexEntry(m_entries[size_t(i)].key, i);
}
