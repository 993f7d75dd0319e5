// The book grid: one row per paragraph, filled from the book; clicks that open a paragraph,
// sorting, the context menu with the flag commands, and the state grid window.

#include "ui/grid/gridpanel.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "ui/common/appactions.h"
#include "ui/common/userdialogs.h"
#include "ui/grid/bookgridmodel.h"
#include "ui/grid/stategridform.h"
#include "ui/i18n/languageapplier.h"
#include "ui/session/editsession.h"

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

GridPanel::GridPanel(EditSession *session, AppActions *actions, const QString &gfxDir,
                     QWidget *parent)
    : QWidget(parent), m_session(session), m_document(session->document()), m_actions(actions),
      m_gfxDir(gfxDir)
{
    setObjectName(QStringLiteral("gridPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bookGrid = new QTableView(this);
    bookGrid->setObjectName(QStringLiteral("bookGrid"));
    m_gridModel = new BookGridModel(bookGrid);
    m_gridModel->follow(m_document);
    bookGrid->setModel(m_gridModel);
    bookGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    bookGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    bookGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows go from row to row; Tab leaves the grid instead of walking its cells.
    bookGrid->setTabKeyNavigation(false);
    bookGrid->verticalHeader()->hide();
    bookGrid->verticalHeader()->setDefaultSectionSize(20);
    bookGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(bookGrid, 1);

    // A row made current by the session, or by rows of deleted paragraphs going, is no pick.
    connect(bookGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && !m_gridModel->isRemovingRows())
                    pick(current.row());
            });
    new RightPressFilter(bookGrid, [this](int row) { rightPress(row); });
    // A click on the current row opens its paragraph too when the session holds another.
    connect(bookGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_gridModel->rowCount())
            pick(index.row());
    });
    connect(m_session, &EditSession::currentChanged, this, &GridPanel::followSession);
    // Refilled rows (another book, a search) show the session's paragraph again.
    connect(m_gridModel, &QAbstractItemModel::modelReset, this,
            [this] { followSession(m_session->current()); });

    // The grid stands by number until the author clicks another header.
    QHeaderView *header = bookGrid->horizontalHeader();
    header->setSortIndicator(m_gridModel->sortColumn(), m_gridModel->sortOrder());
    bookGrid->setSortingEnabled(true);
    // Emitted after the header has sorted the grid: back to the row of the paragraph held.
    connect(header, &QHeaderView::sectionClicked, this, [this] {
        const QModelIndex current =
            m_gridModel->index(m_gridModel->rowOfNumero(m_session->current()), 0);
        if (current.isValid())
            bookGrid->scrollTo(current);
    });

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
                [this, f] { setFlagsOfSelected(f.fisso, f.morte, f.finale); });
    }
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Aggiunginota1));
    paragrafiPopupMenu->addSeparator();
    paragrafiPopupMenu->addAction(m_actions->get(ActionId::Paragrafichepuntanoaquesto1));

    connect(bookGrid, &QWidget::customContextMenuRequested, this, &GridPanel::gridContextMenu);
    // Another book, or the same renumbered: every row, whatever a search left.
    connect(m_document, &BookDocument::bookReplaced, this, &GridPanel::showSortIndicator);
    connect(m_actions->get(ActionId::Eliminaparagrafiselezionati1), &QAction::triggered, this,
            &GridPanel::deleteSelected);
    connect(m_actions->get(ActionId::Selezionatutto1), &QAction::triggered, bookGrid,
            &QTableView::selectAll);
    connect(m_actions->get(ActionId::Visualizzagrigliadistato1), &QAction::triggered, this,
            &GridPanel::showStateGrid);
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

bool GridPanel::shows(int row) const
{
    const qint32 numero = m_gridModel->numeroAt(row);
    return numero == m_session->current() && m_session->typedKey() == QString::number(numero);
}

void GridPanel::pick(int row)
{
    if (shows(row))
        return;
    // The rows the author picked stay picked: the session's move ends on the current one.
    m_session->goTo(QString::number(m_gridModel->numeroAt(row)), EditSession::Move::Pick);
}

void GridPanel::followSession(qint32 numero)
{
    QItemSelectionModel *selection = bookGrid->selectionModel();
    const int row = m_gridModel->rowOfNumero(numero);
    if (selection->currentIndex().row() == row && (row < 0 || !selection->selection().isEmpty()))
        return; // already there; the other rows the author picked stay picked
    if (row >= 0) {
        const QModelIndex index = m_gridModel->index(row, 0);
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        bookGrid->scrollTo(index);
    } else {
        // A paragraph not in the grid (new, or filtered out): no row stands for it.
        selection->clear();
    }
}

void GridPanel::rightPress(int row)
{
    if (row < 0 || row >= m_gridModel->rowCount())
        return;
    QItemSelectionModel *selection = bookGrid->selectionModel();
    if (selection->isRowSelected(row, QModelIndex()) && selection->currentIndex().row() == row &&
        shows(row))
        return;
    const QModelIndex index = m_gridModel->index(row, 0);
    if (selection->isRowSelected(row, QModelIndex()))
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pick(row);
}

void GridPanel::gridContextMenu(const QPoint &pos)
{
    const QModelIndex at = bookGrid->indexAt(pos);
    if (at.isValid())
        rightPress(at.row()); // already done for a mouse press; not for the menu key
    prepareContextMenu(at.isValid() ? at.row() : -1);
    paragrafiPopupMenu->popup(bookGrid->viewport()->mapToGlobal(pos));
}

void GridPanel::prepareContextMenu(int row)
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
                    [this, item] { m_session->followLink(item->text()); });
        });
    }
}

void GridPanel::setFlagsOfSelected(int fisso, int morte, int finale)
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

void GridPanel::showStateGrid()
{
    m_document->applyPendingEdits();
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
        m_session->followLink(chosen);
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
    m_gridModel->fill(rows, lista);
    showSortIndicator();
    if (gotoPar == -1)
        m_session->showFirst(); // a rebuild, not a move of the author's
    else if (m_gridModel->rowOfNumero(gotoPar) >= 0)
        m_session->goTo(QString::number(gotoPar));
}

void GridPanel::showSortIndicator()
{
    // The rows keep the order the author chose; the indicator keeps showing it.
    QHeaderView *header = bookGrid->horizontalHeader();
    if (header->sortIndicatorSection() != m_gridModel->sortColumn() ||
        header->sortIndicatorOrder() != m_gridModel->sortOrder())
        header->setSortIndicator(m_gridModel->sortColumn(), m_gridModel->sortOrder());
}

void GridPanel::FillGridRow(int row)
{
    m_gridModel->fillRow(row, m_document->book().listaParagrafi);
}

void GridPanel::deleteSelected()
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
