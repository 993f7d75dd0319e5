/*
 * Shows per-paragraph figures as a four-column table of integers that the view can sort by any
 * column. m_figures keeps the list as given, and m_order maps view rows to it. figuresAt, data and
 * the view's sort all read through that map, which applyOrder rebuilds from the column and
 * direction stored by sort.
 */
#include "ui/check/paragraphfiguresmodel.h"

#include "core/i18n/trmsg.h"

#include <algorithm>
#include <numeric>

ParagraphFiguresModel::ParagraphFiguresModel(QObject *parent) : QAbstractTableModel(parent) {}

void ParagraphFiguresModel::setFigures(const QList<ParagraphFigures> &figures)
{
    beginResetModel();
    m_figures = figures;
    // Only the size is set here; applyOrder fills in the indices.
    m_order.resize(size_t(m_figures.size()));
    applyOrder();
    endResetModel();
}

int ParagraphFiguresModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int ParagraphFiguresModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

int ParagraphFiguresModel::value(const ParagraphFigures &f, int column)
{
    switch (column) {
    case ColWords:
        return f.words;
    case ColLinksOut:
        return f.linksOut;
    case ColLinksIn:
        return f.linksIn;
    default:
        // Any other column falls back to the paragraph number, which also serves ColNumero.
        return f.numero;
    }
}

QVariant ParagraphFiguresModel::data(const QModelIndex &index, int role) const
{
    // Only display text is given, and the cells are plain ints, so the table shows numbers rather
    // than strings.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return QVariant();
    return value(figuresAt(index.row()), index.column());
}

QVariant ParagraphFiguresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColNumero:
        return TrMsg(QStringLiteral("N"));
    case ColWords:
        return TrMsg(QStringLiteral("Parole"));
    case ColLinksOut:
        return TrMsg(QStringLiteral("Link in uscita"));
    case ColLinksIn:
        return TrMsg(QStringLiteral("Link in entrata"));
    default:
        return QVariant();
    }
}

void ParagraphFiguresModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    // A reset, not a layout change: no selection may point at a row that moved.
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    applyOrder();
    endResetModel();
}

void ParagraphFiguresModel::applyOrder()
{
    // Each sort starts again from the given order, so ties always fall back to it.
    std::iota(m_order.begin(), m_order.end(), 0);
    const int column = m_sortColumn;
    const auto less = [this, column](int a, int b) {
        return value(m_figures.at(a), column) < value(m_figures.at(b), column);
    };
    // Descending swaps the arguments, which keeps equal rows in the given order. Words 120, 80,
    // 120 in paragraphs 1, 2, 3 sort as 2, 1, 3 ascending and as 1, 3, 2 descending.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    else
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&less](int a, int b) { return less(b, a); });
}
