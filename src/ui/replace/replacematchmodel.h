#pragma once

#include "core/replace/replace.h"

#include <QAbstractTableModel>
#include <QList>

/** The matches as rows: paragraph, title or text, the excerpt around the match. */
class ReplaceMatchModel : public QAbstractTableModel
{
public:
    enum Column { ColParagraph, ColWhere, ColContext, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setMatches(const QList<replace::Match> &matches);
    const QList<replace::Match> &matches() const { return m_matches; }
    /** The texts come from the language in use: asked again after a switch. */
    void retranslate();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<replace::Match> m_matches;
};
