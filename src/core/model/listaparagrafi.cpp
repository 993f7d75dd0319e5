#include "listaparagrafi.h"

#include "links.h"

#include <algorithm>

QString ListaParagrafi::normalizeKey(const QString &key)
{
    qint32 value = 0;
    if (ConvertiNumero(key, &value))
        return QString::number(value);
    return key;
}

int ListaParagrafi::find(const QString &key) const
{
    return m_index.value(indexKey(normalizeKey(key)), -1);
}

int ListaParagrafi::find(qint32 numero) const
{
    return m_index.value(QString::number(numero), -1);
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
    const QString ik = indexKey(k);
    if (!m_index.contains(ik)) // with a repeated key the first entry stays the one found
        m_index.insert(ik, pos);
    m_entries.push_back(Entry{k, std::move(paragrafo)});
    return pos;
}

void ListaParagrafi::deleteAt(int pos)
{
    m_entries.erase(m_entries.begin() + pos);
    rebuildIndex();
}

void ListaParagrafi::clear()
{
    m_entries.clear();
    m_index.clear();
}

void ListaParagrafi::sortByNumero()
{
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.paragrafo->numero < b.paragrafo->numero;
    });
    rebuildIndex();
}

void ListaParagrafi::setKey(int pos, const QString &key)
{
    m_entries[size_t(pos)].key = normalizeKey(key);
    rebuildIndex();
}

void ListaParagrafi::rebuildIndex()
{
    m_index.clear();
    m_index.reserve(qsizetype(m_entries.size()));
    for (int i = count() - 1; i >= 0; --i)
        m_index.insert(indexKey(m_entries[size_t(i)].key), i); // walking backwards leaves the first
}
