#pragma once

#include "core/check/bookcheck.h"

#include <QAbstractTableModel>

#include <vector>

/** The figures of every paragraph as table rows: number, words, links out and links in. */
class ParagraphFiguresModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColNumero, ColWords, ColLinksOut, ColLinksIn };
    static constexpr int kColumns = 4;

    explicit ParagraphFiguresModel(QObject *parent = nullptr);

    /** Replaces the rows, kept in the order last sorted by. */
    void setFigures(const QList<ParagraphFigures> &figures);
    const ParagraphFigures &figuresAt(int row) const
    {
        return m_figures.at(m_order.at(size_t(row)));
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    /** Every column by value; equal rows keep the book's order. */
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void applyOrder();
    static int value(const ParagraphFigures &f, int column);

    QList<ParagraphFigures> m_figures;
    std::vector<int> m_order;
    int m_sortColumn = ColNumero;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
