// The search bar: filtering the grid by a word and stepping through its occurrences.

#include "mainform.h"

#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"
#include "editor/paragraphedit.h"
#include "i18n/trmsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

void TmainForm::connectSearch()
{
    connect(cercabtn, &QToolButton::clicked, this, &TmainForm::CercaTesto);
    connect(cercaEdit, &QLineEdit::returnPressed, this, &TmainForm::CercaTesto);
    connect(toglicercabtn, &QToolButton::clicked, this, &TmainForm::toglicercabtnClick);
    // A search made with other options finds other paragraphs: the next one filters anew.
    connect(maiuscolecheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.config.search_ignore_case = on;
        forgetSearchWord();
    });
    connect(titolicheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.config.search_titles = on;
        forgetSearchWord();
    });
}

void TmainForm::showSearchOptions()
{
    maiuscolecheck->setChecked(m_settings.config.search_ignore_case);
    titolicheck->setChecked(m_settings.config.search_titles);
}

SearchOptions TmainForm::searchOptions() const
{
    return SearchOptions{m_settings.config.search_ignore_case, m_settings.config.search_titles};
}

bool TmainForm::searchInParagraph(const QString &word)
{
    // Within a paragraph found, every occurrence is a stop, whatever its letter case.
    QLineEdit *title = titoloedit->lineEdit();
    if (m_searchTitleNumero == m_numeroEditor && m_searchTitleFrom >= 0 &&
        m_settings.config.search_titles) {
        const TextMatch m = FindText(title->text(), word, m_searchTitleFrom, true);
        if (m.found()) {
            title->setSelection(int(m.start), int(m.length));
            m_searchTitleFrom = m.start + m.length;
            return true;
        }
    }
    m_searchTitleFrom = -1;
    QTextCursor cursor = paragrafoedit->textCursor();
    const qsizetype from = cursor.hasSelection() ? cursor.selectionEnd() : cursor.position();
    // One character per position, as the cursor counts them.
    const TextMatch m = FindText(paragrafoedit->document()->toPlainText(), word, from, true);
    if (!m.found())
        return false; // the last occurrence stays selected
    title->deselect();
    cursor.setPosition(int(m.start));
    cursor.setPosition(int(m.start + m.length), QTextCursor::KeepAnchor);
    paragrafoedit->setTextCursor(cursor);
    return true;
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
        const SearchOptions options = searchOptions();
        for (int i = 0; i < lista.count(); ++i) {
            if (ParagraphMatches(*lista.at(i), k, options))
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
        m_searchTitleNumero = m_numeroEditor;
        m_searchTitleFrom = 0;
    }
    if (searchInParagraph(k))
        return;
    // From the row after the selected one (the first when none is), until a paragraph has it.
    bool applied = false;
    for (int row = searchRow() + 1; row < m_gridModel->rowCount(); ++row) {
        if (!applied) {
            AddBtnClick();
            applied = true;
        }
        vaiOCrea(QString::number(m_gridModel->numeroAt(row)));
        m_searchTitleNumero = m_numeroEditor;
        m_searchTitleFrom = 0;
        if (searchInParagraph(k))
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
    m_searchTitleFrom = -1;
}
