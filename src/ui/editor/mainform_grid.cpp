// The book grid: one row per paragraph, filled from the book, and clicks that open a paragraph.

#include "mainform.h"

#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

void TmainForm::connectGrid()
{
    connect(bookGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_gridSync && current.isValid())
                    gridCurrentRowChanged(current.row());
            });
    paragrafiPopupMenu = new QMenu(bookGrid);
    paragrafiPopupMenu->setObjectName(QStringLiteral("paragrafiPopupMenu"));
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Eliminaparagrafiselezionati1));
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Selezionatutto1));
    connect(bookGrid, &QWidget::customContextMenuRequested, this, &TmainForm::gridContextMenu);
    connect(m_actions->get(ActionId::Eliminaparagrafiselezionati1), &QAction::triggered, this,
            &TmainForm::EliminaParagrafiSelezionati);
    connect(m_actions->get(ActionId::Selezionatutto1), &QAction::triggered, bookGrid,
            &QTableView::selectAll);
}

void TmainForm::gridCurrentRowChanged(int row)
{
    // The clicked row wins over the row an apply of a new paragraph selects.
    AddBtnClick();
    selectGridRow(row);
    TParagrafo *p = m_gridModel->paragrafoAt(row);
    if (p->numero != numeroedit->value() || numeroText() != QString::number(p->numero)) {
        const int pos = m_book.listaParagrafi.find(p->numero);
        if (pos >= 0)
            CaricaParagrafo(pos);
    }
}

void TmainForm::gridContextMenu(const QPoint &pos)
{
    const QModelIndex at = bookGrid->indexAt(pos);
    if (at.isValid() && !bookGrid->selectionModel()->isRowSelected(at.row(), QModelIndex()))
        selectGridRow(at.row());
    paragrafiPopupMenu->popup(bookGrid->viewport()->mapToGlobal(pos));
}

void TmainForm::selectGridRow(int row)
{
    m_gridSync = true;
    const QModelIndex index = m_gridModel->index(row, 0);
    bookGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    m_gridSync = false;
}

int TmainForm::addGridRow(TParagrafo *p)
{
    return m_gridModel->appendRow(p, m_book.listaParagrafi);
}

void TmainForm::FillGridRow(int row)
{
    m_gridModel->fillRow(row, m_book.listaParagrafi);
}

void TmainForm::FillGrid(const QStringList *keys, int gotoPar)
{
    const ListaParagrafi &lista = m_book.listaParagrafi;
    QVector<TParagrafo *> rows;
    if (!keys) {
        rows.reserve(lista.count());
        for (int i = 0; i < lista.count(); ++i)
            rows.append(lista.at(i));
    } else {
        for (const QString &key : *keys) {
            if (TParagrafo *p = lista.byKey(key))
                rows.append(p);
        }
    }
    m_gridSync = true;
    m_gridModel->fill(rows, lista);
    m_gridSync = false;
    if (gotoPar == -1) {
        if (rows.isEmpty()) {
            NuovoParagrafo();
        } else {
            CaricaParagrafo(0);
            const int row = m_gridModel->rowOfNumero(lista.at(0)->numero);
            if (row >= 0)
                selectGridRow(row);
        }
    } else if (m_gridModel->rowOfNumero(gotoPar) >= 0) {
        vaiOCrea(QString::number(gotoPar));
    }
}
