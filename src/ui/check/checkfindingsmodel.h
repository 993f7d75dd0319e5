#pragma once

#include "core/check/bookcheck.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <vector>

/** The findings of a book check as table rows: severity picture, paragraph and message. */
class CheckFindingsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColSeverity, ColParagraph, ColMessage };
    static constexpr int kColumns = 3;

    /** `icons` are the pictures of an error, a warning and a note. */
    explicit CheckFindingsModel(const std::array<QIcon, 3> &icons, QObject *parent = nullptr);

    /** Replaces the rows, kept in the order last sorted by. */
    void setFindings(const QList<CheckFinding> &findings);
    const CheckFinding &findingAt(int row) const { return m_findings.at(m_order.at(size_t(row))); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    /** Severity by gravity, paragraph by number (whole-book findings last), message by text. */
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void applyOrder();

    std::array<QIcon, 3> m_icons;
    QList<CheckFinding> m_findings;
    std::vector<int> m_order;
    int m_sortColumn = ColParagraph;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
