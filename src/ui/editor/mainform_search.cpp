// The search bar: filtering the grid by a word and stepping through its occurrences.

#include "mainform.h"

#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"
#include "editor/paragraphedit.h"
#include "i18n/trmsg.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

void TmainForm::connectSearch()
{
    connect(cercabtn, &QToolButton::clicked, this, &TmainForm::CercaTesto);
    connect(cercaEdit, &QLineEdit::returnPressed, this, &TmainForm::CercaTesto);
    connect(toglicercabtn, &QToolButton::clicked, this, &TmainForm::toglicercabtnClick);
}

int TmainForm::searchRow() const
{
    const QItemSelectionModel *selection = bookGrid->selectionModel();
    const int current = selection->currentIndex().row();
    if (current >= 0 && selection->isRowSelected(current, QModelIndex()))
        return current;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TmainForm::CercaTesto()
{
    const QString k = cercaEdit->text();
    if (k.isEmpty())
        return;
    if (k != m_oldSearchKeyword) {
        m_oldSearchKeyword = k;
        const ListaParagrafi &lista = m_book.listaParagrafi;
        QStringList keys;
        for (int i = 0; i < lista.count(); ++i) {
            if (lista.at(i)->testo.contains(k, Qt::CaseSensitive))
                keys << lista.keyAt(i);
        }
        if (keys.isEmpty()) {
            UserDialogs::instance().message(UserDialogs::Icon::Information,
                                            TrMsg(QStringLiteral("Nessun paragrafo trovato!")));
            // A grid still filtered by an earlier search keeps its way back to the whole book.
            toglicercabtn->setEnabled(m_gridModel->rowCount() != lista.count());
            return;
        }
        toglicercabtn->setEnabled(true);
        // Like every command that leaves the paragraph, keep what the author typed in it.
        AddBtnClick();
        // Goes to the first paragraph found, which puts the caret at its start.
        FillGrid(&keys, lista.byKey(keys.first())->numero);
    }
    if (paragrafoedit->find(k))
        return;
    // From the row after the selected one (the first when none is), until a paragraph has it.
    bool applied = false;
    for (int row = searchRow() + 1; row < m_gridModel->rowCount(); ++row) {
        if (!applied) {
            AddBtnClick();
            applied = true;
        }
        vaiOCrea(QString::number(m_gridModel->numeroAt(row)));
        if (paragrafoedit->find(k))
            return;
    }
}

void TmainForm::toglicercabtnClick()
{
    m_oldSearchKeyword.clear();
    toglicercabtn->setEnabled(false);
    // The paragraph being edited stays as it is, unapplied changes included; only its row is
    // found again. No paragraph has the number 0, so the refill loads none.
    const qint32 current = numeroedit->value();
    FillGrid(nullptr, 0);
    const int row = m_gridModel->rowOfNumero(current);
    if (row >= 0) {
        selectGridRow(row);
        bookGrid->scrollTo(m_gridModel->index(row, 0));
    }
}

void TmainForm::forgetSearchWord()
{
    m_oldSearchKeyword.clear();
}
