#pragma once

#include "core/model/paragrafo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

/**
 * The book list: ordered entries of a key and the paragraph it owns. Keys are kept in the plain
 * decimal form of the number they name, so one number never names two paragraphs through
 * spellings like "05" or " 5"; an index beside the list answers lookups without a scan.
 */
class ListaParagrafi
{
public:
    ListaParagrafi() = default;
    ListaParagrafi(const ListaParagrafi &) = delete;
    ListaParagrafi &operator=(const ListaParagrafi &) = delete;
    ListaParagrafi(ListaParagrafi &&) = default;
    ListaParagrafi &operator=(ListaParagrafi &&) = default;

    /** The plain decimal form of a key that is a number; any other text unchanged. */
    static QString normalizeKey(const QString &key);

    /** Position of the first entry with this key (letter case ignored), or -1. */
    int find(const QString &key) const;
    /** Position of the first entry keyed by this number, or -1. */
    int find(qint32 numero) const;

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    TParagrafo *at(int pos) const { return m_entries.at(size_t(pos)).paragrafo.get(); }
    const QString &keyAt(int pos) const { return m_entries.at(size_t(pos)).key; }
    /** The paragraph with this key, or null. */
    TParagrafo *byKey(const QString &key) const;

    /** Appends a paragraph under `key` (normalised); the list takes ownership. Returns its
     * position. */
    int append(const QString &key, std::unique_ptr<TParagrafo> paragrafo);
    /** Deletes the entry and frees its paragraph. */
    void deleteAt(int pos);
    /** Frees every paragraph and empties the list. */
    void clear();
    /** Sorts the entries by number, ascending; equal numbers keep their order. */
    void sortByNumero();
    /** Gives an entry a new key (renumbering). */
    void setKey(int pos, const QString &key);
    /**
     * After paragraphs took new numbers: every key becomes its paragraph's number and the list is
     * sorted by number, in one pass however many paragraphs changed.
     */
    void rekeyByNumero();
    /** Exchanges the whole contents of two lists. */
    void swap(ListaParagrafi &other) noexcept;

    /** An entry to put back at a position of the list being rebuilt. */
    struct Placed
    {
        int pos = 0;
        QString key;
        std::unique_ptr<TParagrafo> paragrafo;
    };
    /**
     * Takes out the entries at `removeAt` (any order), then puts each of `insertAt` at its
     * position in the list that results, in ascending order of position: one pass and one index
     * rebuild, however many entries move (an undo of a renumbering moves them all).
     */
    void splice(QList<int> removeAt, std::vector<Placed> insertAt);

private:
    struct Entry
    {
        QString key;
        std::unique_ptr<TParagrafo> paragrafo;
    };
    void indexEntry(const QString &key, int pos);
    void rebuildIndex();

    std::vector<Entry> m_entries;
    // Position of the first entry of each key: numeric keys by value, any other by lower case.
    QHash<qint32, int> m_numberIndex;
    QHash<QString, int> m_textIndex;
};
