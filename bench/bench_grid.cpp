// The book grid's costs on a large book, measured on the real main window (offscreen): filling
// the whole grid, refilling one row, a flag command on 100 selected rows, the hover card, a
// sort by title and the context menu's list of paragraphs pointing to a row. On a 999-paragraph
// book, up to the window painted again: a click on a row, and a flag set on the current row.

#include "editorfixture.h"
#include "ui/grid/bookgridmodel.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

struct Fixture : EditorFixture
{
    QTableView *grid = nullptr;

    explicit Fixture(int paragraphs) : EditorFixture(paragraphs)
    {
        grid = form->findChild<QTableView *>(QStringLiteral("bookGrid"));
    }

    /** Selects `count` rows spread over the grid. */
    void selectSpread(int count) const
    {
        QItemSelectionModel *selection = grid->selectionModel();
        selection->clearSelection();
        const int rows = form->parts().grid->model()->rowCount();
        for (int i = 0; i < count; ++i)
            selection->select(form->parts().grid->model()->index(i * rows / count, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

void BM_FillGrid(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    for (auto _ : state) {
        fx.form->parts().grid->FillGrid(nullptr, -1);
        QApplication::processEvents(); // the grid is on the screen
    }
}

void BM_FillGridRow(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    const int row = int(state.range(0)) / 2;
    for (auto _ : state) {
        fx.form->parts().grid->FillGridRow(row);
        QApplication::processEvents();
    }
}

void BM_FlagCommandOn100Rows(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.selectSpread(100);
    int value = 1;
    for (auto _ : state) {
        fx.form->parts().grid->setFlagsOfSelected(-1, value, -1);
        value = 1 - value;
        QApplication::processEvents();
    }
}

void BM_HoverCard(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    const int rows = int(state.range(0));
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fx.form->parts().grid->model()->card(row));
        row = (row + 7919) % rows;
    }
}

void BM_HoverEvent(benchmark::State &state)
{
    // The whole hover: the grid asks for the card and shows it as a rich-text tooltip.
    Fixture fx(int(state.range(0)));
    QWidget *viewport = fx.grid->viewport();
    const QPoint first = fx.grid->visualRect(fx.form->parts().grid->model()->index(0, 1)).center();
    const QPoint second = fx.grid->visualRect(fx.form->parts().grid->model()->index(1, 3)).center();
    bool which = false;
    for (auto _ : state) {
        const QPoint at = which ? first : second;
        which = !which;
        QHelpEvent e(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &e);
    }
}

void BM_SortByTitle(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    bool ascending = true;
    for (auto _ : state) {
        fx.form->parts().grid->model()->sort(BookGridModel::ColTitolo,
                                   ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
        QApplication::processEvents();
    }
}

void BM_PointingHereMenu(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    const int row = int(state.range(0)) / 3;
    fx.grid->selectionModel()->select(fx.form->parts().grid->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (auto _ : state)
        fx.form->parts().grid->prepareContextMenu(row);
}

void click(QWidget *viewport, const QPoint &at)
{
    const QPointF local(at);
    const QPointF global(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

/** A click on a row opens its paragraph, the one shown applied first. */
void BM_GridClick(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    const QPoint rows[] = {fx.grid->visualRect(fx.form->parts().grid->model()->index(3, 1)).center(),
                           fx.grid->visualRect(fx.form->parts().grid->model()->index(8, 1)).center()};
    int which = 0;
    for (auto _ : state) {
        click(fx.grid->viewport(), rows[which]);
        which = 1 - which;
        QApplication::processEvents();
    }
}

/** "Paragrafo mortale" and back on the paragraph being edited, from the grid's menu. */
void BM_FlagChangeOneRow(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.form->parts().grid->followSession(int(state.range(0)) / 2);
    QAction *on = fx.form->findChild<QAction *>(QStringLiteral("Paragrafomortale"));
    QAction *off = fx.form->findChild<QAction *>(QStringLiteral("Paragrafononmortale"));
    bool set = true;
    for (auto _ : state) {
        (set ? on : off)->trigger();
        set = !set;
        QApplication::processEvents();
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FillGrid)->Apply(sizes);
BENCHMARK(BM_FillGridRow)->Apply(sizes);
BENCHMARK(BM_FlagCommandOn100Rows)->Apply(sizes);
BENCHMARK(BM_HoverCard)->Apply(sizes);
BENCHMARK(BM_HoverEvent)->Apply(sizes);
BENCHMARK(BM_SortByTitle)->Apply(sizes);
BENCHMARK(BM_PointingHereMenu)->Apply(sizes);
BENCHMARK(BM_GridClick)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlagChangeOneRow)->Arg(999)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
