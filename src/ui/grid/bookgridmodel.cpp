/*
 * Builds and keeps the rows of the book grid, each a snapshot of one paragraph (number, title,
 * five states, note) taken by makeRow, and serves that snapshot to views through data and
 * headerData by role. fill builds every row from a paragraph list, puts them in the current sort
 * order and records the paragraphs it left out in m_hidden. Once follow is called, the document's
 * signals drive appendRow, fillRow and paragraphsRemoved, which keep rows in place as the book
 * changes. sortedOrder (used by fill and sort) and before (used by appendRow) define the same
 * order, with the number as tie-break. m_rowOf maps a number to its first row and must be rebuilt
 * by rebuildIndex whenever rows move or a row's number changes.
 */
#include "ui/grid/bookgridmodel.h"
#include "core/document/bookdocument.h"

#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

BookGridModel::BookGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void BookGridModel::setHeader(const QString &numero, const QString &titolo,
                              const std::array<QIcon, 5> &icons)
{
    m_headerNumero = numero;
    m_headerTitolo = titolo;
    m_icons = icons;
    // The signal covers every column, so views refresh the texts and the five pictures together.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int BookGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BookGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant BookGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    const int col = index.column();
    // The number column gives display text and, as UserRole, the raw number; it gives no tooltip,
    // so the hover card shows only on the title and state columns.
    if (col == ColNumero) {
        if (role == Qt::DisplayRole)
            return QString::number(r.numero);
        if (role == Qt::UserRole)
            return r.numero;
        return {};
    }
    if (role == Qt::ToolTipRole)
        return card(index.row());
    if (col == ColTitolo)
        return role == Qt::DisplayRole ? QVariant(r.titolo) : QVariant();
    // State columns map onto states from index 0: for example ColMorte (5) reads states[3].
    const bool on = r.states.at(size_t(col - ColFisso));
    // A screen reader says the state a picture shows; a cleared state says nothing.
    if (role == Qt::AccessibleTextRole)
        return on ? stateName(col) : QString();
    if (role == Qt::DecorationRole && on)
        return m_icons.at(size_t(col - ColFisso));
    if (role == Qt::DisplayRole)
        return on ? QStringLiteral(" ") : QString(); // a set state carries one blank, as it reads
    if (role == Qt::UserRole)
        return on;
    return {};
}

QVariant BookGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == ColNumero)
            return m_headerNumero;
        if (section == ColTitolo)
            return m_headerTitolo;
        return QString();
    }
    // Only the five state columns carry a header picture; the first two show text.
    if (role == Qt::DecorationRole && section >= ColFisso && section < kColumns)
        return m_icons.at(size_t(section - ColFisso));
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder); // a first click on a column sorts it upwards
    // The pictures say nothing to a new author, nor to a screen reader: each header names its
    // state.
    if ((role == Qt::ToolTipRole && section >= 0 && section < kColumns) ||
        (role == Qt::AccessibleTextRole && section >= ColFisso && section < kColumns)) {
        // The array has ColFisso (2) entries, so only sections 0 and 1 index it; later sections go
        // through stateName.
        static const char *const names[ColFisso] = {"Paragrafo", "Titolo"};
        QString name =
            section < ColFisso ? TrMsg(QLatin1String(names[section])) : stateName(section);
        // Capitalises the first letter of the translated name, e.g. "mortale" becomes "Mortale".
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        return name;
    }
    return {};
}

QString BookGridModel::stateName(int column)
{
    // The order matches the columns ColFisso..ColFinale and the states array filled by makeRow.
    static const char *const names[] = {"fisso", "vuoto", "link a paragrafi vuoti", "mortale",
                                        "conclusivo"};
    // A column outside the state range gives an empty string.
    return column >= ColFisso && column < kColumns ? TrMsg(QLatin1String(names[column - ColFisso]))
                                                   : QString();
}

namespace {

/** The column-4 walk, with `find` answering a number's position in the book list or -1. */
template <typename Find>
bool walkToEmpty(const TParagrafo &p, const ListaParagrafi &lista, Find find)
{
    // The walk stops at the first link whose target is missing: with links 3, 99 (missing), 5
    // (empty), it returns false without reaching 5.
    const int n = linkCount(p);
    for (int i = 0; i < n; ++i) {
        const int pos = find(p.link_a[size_t(i)]);
        if (pos < 0)
            return false;
        if (lista.at(pos)->testo.isEmpty())
            return true;
    }
    return false;
}

/** The book list's positions by number, as ListaParagrafi::find(qint32) gives them. */
QHash<qint32, int> positionsByNumero(const ListaParagrafi &lista)
{
    QHash<qint32, int> out;
    out.reserve(lista.count());
    for (int pos = lista.count() - 1; pos >= 0; --pos) { // backwards: the first entry stays
        qint32 numero = 0;
        // A key the conversion rejects gets no entry, so a lookup of it answers -1 and the walk
        // takes it as missing.
        if (ConvertiNumero(lista.keyAt(pos), &numero))
            out.insert(numero, pos);
    }
    return out;
}

} // namespace

bool BookGridModel::linksToEmpty(const TParagrafo &p, const ListaParagrafi &lista)
{
    // Each link is looked up in the list itself; fill uses a prebuilt number hash instead for a
    // whole book.
    return walkToEmpty(p, lista, [&lista](qint32 numero) { return lista.find(numero); });
}

QString BookGridModel::card(int row) const
{
    const Row &r = m_rows.at(row);
    QString testo;
    if (m_lista) {
        // The text comes from the list of the last fill; if the number is no longer found there,
        // the card shows an empty text.
        const int pos = m_lista->find(r.numero);
        if (pos >= 0)
            testo = m_lista->at(pos)->testo.left(256);
    }
    const QString br = QStringLiteral("<br>");
    auto bold = [](const QString &text) {
        return QStringLiteral("<b>") + text + QStringLiteral("</b>");
    };
    auto detail = [&](int column, const char *on, const char *off) {
        const bool set = r.states.at(size_t(column - ColFisso));
        return QStringLiteral("- ") + bold(TrMsg(QLatin1String(set ? on : off))) + br;
    };
    QString c;
    c.reserve(640 + testo.size());
    c += bold(TrMsg(QStringLiteral("Paragrafo"))) + QStringLiteral(": ") +
         QString::number(r.numero) + br;
    c += bold(TrMsg(QStringLiteral("Titolo"))) + QStringLiteral(": ");
    // Titles and texts are the author's: a link such as <12> must not read as a tag.
    if (r.titolo.isEmpty())
        c += QStringLiteral("<i>") + TrMsg(QStringLiteral("nessuno")) + QStringLiteral("</i>");
    else
        c += r.titolo.toHtmlEscaped();
    c += br;
    c += TrMsg(QStringLiteral("Testo")) + QStringLiteral(": ") + testo.toHtmlEscaped() +
         QStringLiteral("...<br> <br>");
    c += bold(TrMsg(QStringLiteral("Dettagli paragrafo"))) + br;
    // The card lists conclusivo before mortale, unlike the column order.
    c += detail(ColFisso, "fisso", "non fisso");
    c += detail(ColVuoto, "vuoto", "con testo");
    c += detail(ColFinale, "conclusivo", "non conclusivo");
    c += detail(ColMorte, "mortale", "non mortale");
    // The link-to-empty line appears only when that state is set.
    if (r.states.at(size_t(ColLinkVuoto - ColFisso)))
        c += QStringLiteral("- ") + TrMsg(QStringLiteral("con ")) +
             bold(TrMsg(QStringLiteral("link a paragrafi vuoti"))) + br;
    return c;
}

QString BookGridModel::naturalKey(const QString &titolo)
{
    // Digits padded to one width compare by value under any collation.
    constexpr int kWidth = 12;
    // Case is folded before the digit runs are padded, so "Cap 7" and "cap 007" give the same key
    // "cap 000000000007".
    const QString folded = titolo.toCaseFolded();
    QString key;
    key.reserve(folded.size() + kWidth);
    for (qsizetype i = 0; i < folded.size();) {
        if (!folded.at(i).isDigit()) {
            key += folded.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < folded.size() && folded.at(end).isDigit())
            ++end;
        qsizetype first = i;
        // Leading zeros are dropped but one digit is always kept: "000" becomes "0", then padded
        // to twelve characters.
        while (first + 1 < end && folded.at(first) == QLatin1Char('0'))
            ++first;
        const qsizetype digits = end - first;
        // A run of twelve or more significant digits is copied without padding.
        if (digits < kWidth)
            key += QString(kWidth - digits, QLatin1Char('0'));
        key += QStringView(folded).mid(first, digits);
        i = end;
    }
    return key;
}

bool BookGridModel::before(const Row &a, const Row &b) const
{
    // Must agree with sortedOrder, since appendRow uses it to find where a new row belongs among
    // rows already sorted.
    int c = 0;
    if (m_sortColumn == ColTitolo) {
        // A new collator per comparison; sortedOrder builds sort keys once instead.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        c = collator.compare(naturalKey(a.titolo), naturalKey(b.titolo));
    } else if (m_sortColumn >= ColFisso && m_sortColumn < kColumns) {
        const size_t state = size_t(m_sortColumn - ColFisso);
        // A cleared state (0) comes before a set one (1) in ascending order.
        c = int(a.states.at(state)) - int(b.states.at(state));
    } else {
        c = a.numero < b.numero ? -1 : (a.numero > b.numero ? 1 : 0);
    }
    if (m_sortOrder == Qt::DescendingOrder)
        c = -c;
    // Ties always go by ascending number, whatever the sort order.
    return c != 0 ? c < 0 : a.numero < b.numero;
}

QVector<int> BookGridModel::sortedOrder() const
{
    const int n = int(m_rows.size());
    QVector<int> perm(n);
    // Starts as the identity: perm[i] = i.
    std::iota(perm.begin(), perm.end(), 0);
    // By number first: rows the column finds equal stay in that order.
    std::stable_sort(perm.begin(), perm.end(),
                     [this](int a, int b) { return m_rows.at(a).numero < m_rows.at(b).numero; });
    auto byColumn = [&](auto less) {
        if (m_sortOrder == Qt::AscendingOrder)
            std::stable_sort(perm.begin(), perm.end(), less);
        else
            std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return less(b, a); });
    };
    // Rows are already ascending by number; reversing gives descending.
    if (m_sortColumn == ColNumero) {
        if (m_sortOrder == Qt::DescendingOrder)
            std::reverse(perm.begin(), perm.end());
    } else if (m_sortColumn == ColTitolo) {
        // Keys made once keep a large book quick; folding the case first keeps the order
        // free of letter case where the collation cannot ignore it (the C locale).
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QVector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (const Row &r : std::as_const(m_rows))
            keys.append(collator.sortKey(naturalKey(r.titolo)));
        byColumn([&keys](int a, int b) { return keys.at(a).compare(keys.at(b)) < 0; });
    } else {
        const size_t state = size_t(m_sortColumn - ColFisso);
        byColumn([this, state](int a, int b) {
            // Strict less: a row with the state cleared stands before one with it set; equal rows
            // keep their number order.
            return !m_rows.at(a).states.at(state) && m_rows.at(b).states.at(state);
        });
    }
    return perm;
}

void BookGridModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column leaves the rows and the sort state as they were.
    if (column < 0 || column >= kColumns)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    const int n = int(m_rows.size());
    // Must come before the persistent indexes are read and the rows move, as the model contract
    // requires.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QVector<int> perm = sortedOrder();
    QVector<Row> sorted;
    sorted.reserve(n);
    QVector<int> newRow(n);
    for (int i = 0; i < n; ++i) {
        sorted.append(std::move(m_rows[perm.at(i)]));
        // newRow maps old row to new row: perm [2,0,1] gives newRow[2]=0, newRow[0]=1,
        // newRow[1]=2.
        newRow[perm.at(i)] = i;
    }
    m_rows = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    // Selection and current indexes held by views follow their rows to the new positions.
    for (const QModelIndex &i : from)
        to.append(index(newRow.at(i.row()), i.column()));
    changePersistentIndexList(from, to);
    // Row positions changed, so the number index is rebuilt before views hear layoutChanged.
    rebuildIndex();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

BookGridModel::Row BookGridModel::makeRow(TParagrafo *p, bool toEmpty)
{
    Row r;
    r.paragrafo = p;
    r.numero = p->numero;
    r.titolo = p->titolo;
    // The order must match the columns ColFisso..ColFinale and the names in stateName.
    r.states = {p->fisso, p->testo.isEmpty(), toEmpty, p->morte, p->finale};
    r.note = p->note;
    return r;
}

void BookGridModel::fill(const QVector<TParagrafo *> &paragrafi, const ListaParagrafi &lista)
{
    // One number index for the whole fill: string-keyed look-ups would dominate a large book.
    const QHash<qint32, int> positions = positionsByNumero(lista);
    auto find = [&positions](qint32 numero) { return positions.value(numero, -1); };
    beginResetModel();
    m_lista = &lista;
    m_rows.clear();
    m_rows.reserve(paragrafi.size());
    for (TParagrafo *p : paragrafi)
        m_rows.append(makeRow(p, walkToEmpty(*p, lista, find)));
    // A refill keeps the column and order the author last chose.
    const QVector<int> perm = sortedOrder();
    QVector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : perm)
        sorted.append(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    rebuildIndex();
    m_hidden.clear();
    // Only a filtered fill (fewer rows than paragraphs) can leave paragraphs out; they are tracked
    // by pointer.
    if (m_rows.size() < lista.count()) {
        QSet<const TParagrafo *> shown;
        shown.reserve(m_rows.size());
        for (const Row &r : std::as_const(m_rows))
            shown.insert(r.paragrafo);
        for (int i = 0; i < lista.count(); ++i) {
            if (!shown.contains(lista.at(i)))
                m_hidden.insert(lista.at(i));
        }
    }
    endResetModel();
}

void BookGridModel::follow(const BookDocument *document)
{
    m_document = document;
    connect(document, &BookDocument::paragraphChanged, this, &BookGridModel::paragraphChanged);
    connect(document, &BookDocument::paragraphsRemoved, this, &BookGridModel::paragraphsRemoved);
    // Another book refills with every paragraph, which also empties m_hidden.
    connect(document, &BookDocument::bookReplaced, this, [this] {
        const ListaParagrafi &lista = m_document->book().listaParagrafi;
        QVector<TParagrafo *> rows;
        rows.reserve(lista.count());
        for (int i = 0; i < lista.count(); ++i)
            rows.append(lista.at(i));
        fill(rows, lista);
    });
}

int BookGridModel::rowOf(const TParagrafo *paragrafo) const
{
    // The number index finds the row quickly; when the row under that number holds another
    // paragraph (duplicate numbers), a linear search follows.
    const int row = rowOfNumero(paragrafo->numero);
    if (row >= 0 && m_rows.at(row).paragrafo == paragrafo)
        return row;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).paragrafo == paragrafo)
            return i;
    }
    return -1;
}

void BookGridModel::paragraphChanged(const QString &key)
{
    const ListaParagrafi &lista = m_document->book().listaParagrafi;
    TParagrafo *p = lista.byKey(key);
    if (!p)
        return;
    const int row = rowOf(p);
    if (row >= 0)
        fillRow(row, lista);
    else if (!m_hidden.contains(p))
        appendRow(p, lista); // a paragraph new to the book
}

void BookGridModel::paragraphsRemoved()
{
    const ListaParagrafi &lista = m_document->book().listaParagrafi;
    QSet<const TParagrafo *> live;
    live.reserve(lista.count());
    for (int i = 0; i < lista.count(); ++i)
        live.insert(lista.at(i));
    // Their memory may hold a new paragraph later: it must not count as hidden.
    m_hidden.intersect(live);
    bool removed = false;
    // Views read this during the removals below, so row moves caused by them are not taken as
    // picks.
    m_removing = true;
    // Backwards, so removing a row never shifts rows still to be checked.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (live.contains(m_rows.at(row).paragrafo))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    m_removing = false;
    if (removed)
        rebuildIndex();
}

int BookGridModel::appendRow(TParagrafo *paragrafo, const ListaParagrafi &lista)
{
    m_lista = &lista;
    Row added = makeRow(paragrafo, linksToEmpty(*paragrafo, lista));
    // upper_bound puts the new row after every row equal to it.
    const auto at = std::upper_bound(m_rows.cbegin(), m_rows.cend(), added,
                                     [this](const Row &a, const Row &b) { return before(a, b); });
    const int row = int(at - m_rows.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, std::move(added));
    // A row added at the end shifts no other row, so only its number is added, and only when no
    // earlier row already holds it; elsewhere every later row shifts and the index is rebuilt.
    if (row == m_rows.size() - 1) {
        if (!m_rowOf.contains(paragrafo->numero))
            m_rowOf.insert(paragrafo->numero, row);
    } else {
        rebuildIndex();
    }
    endInsertRows();
    return row;
}

void BookGridModel::fillRow(int row, const ListaParagrafi &lista)
{
    m_lista = &lista;
    // The row stays in place even if its new title or states would sort it elsewhere; only a
    // changed number needs the index rebuilt.
    const qint32 before = m_rows.at(row).numero;
    TParagrafo *p = m_rows.at(row).paragrafo;
    m_rows[row] = makeRow(p, linksToEmpty(*p, lista));
    if (m_rows.at(row).numero != before)
        rebuildIndex();
    // The whole row is repainted, every column.
    Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1));
}

void BookGridModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_hidden.clear();
    m_rowOf.clear();
    endResetModel();
}

void BookGridModel::rebuildIndex()
{
    m_rowOf.clear();
    m_rowOf.reserve(m_rows.size());
    // Backwards, so for a duplicate number the lowest row is the one kept.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        m_rowOf.insert(m_rows.at(i).numero, i);
}
