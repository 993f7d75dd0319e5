/*
 * Presents a book check's findings as a three-column table whose rows can be re-sorted without
 * touching the findings themselves. m_findings keeps the list in the order the check gave it, and
 * m_order maps each view row to an index in it. findingAt, data and the view's sorting all go
 * through that map. setFindings and sort both rebuild the map inside a model reset, using the
 * column and direction last stored by sort.
 */
#include "ui/check/checkfindingsmodel.h"

#include "core/i18n/trmsg.h"

#include <algorithm>
#include <numeric>

CheckFindingsModel::CheckFindingsModel(const std::array<QIcon, 3> &icons, QObject *parent)
    : QAbstractTableModel(parent), m_icons(icons)
{}

void CheckFindingsModel::setFindings(const QList<CheckFinding> &findings)
{
    beginResetModel();
    m_findings = findings;
    // The map starts as 0, 1, 2 and so on, so that applyOrder sorts from the check's own order; an
    // empty list leaves no rows.
    m_order.resize(size_t(m_findings.size()));
    std::iota(m_order.begin(), m_order.end(), 0);
    applyOrder();
    endResetModel();
}

int CheckFindingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int CheckFindingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CheckFindingsModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end get no data, and neither do the roles and columns not handled below.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const CheckFinding &f = findingAt(index.row());
    switch (index.column()) {
    case ColSeverity:
        // The severity indexes the three icons directly, so it must be 0, 1 or 2, picking the
        // error, warning or note picture in that order.
        if (role == Qt::DecorationRole)
            return m_icons.at(size_t(f.severity));
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return checkSeverityName(f.severity);
        break;
    case ColParagraph:
        // Whole-book findings leave this cell blank rather than showing a number.
        if (role == Qt::DisplayRole && f.hasParagraph)
            return f.paragraph;
        break;
    case ColMessage:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return f.message;
        break;
    }
    return QVariant();
}

QVariant CheckFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // The severity column shows pictures under an empty header; a screen reader names it.
    if (section == ColSeverity && role == Qt::AccessibleTextRole)
        return TrMsg(QStringLiteral("Gravità"));
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == ColParagraph)
        return TrMsg(QStringLiteral("N"));
    if (section == ColMessage)
        return TrMsg(QStringLiteral("Messaggio"));
    // The severity column has no visible caption.
    return QString();
}

void CheckFindingsModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the three is ignored and the current order is kept.
    if (column < 0 || column >= kColumns)
        return;
    // A reset, not a layout change: no selection may point at a row that moved.
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    applyOrder();
    endResetModel();
}

void CheckFindingsModel::applyOrder()
{
    // The check's own order (by paragraph, then kind) breaks every tie.
    std::sort(m_order.begin(), m_order.end());
    const auto less = [this](int a, int b) {
        const CheckFinding &x = m_findings.at(a);
        const CheckFinding &y = m_findings.at(b);
        switch (m_sortColumn) {
        case ColSeverity:
            return int(x.severity) < int(y.severity);
        case ColParagraph:
            // Findings with a paragraph sort before those without, so whole-book findings come
            // last in ascending order and first in descending order.
            if (x.hasParagraph != y.hasParagraph)
                return x.hasParagraph;
            return x.paragraph < y.paragraph;
        default:
            return x.message.compare(y.message, Qt::CaseInsensitive) < 0;
        }
    };
    // Descending swaps the arguments rather than reversing the result, so findings that tie still
    // keep the check's order. For example, two errors in paragraphs 4 and 9 stay 4 then 9 under
    // either direction of the severity column.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    else
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&less](int a, int b) { return less(b, a); });
}
