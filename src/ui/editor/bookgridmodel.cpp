/*
 * A table model that holds one row per paragraph and feeds it to a view. fill builds the rows,
 * appendRow adds one, and fillRow rereads one; each row is rebuilt from its paragraph by makeRow.
 * The columns are the number, the title and then five on/off states, each shown as a column icon
 * when set. m_rowOf maps a paragraph number to its row, and it must be kept in step with m_rows
 * after any change of numbers. setHeader supplies the column titles and icons shared by every row.
 */
#include "bookgridmodel.h"

#include "model/links.h"
#include "model/listaparagrafi.h"

BookGridModel::BookGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void BookGridModel::setHeader(const QString &numero, const QString &titolo,
                              const std::array<QIcon, 5> &icons)
{
    m_headerNumero = numero;
    m_headerTitolo = titolo;
    m_icons = icons;
    // All columns are reported as changed, since the icons cover every state column and the two
    // titles cover the first two.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int BookGridModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: valid parents have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BookGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant BookGridModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end (for example, a view asking during a reset) yield an empty value instead
    // of a failed at().
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    const int col = index.column();
    if (col == ColNumero) {
        if (role == Qt::DisplayRole)
            return QString::number(r.numero);
        // UserRole gives the number as an integer, not as text.
        if (role == Qt::UserRole)
            return r.numero;
        return {};
    }
    if (col == ColTitolo)
        return role == Qt::DisplayRole ? QVariant(r.titolo) : QVariant();
    // Any column after the title is a state column. Its index into states and m_icons is counted
    // from ColFisso.
    const bool on = r.states.at(size_t(col - ColFisso));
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
    if (role == Qt::DecorationRole && section >= ColFisso && section < kColumns)
        return m_icons.at(size_t(section - ColFisso));
    return {};
}

bool BookGridModel::linksToEmpty(const TParagrafo &p, const ListaParagrafi &lista)
{
    // The scan stops at the first zero slot or after LINK_SLOTS_READ slots. If a target is not in
    // the list, the result is false at once, even when a later link points to an empty text.
    for (int i = 0; i < LINK_SLOTS_READ && p.link_a[size_t(i)] != 0; ++i) {
        const TParagrafo *target = lista.byKey(QString::number(p.link_a[size_t(i)]));
        if (!target)
            return false;
        if (target->testo.isEmpty())
            return true;
    }
    return false;
}

BookGridModel::Row BookGridModel::makeRow(TParagrafo *p, const ListaParagrafi &lista)
{
    Row r;
    r.paragrafo = p;
    r.numero = p->numero;
    r.titolo = p->titolo;
    // The order must match the state columns from ColFisso on: fixed, empty text, links to empty,
    // death, ending.
    r.states = {p->fisso, p->testo.isEmpty(), linksToEmpty(*p, lista), p->morte, p->finale};
    r.note = p->note;
    return r;
}

void BookGridModel::fill(const QVector<TParagrafo *> &paragrafi, const ListaParagrafi &lista)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(paragrafi.size());
    for (TParagrafo *p : paragrafi)
        m_rows.append(makeRow(p, lista));
    rebuildIndex();
    endResetModel();
}

int BookGridModel::appendRow(TParagrafo *paragrafo, const ListaParagrafi &lista)
{
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(makeRow(paragrafo, lista));
    // When numbers repeat, the earliest row keeps the index entry, as rebuildIndex also does.
    if (!m_rowOf.contains(paragrafo->numero))
        m_rowOf.insert(paragrafo->numero, row);
    endInsertRows();
    return row;
}

void BookGridModel::fillRow(int row, const ListaParagrafi &lista)
{
    const qint32 before = m_rows.at(row).numero;
    m_rows[row] = makeRow(m_rows.at(row).paragrafo, lista);
    // The index is rebuilt only when the number changed; a title or state edit leaves it as it is.
    if (m_rows.at(row).numero != before)
        rebuildIndex();
    Q_EMIT dataChanged(index(row, 0), index(row, kColumns - 1));
}

void BookGridModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rowOf.clear();
    endResetModel();
}

void BookGridModel::rebuildIndex()
{
    m_rowOf.clear();
    // The walk runs from last to first, so the smallest row wins for a repeated number. For
    // example, rows 0 and 3 both holding 12 leave m_rowOf[12] == 0.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        m_rowOf.insert(m_rows.at(i).numero, i);
}
