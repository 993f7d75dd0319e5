#pragma once

#include <QDialog>

class ListaParagrafi;
class QPushButton;
class QTableWidget;

/**
 * The state grid: a read-only table of every paragraph of the book with the targets of its links,
 * one row per paragraph in book-list order. It lives only while it is shown.
 */
class TgridForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kColumns = 16;

    explicit TgridForm(QWidget *parent = nullptr);

    /** Fills one row per paragraph: its number, then up to 15 entries of its link list. */
    void fill(const ListaParagrafi &paragrafi);

    QTableWidget *grid() const { return m_grid; }
    /** The paragraph a double-click chose (the number or link target of the cell), or empty. */
    QString chosen() const { return m_chosen; }

private:
    QTableWidget *m_grid;
    QPushButton *m_esci;
    QString m_chosen;
};
