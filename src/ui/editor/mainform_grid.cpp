// The book grid: one row per paragraph, filled from the book; clicks that open a paragraph,
// sorting, the hover card, the context menu with the flag commands, and the state grid window.

#include "mainform.h"

#include "check/checkform.h"
#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"
#include "editor/stategridform.h"
#include "i18n/languageapplier.h"
#include "i18n/trmsg.h"
#include "model/links.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

#include <functional>

namespace {

/** Items of the grid's context menu before the paragraphs pointing to the row. */
constexpr int kFixedMenuItems = 12;

/** Reports right-button presses on a row of the grid before the grid handles them. */
class RightPressFilter : public QObject
{
public:
    // The filter is a child of the grid's viewport, so it is deleted with the viewport, and it
    // installs itself there; callers need not keep the pointer.
    RightPressFilter(QTableView *view, std::function<void(int)> onPress)
        : QObject(view->viewport()), m_view(view), m_onPress(std::move(onPress))
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    // Returns false for every event, so the press still reaches the grid after the callback runs.
    // A press below the last row gives an invalid index and is not reported.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(e);
            if (mouse->button() == Qt::RightButton) {
                const QModelIndex at = m_view->indexAt(mouse->position().toPoint());
                if (at.isValid())
                    m_onPress(at.row());
            }
        }
        return false;
    }

private:
    QTableView *m_view;
    std::function<void(int)> m_onPress;
};

} // namespace

// Wires the grid's selection, clicks and header to the editor, and builds the context menu whose
// fixed items must stay in step with kFixedMenuItems.
void TmainForm::connectGrid()
{
    connect(bookGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // m_gridSync is set while this code moves the selection itself, so those moves do
                // not reload the paragraph.
                if (!m_gridSync && current.isValid())
                    gridCurrentRowChanged(current.row());
            });
    new RightPressFilter(bookGrid, [this](int row) { bookGridMouseDown(row); });
    // A click on the current row opens its paragraph too when the editor holds another.
    connect(bookGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // Clicking the row that is already current emits no currentRowChanged, so this handles
        // that case. The number check stops an editor that already shows that paragraph from
        // reloading it.
        if (!m_gridSync && index.isValid() && index.row() < m_gridModel->rowCount() &&
            m_gridModel->numeroAt(index.row()) != m_numeroEditor)
            gridCurrentRowChanged(index.row());
    });

    // The grid stands by number until the author clicks another header.
    QHeaderView *header = bookGrid->horizontalHeader();
    // The indicator is set before sorting is enabled because enabling sorting sorts by the
    // header's indicator at once. Doing it in this order makes the first sort use the model's
    // stored column and order.
    header->setSortIndicator(m_gridModel->sortColumn(), m_gridModel->sortOrder());
    bookGrid->setSortingEnabled(true);
    // Emitted after the header has sorted the grid.
    connect(header, &QHeaderView::sectionClicked, this, [this] { bookGridClickSort(); });

    // Two actions, a separator, six flag actions, the note action, a separator and the links
    // action make the 12 items counted by kFixedMenuItems. Adding one here without changing that
    // count makes the popup delete a fixed item or keep old link entries.
    paragrafiPopupMenu = new QMenu(bookGrid);
    paragrafiPopupMenu->setObjectName(QStringLiteral("paragrafiPopupMenu"));
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Eliminaparagrafiselezionati1));
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Selezionatutto1));
    paragrafiPopupMenu->addSeparator();
    // Each field is -1 to leave that flag unchanged, 0 to clear it or 1 to set it, as
    // SettaFlagSelezionati reads them.
    struct Flags
    {
        ActionId id;
        int fisso, morte, finale;
    };
    const Flags flags[] = {
        {ActionId::Paragrafomortale, -1, 1, -1}, {ActionId::Paragrafononmortale, -1, 0, -1},
        {ActionId::Paragrafofinale, -1, -1, 1},  {ActionId::Paragrafononfinale, -1, -1, 0},
        {ActionId::Paragrafofisso, 1, -1, -1},   {ActionId::Paragrafononfisso, 0, -1, -1}};
    for (const Flags &f : flags) {
        paragrafiPopupMenu->addAction(m_actions->get(f.id));
        // The lambda captures f by value, so each action keeps its own three values after the loop
        // ends.
        connect(m_actions->get(f.id), &QAction::triggered, this,
                [this, f] { SettaFlagSelezionati(f.fisso, f.morte, f.finale); });
    }
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Aggiunginota1));
    paragrafiPopupMenu->addSeparator();
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Paragrafichepuntanoaquesto1));

    connect(bookGrid, &QWidget::customContextMenuRequested, this, &TmainForm::gridContextMenu);
    connect(m_actions->get(ActionId::Eliminaparagrafiselezionati1), &QAction::triggered, this,
            &TmainForm::EliminaParagrafiSelezionati);
    connect(m_actions->get(ActionId::Selezionatutto1), &QAction::triggered, bookGrid,
            &QTableView::selectAll);
    connect(m_actions->get(ActionId::Visualizzagrigliadistato1), &QAction::triggered, this,
            &TmainForm::Visualizzagrigliadistato1Click);
    connect(m_actions->get(ActionId::Verificalibro1), &QAction::triggered, this,
            &TmainForm::Verificalibro1Click);
    connect(checkbtn, &QToolButton::clicked, this, &TmainForm::Verificalibro1Click);
}

// Saves the selection, applies the edited paragraph, and puts the selection back only if applying
// changed it.
void TmainForm::applyKeepingSelection()
{
    // Applying a new paragraph selects its new row; the rows the author picked win over it.
    QItemSelectionModel *selection = bookGrid->selectionModel();
    const QItemSelection before = selection->selection();
    // A persistent index follows its row if applying inserts a row above it.
    const QPersistentModelIndex current = selection->currentIndex();
    // The grid leads here: the editor is about to open the row the author picked.
    m_gridLeads = true;
    AddBtnClick();
    m_gridLeads = false;
    if (selection->selection() == before && selection->currentIndex() == current)
        return;
    // The restore runs under m_gridSync so it does not trigger another load.
    m_gridSync = true;
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(before, QItemSelectionModel::ClearAndSelect);
    m_gridSync = false;
}

// Loads only when the editor does not already show the row's paragraph. Both the field's value and
// its text must equal the number to skip, for example 12 and "12" for paragraph 12.
void TmainForm::loadGridRow(int row)
{
    TParagrafo *p = m_gridModel->paragrafoAt(row);
    if (p->numero != numeroedit->value() || numeroText() != QString::number(p->numero)) {
        const int pos = m_book.listaParagrafi.find(p->numero);
        if (pos >= 0)
            CaricaParagrafo(pos);
    }
}

// Moves the grid's current row onto the paragraph in the editor, unless the grid itself is leading
// the move. m_gridSync is saved and restored rather than cleared, so a call made while it is
// already set leaves it set.
void TmainForm::followEditorInGrid()
{
    if (m_gridLeads)
        return;
    QItemSelectionModel *selection = bookGrid->selectionModel();
    const int row = m_gridModel->rowOfNumero(m_numeroEditor);
    if (selection->currentIndex().row() == row && (row < 0 || !selection->selection().isEmpty()))
        return; // already there; the other rows the author picked stay picked
    const bool was = m_gridSync;
    m_gridSync = true;
    if (row >= 0) {
        selection->setCurrentIndex(m_gridModel->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        // A paragraph not in the grid (new, or filtered out): no row stands for it.
        selection->clear();
    }
    m_gridSync = was;
}

void TmainForm::gridCurrentRowChanged(int row)
{
    applyKeepingSelection();
    loadGridRow(row);
}

// Right press on a row: nothing happens if the row is selected, current and already shown in the
// editor. Otherwise the edits are applied and the row becomes current.
void TmainForm::bookGridMouseDown(int row)
{
    if (row < 0 || row >= m_gridModel->rowCount())
        return;
    QItemSelectionModel *selection = bookGrid->selectionModel();
    const bool selected = selection->isRowSelected(row, QModelIndex());
    const qint32 numero = m_gridModel->numeroAt(row);
    const bool shown = numero == numeroedit->value() && numeroText() == QString::number(numero);
    if (selected && selection->currentIndex().row() == row && shown)
        return;
    applyKeepingSelection();
    m_gridSync = true;
    const QModelIndex index = m_gridModel->index(row, 0);
    // A row inside a multiple selection becomes current without breaking the selection, so the
    // flag commands still act on every picked row. Any other row becomes the only selected one.
    if (selection->isRowSelected(row, QModelIndex()))
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_gridSync = false;
    loadGridRow(row);
}

void TmainForm::gridContextMenu(const QPoint &pos)
{
    const QModelIndex at = bookGrid->indexAt(pos);
    if (at.isValid())
        bookGridMouseDown(at.row()); // already done for a mouse press; not for the menu key
    // Passing -1 when no row is under the pointer disables the row commands.
    paragrafiPopupMenuPopup(at.isValid() ? at.row() : -1);
    paragrafiPopupMenu->popup(bookGrid->viewport()->mapToGlobal(pos));
}

void TmainForm::paragrafiPopupMenuPopup(int row)
{
    // The row commands need a valid row and a non-empty selection.
    const bool enabled =
        row >= 0 && row < m_gridModel->rowCount() && bookGrid->selectionModel()->hasSelection();
    for (ActionId id :
         {ActionId::Eliminaparagrafiselezionati1, ActionId::Selezionatutto1,
          ActionId::Paragrafomortale, ActionId::Paragrafononmortale, ActionId::Paragrafofinale,
          ActionId::Paragrafononfinale, ActionId::Paragrafofisso, ActionId::Paragrafononfisso})
        m_actions->get(id)->setEnabled(enabled);
    m_actions->get(ActionId::Aggiunginota1)->setEnabled(false);

    const QList<QAction *> items = paragrafiPopupMenu->actions();
    // Link entries from an earlier opening are deleted here, and their connections go with them.
    for (qsizetype i = kFixedMenuItems; i < items.size(); ++i)
        delete items.at(i); // the menu owns the items listed at an earlier opening
    if (!enabled)
        return;

    // Scans every paragraph of the book, not just the grid's rows. Each link that targets this
    // row's number adds one entry named after the paragraph holding the link.
    const qint32 numero = m_gridModel->numeroAt(row);
    const ListaParagrafi &lista = m_book.listaParagrafi;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo *p = lista.at(i);
        forEachLink(*p, [&](qint32 target) {
            if (target != numero)
                return;
            QAction *item = paragrafiPopupMenu->addAction(QString::number(p->numero));
            connect(item, &QAction::triggered, this,
                    [this, item] { VaiAlParagrafo(item->text()); });
        });
    }
}

// Each selected row is resolved to its paragraph by number, because sorting and filtering make
// grid rows differ from list positions. Rows whose number is not in the book are skipped.
void TmainForm::SettaFlagSelezionati(int fisso, int morte, int finale)
{
    const QModelIndexList rows = bookGrid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const ListaParagrafi &lista = m_book.listaParagrafi;
    for (const QModelIndex &index : rows) {
        const int pos = lista.find(m_gridModel->numeroAt(index.row()));
        if (pos < 0)
            continue;
        TParagrafo *p = lista.at(pos);
        if (fisso >= 0)
            p->fisso = fisso == 1;
        if (morte >= 0)
            p->morte = morte == 1;
        if (finale >= 0)
            p->finale = finale == 1;
        // Redraws the row so it shows the new flags.
        FillGridRow(index.row());
    }
    SettaModificato(true);
}

void TmainForm::bookGridClickSort()
{
    // An empty grid has no paragraph to go back to.
    if (m_gridModel->rowCount() > 0) {
        AddBtnClick(); // going back to the paragraph reloads it: keep what was typed first
        vaiOCrea(numeroText());
    }
}

void TmainForm::Visualizzagrigliadistato1Click()
{
    AddBtnClick();
    // The QPointer becomes null if the dialog is destroyed during exec. chosen is then empty, and
    // deleting a null pointer does nothing.
    QPointer<TgridForm> form = new TgridForm(this);
    // A failed language load is reported, but the dialog still opens.
    if (!LanguageApplier::LoadLanguage(form).isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    form->fill(m_book.listaParagrafi);
    form->exec();
    const QString chosen = form ? form->chosen() : QString();
    delete form;
    // The chosen key is checked against the book before moving to it.
    if (!chosen.isEmpty() && m_book.listaParagrafi.find(chosen) >= 0)
        VaiAlParagrafo(chosen);
}

void TmainForm::Verificalibro1Click()
{
    AddBtnClick();
    // The window is created once and reused, so its connections are made only once.
    if (!checkForm) {
        checkForm = new TcheckForm(m_resourceDir + QStringLiteral("/gfx"), this);
        if (!LanguageApplier::LoadLanguage(checkForm).isEmpty())
            UserDialogs::instance().message(
                UserDialogs::Icon::Error,
                TrMsg(QStringLiteral(
                    "Errore nel caricare i file delle lingue. Reinstallare il programma")));
        connect(checkForm, &TcheckForm::refreshRequested, this, [this] {
            AddBtnClick();
            refreshCheckForm();
        });
        // A move like any other: the paragraph being edited is applied first.
        connect(checkForm, &TcheckForm::paragraphChosen, this, [this](qint32 numero) {
            AddBtnClick();
            goToKey(QString::number(numero));
        });
    }
    // It is shown before it is refreshed because refreshCheckForm skips a window that is not
    // visible.
    checkForm->show();
    refreshCheckForm();
    checkForm->raise();
    checkForm->activateWindow();
}

void TmainForm::refreshCheckForm()
{
    // A closed window is checked again when it is shown.
    if (checkForm && checkForm->isVisible())
        checkForm->setResult(
            CheckBook(m_book.listaParagrafi,
                      LinkSymbols{m_settings.config.link_in, m_settings.config.link_out}));
}

// Runs under m_gridSync, so selecting the row does not load its paragraph. The callers here pass
// rows from rowOfNumero after checking them against -1.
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

// keys null lists the whole book in list order. Otherwise only the keys found by byKey are listed,
// and unknown keys are dropped.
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
    // The rows keep the order the author chose; the indicator keeps showing it.
    QHeaderView *header = bookGrid->horizontalHeader();
    // The indicator is set only when it differs from the model's column and order. Setting it
    // while sorting is enabled makes the view sort again.
    if (header->sortIndicatorSection() != m_gridModel->sortColumn() ||
        header->sortIndicatorOrder() != m_gridModel->sortOrder())
        header->setSortIndicator(m_gridModel->sortColumn(), m_gridModel->sortOrder());
    m_gridSync = false;
    // gotoPar -1 opens the book's first paragraph, or a new one when no row was listed. Its row is
    // selected only if the grid lists it.
    if (gotoPar == -1) {
        if (rows.isEmpty()) {
            NuovoParagrafo();
        } else {
            // A rebuild, not a move of the author's: the history does not record it.
            const bool was = m_quietMove;
            m_quietMove = true;
            CaricaParagrafo(0);
            m_quietMove = was;
            const int row = m_gridModel->rowOfNumero(lista.at(0)->numero);
            if (row >= 0)
                selectGridRow(row);
        }
    } else if (m_gridModel->rowOfNumero(gotoPar) >= 0) {
        vaiOCrea(QString::number(gotoPar));
    }
}
