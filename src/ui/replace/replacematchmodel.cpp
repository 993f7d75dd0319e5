/*
 * Holds the replace window's matches as a flat table, one row per match and one column each for
 * the paragraph, title or text, and excerpt. setMatches swaps the whole list inside a model reset,
 * so attached views rebuild their rows and lose their selection. The where column and the headers
 * are built through TrMsg each time they are asked for. That is why retranslate only tells views
 * to ask again after a language switch.
 */
#include "ui/replace/replacematchmodel.h"

#include "core/i18n/trmsg.h"

void ReplaceMatchModel::setMatches(const QList<replace::Match> &matches)
{
    beginResetModel();
    m_matches = matches;
    endResetModel();
}

void ReplaceMatchModel::retranslate()
{
    // Sections 0 to ColumnCount - 1, that is 0 to 2, cover every header.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // With no rows, rowCount() - 1 would be -1 and the range would have no valid index.
    if (!m_matches.isEmpty())
        Q_EMIT dataChanged(index(0, ColWhere), index(rowCount() - 1, ColWhere));
}

int ReplaceMatchModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : int(m_matches.size());
}

int ReplaceMatchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReplaceMatchModel::data(const QModelIndex &index, int role) const
{
    // Guards against a stale index whose row is past the current list.
    if (!index.isValid() || index.row() >= m_matches.size())
        return {};
    const replace::Match &m = m_matches.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColParagraph:
            return m.numero;
        case ColWhere:
            return m.inTitle ? TrMsg(QStringLiteral("Titolo")) : TrMsg(QStringLiteral("Testo"));
        case ColContext:
            return m.context;
        default:
            return {};
        }
    }
    // The tooltip puts the excerpt and, on a second line after an arrow, the contextAfter text.
    if (role == Qt::ToolTipRole && index.column() == ColContext)
        return m.context + QStringLiteral("\n\u2192 ") + m.contextAfter;
    if (role == Qt::TextAlignmentRole && index.column() == ColParagraph)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ReplaceMatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColParagraph:
        return TrMsg(QStringLiteral("Paragrafo"));
    case ColWhere:
        return TrMsg(QStringLiteral("Dove"));
    case ColContext:
        return TrMsg(QStringLiteral("Contesto"));
    default:
        return {};
    }
}
