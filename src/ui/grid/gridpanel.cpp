// The book grid: one row per paragraph, filled from the book; clicks that open a paragraph,
// sorting, the context menu with the flag commands, and the state grid window.

#include "gridpanel.h"

#include "common/userdialogs.h"
#include "document/bookdocument.h"
#include "editor/appactions.h"
#include "editor/editorpanel.h"
#include "editor/numberfield.h"
#include "editor/stategridform.h"
#include "grid/bookgridmodel.h"
#include "i18n/languageapplier.h"
#include "i18n/trmsg.h"
#include "model/links.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace {

/** Items of the grid's context menu before the paragraphs pointing to the row. */
constexpr int kFixedMenuItems = 12;

/** Reports right-button presses on a row of the grid before the grid handles them. */
class RightPressFilter : public QObject
{
public:
    RightPressFilter(QTableView *view, std::function<void(int)> onPress)
        : QObject(view->viewport()), m_view(view), m_onPress(std::move(onPress))
    {
        view->viewport()->installEventFilter(this);
    }

protected:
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

GridPanel::GridPanel(BookDocument *document, AppActions *actions, const QString &gfxDir,
                     QWidget *parent)
    : QWidget(parent), m_document(document), m_actions(actions), m_gfxDir(gfxDir)
{
    setObjectName(QStringLiteral("gridPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bookGrid = new QTableView(this);
    bookGrid->setObjectName(QStringLiteral("bookGrid"));
    m_gridModel = new BookGridModel(bookGrid);
    // Rows the document removes or refills are no choice of the author's: the grid opens
    // nothing while the model follows it.
    const auto follow = [this](bool sync) {
        connect(m_document, &BookDocument::paragraphsRemoved, this,
                [this, sync] { m_gridSync = sync; });
        connect(m_document, &BookDocument::bookReplaced, this, [this, sync] { m_gridSync = sync; });
    };
    follow(true);
    m_gridModel->follow(document);
    follow(false);
    bookGrid->setModel(m_gridModel);
    bookGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    bookGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    bookGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bookGrid->verticalHeader()->hide();
    bookGrid->verticalHeader()->setDefaultSectionSize(20);
    bookGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(bookGrid, 1);

    connect(bookGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_gridSync && current.isValid())
                    gridCurrentRowChanged(current.row());
            });
    new RightPressFilter(bookGrid, [this](int row) { bookGridMouseDown(row); });
    // A click on the current row opens its paragraph too when the editor holds another.
    connect(bookGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!m_gridSync && index.isValid() && index.row() < m_gridModel->rowCount() &&
            m_gridModel->numeroAt(index.row()) != m_editor->numeroEditor())
            gridCurrentRowChanged(index.row());
    });

    // The grid stands by number until the author clicks another header.
    QHeaderView *header = bookGrid->horizontalHeader();
    header->setSortIndicator(m_gridModel->sortColumn(), m_gridModel->sortOrder());
    bookGrid->setSortingEnabled(true);
    // Emitted after the header has sorted the grid.
    connect(header, &QHeaderView::sectionClicked, this, [this] { bookGridClickSort(); });

    paragrafiPopupMenu = new QMenu(bookGrid);
    paragrafiPopupMenu->setObjectName(QStringLiteral("paragrafiPopupMenu"));
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Eliminaparagrafiselezionati1));
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Selezionatutto1));
    paragrafiPopupMenu->addSeparator();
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
        connect(m_actions->get(f.id), &QAction::triggered, this,
                [this, f] { SettaFlagSelezionati(f.fisso, f.morte, f.finale); });
    }
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Aggiunginota1));
    paragrafiPopupMenu->addSeparator();
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Paragrafichepuntanoaquesto1));

    connect(bookGrid, &QWidget::customContextMenuRequested, this, &GridPanel::gridContextMenu);
    connect(m_actions->get(ActionId::Eliminaparagrafiselezionati1), &QAction::triggered, this,
            &GridPanel::EliminaParagrafiSelezionati);
    connect(m_actions->get(ActionId::Selezionatutto1), &QAction::triggered, bookGrid,
            &QTableView::selectAll);
    connect(m_actions->get(ActionId::Visualizzagrigliadistato1), &QAction::triggered, this,
            &GridPanel::Visualizzagrigliadistato1Click);
}

void GridPanel::CreateToolBar()
{
    const auto gfx = [this](const char *name) {
        return QIcon(m_gfxDir + QLatin1Char('/') + QLatin1String(name));
    };
    const std::array<QIcon, 5> icons{gfx("grid_par_fix.png"), gfx("grid_par_empty.png"),
                                     gfx("grid_par_nolink.png"), gfx("grid_par_death.png"),
                                     gfx("grid_par_final.png")};
    m_gridModel->setHeader(TrMsg(QStringLiteral("N")), TrMsg(QStringLiteral("Titolo")), icons);
    const int widths[] = {40, 130, 22, 22, 22, 22, 22};
    // A translated header wider than its design width (with room for the sort arrow) widens it.
    QHeaderView *header = bookGrid->horizontalHeader();
    int total = 0;
    for (int c = 0; c < BookGridModel::kColumns; ++c) {
        bookGrid->setColumnWidth(c, c <= BookGridModel::ColTitolo
                                        ? qMax(widths[c], header->sectionSizeHint(c))
                                        : widths[c]);
        total += bookGrid->columnWidth(c);
    }
    // Every column shows without scrolling sideways.
    bookGrid->setMinimumWidth(total + bookGrid->verticalScrollBar()->sizeHint().width() +
                              2 * bookGrid->frameWidth());
}

void GridPanel::selectParagraph(const TParagrafo *paragrafo)
{
    const int row = m_gridModel->rowOf(paragrafo);
    if (row >= 0)
        selectGridRow(row);
}

void GridPanel::showRowOf(qint32 numero)
{
    const int row = m_gridModel->rowOfNumero(numero);
    if (row >= 0) {
        selectGridRow(row);
        bookGrid->scrollTo(m_gridModel->index(row, 0));
    }
}

void GridPanel::applyKeepingSelection()
{
    // Applying a new paragraph selects its new row; the rows the author picked win over it.
    QItemSelectionModel *selection = bookGrid->selectionModel();
    const QItemSelection before = selection->selection();
    const QPersistentModelIndex current = selection->currentIndex();
    // The grid leads here: the editor is about to open the row the author picked.
    m_gridLeads = true;
    m_editor->AddBtnClick();
    m_gridLeads = false;
    if (selection->selection() == before && selection->currentIndex() == current)
        return;
    m_gridSync = true;
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(before, QItemSelectionModel::ClearAndSelect);
    m_gridSync = false;
}

void GridPanel::loadGridRow(int row)
{
    TParagrafo *p = m_gridModel->paragrafoAt(row);
    if (p->numero != m_editor->numberField()->value() ||
        m_editor->numeroText() != QString::number(p->numero)) {
        const int pos = m_document->book().listaParagrafi.find(p->numero);
        if (pos >= 0)
            m_editor->CaricaParagrafo(pos);
    }
}

void GridPanel::followEditor(qint32 numero)
{
    if (m_gridLeads)
        return;
    QItemSelectionModel *selection = bookGrid->selectionModel();
    const int row = m_gridModel->rowOfNumero(numero);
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

void GridPanel::gridCurrentRowChanged(int row)
{
    applyKeepingSelection();
    loadGridRow(row);
}

void GridPanel::bookGridMouseDown(int row)
{
    if (row < 0 || row >= m_gridModel->rowCount())
        return;
    QItemSelectionModel *selection = bookGrid->selectionModel();
    const bool selected = selection->isRowSelected(row, QModelIndex());
    const qint32 numero = m_gridModel->numeroAt(row);
    const bool shown = numero == m_editor->numberField()->value() &&
                       m_editor->numeroText() == QString::number(numero);
    if (selected && selection->currentIndex().row() == row && shown)
        return;
    applyKeepingSelection();
    m_gridSync = true;
    const QModelIndex index = m_gridModel->index(row, 0);
    if (selection->isRowSelected(row, QModelIndex()))
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_gridSync = false;
    loadGridRow(row);
}

void GridPanel::gridContextMenu(const QPoint &pos)
{
    const QModelIndex at = bookGrid->indexAt(pos);
    if (at.isValid())
        bookGridMouseDown(at.row()); // already done for a mouse press; not for the menu key
    paragrafiPopupMenuPopup(at.isValid() ? at.row() : -1);
    paragrafiPopupMenu->popup(bookGrid->viewport()->mapToGlobal(pos));
}

void GridPanel::paragrafiPopupMenuPopup(int row)
{
    const bool enabled =
        row >= 0 && row < m_gridModel->rowCount() && bookGrid->selectionModel()->hasSelection();
    for (ActionId id :
         {ActionId::Eliminaparagrafiselezionati1, ActionId::Selezionatutto1,
          ActionId::Paragrafomortale, ActionId::Paragrafononmortale, ActionId::Paragrafofinale,
          ActionId::Paragrafononfinale, ActionId::Paragrafofisso, ActionId::Paragrafononfisso})
        m_actions->get(id)->setEnabled(enabled);
    m_actions->get(ActionId::Aggiunginota1)->setEnabled(false);

    const QList<QAction *> items = paragrafiPopupMenu->actions();
    for (qsizetype i = kFixedMenuItems; i < items.size(); ++i)
        delete items.at(i); // the menu owns the items listed at an earlier opening
    if (!enabled)
        return;

    const qint32 numero = m_gridModel->numeroAt(row);
    const ListaParagrafi &lista = m_document->book().listaParagrafi;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo *p = lista.at(i);
        forEachLink(*p, [&](qint32 target) {
            if (target != numero)
                return;
            QAction *item = paragrafiPopupMenu->addAction(QString::number(p->numero));
            connect(item, &QAction::triggered, this,
                    [this, item] { m_editor->VaiAlParagrafo(item->text()); });
        });
    }
}

void GridPanel::SettaFlagSelezionati(int fisso, int morte, int finale)
{
    const QModelIndexList rows = bookGrid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const ListaParagrafi &lista = m_document->book().listaParagrafi;
    QStringList keys;
    for (const QModelIndex &index : rows) {
        const int pos = lista.find(m_gridModel->numeroAt(index.row()));
        if (pos >= 0)
            keys << lista.keyAt(pos);
    }
    m_document->setFlags(keys, fisso, morte, finale);
    if (keys.isEmpty())
        m_document->setModified(true); // rows were selected: the command counts as done
}

void GridPanel::bookGridClickSort()
{
    if (m_gridModel->rowCount() > 0) {
        m_editor
            ->AddBtnClick(); // going back to the paragraph reloads it: keep what was typed first
        m_editor->vaiOCrea(m_editor->numeroText());
    }
}

void GridPanel::Visualizzagrigliadistato1Click()
{
    m_editor->AddBtnClick();
    QPointer<TgridForm> form = new TgridForm(window());
    if (!LanguageApplier::LoadLanguage(form).isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    form->fill(m_document->book().listaParagrafi);
    form->exec();
    const QString chosen = form ? form->chosen() : QString();
    delete form;
    if (!chosen.isEmpty() && m_document->book().listaParagrafi.find(chosen) >= 0)
        m_editor->VaiAlParagrafo(chosen);
}

void GridPanel::selectGridRow(int row)
{
    m_gridSync = true;
    const QModelIndex index = m_gridModel->index(row, 0);
    bookGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    m_gridSync = false;
}

void GridPanel::FillGridRow(int row)
{
    m_gridModel->fillRow(row, m_document->book().listaParagrafi);
}

void GridPanel::FillGrid(const QStringList *keys, int gotoPar)
{
    const ListaParagrafi &lista = m_document->book().listaParagrafi;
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
    showFilledGrid(gotoPar);
}

void GridPanel::showFilledGrid(int gotoPar)
{
    // The rows keep the order the author chose; the indicator keeps showing it.
    QHeaderView *header = bookGrid->horizontalHeader();
    if (header->sortIndicatorSection() != m_gridModel->sortColumn() ||
        header->sortIndicatorOrder() != m_gridModel->sortOrder()) {
        m_gridSync = true;
        header->setSortIndicator(m_gridModel->sortColumn(), m_gridModel->sortOrder());
        m_gridSync = false;
    }
    const ListaParagrafi &lista = m_document->book().listaParagrafi;
    if (gotoPar == -1) {
        if (m_gridModel->rowCount() == 0) {
            m_editor->NuovoParagrafo();
        } else {
            // A rebuild, not a move of the author's: the history does not record it.
            m_editor->loadQuietly(0);
            const int row = m_gridModel->rowOfNumero(lista.at(0)->numero);
            if (row >= 0)
                selectGridRow(row);
        }
    } else if (m_gridModel->rowOfNumero(gotoPar) >= 0) {
        m_editor->vaiOCrea(QString::number(gotoPar));
    }
}

void GridPanel::EliminaParagrafiSelezionati()
{
    // In the grid's order, as the author sees them.
    const ListaParagrafi &lista = m_document->book().listaParagrafi;
    QStringList keys;
    QStringList numbers;
    QItemSelectionModel *selection = bookGrid->selectionModel();
    for (int row = 0; row < m_gridModel->rowCount(); ++row) {
        if (!selection->isRowSelected(row, QModelIndex()))
            continue;
        const int pos = lista.find(m_gridModel->numeroAt(row));
        if (pos < 0)
            continue;
        keys << lista.keyAt(pos);
        numbers << QString::number(lista.at(pos)->numero);
    }
    if (keys.isEmpty())
        return;
    // The question names what goes, so that a stray selection is seen before it is too late.
    constexpr qsizetype kNamed = 20;
    QString named = numbers.mid(0, kNamed).join(QStringLiteral(", "));
    if (numbers.size() > kNamed)
        named += QStringLiteral(", … (%1)").arg(numbers.size());
    if (!UserDialogs::instance().confirm(
            UserDialogs::Icon::Question,
            TrMsg(QStringLiteral("I paragrafi verranno eliminati definitivamente. Continuare?")) +
                QLatin1Char('\n') + named))
        return;
    m_document->deleteParagraphs(keys, [](const QString &question) {
        return UserDialogs::instance().confirm(UserDialogs::Icon::Question, question);
    });
    FillGrid(nullptr, -1);
    Q_EMIT selectedDeleted();
}
