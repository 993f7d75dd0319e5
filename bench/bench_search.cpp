// The search bar on a large book, measured on the real main window (offscreen): a first search
// (filter the grid, go to the first paragraph found, select the word) for a word that almost
// every paragraph holds and for one that few hold, and removing the filter; and on a 999-paragraph
// book, one step of a search under way (the next place the word stands, often the next paragraph).

#include "editorfixture.h"
#include "ui/grid/bookgridmodel.h"
#include "ui/search/searchbar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

struct Fixture : EditorFixture
{
    explicit Fixture(int paragraphs) : EditorFixture(paragraphs) {}

    void setWord(const QString &word) const
    {
        form->findChild<QLineEdit *>(QStringLiteral("cercaEdit"))->setText(word);
    }

    /** A first search each time: the filter is removed, untimed, before it. */
    void firstSearch(benchmark::State &state, const QString &word)
    {
        setWord(word);
        int rows = 0;
        for (auto _ : state) {
            state.PauseTiming();
            form->parts().search->clearSearch();
            QApplication::processEvents();
            state.ResumeTiming();
            form->parts().search->search();
            QApplication::processEvents(); // the filtered grid and the paragraph on the screen
            rows = form->parts().grid->model()->rowCount();
        }
        state.counters["rows"] = double(rows);
    }
};

void BM_FirstSearchCommonWord(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.firstSearch(state, QStringLiteral("keeper"));
}

void BM_FirstSearchRareWord(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.firstSearch(state, QStringLiteral("<%1>").arg(state.range(0) / 2));
}

void BM_RemoveFilter(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.setWord(QStringLiteral("keeper"));
    for (auto _ : state) {
        state.PauseTiming();
        fx.form->parts().search->search();
        QApplication::processEvents();
        state.ResumeTiming();
        fx.form->parts().search->clearSearch();
        QApplication::processEvents();
    }
}

void BM_SearchStep(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    // One in about twelve paragraphs holds it, once or twice: most steps go to another paragraph.
    fx.setWord(QStringLiteral("tide slowly"));
    fx.form->parts().search->search();
    QApplication::processEvents();
    const QTextEdit *edit = fx.form->findChild<QTextEdit *>(QStringLiteral("paragrafoedit"));
    int moves = 0;
    for (auto _ : state) {
        const qint32 numero = fx.form->parts().session->current();
        const int at = edit->textCursor().position();
        fx.form->parts().search->search();
        QApplication::processEvents();
        if (fx.form->parts().session->current() != numero)
            ++moves;
        else if (edit->textCursor().position() == at) {
            // The last place found: the search starts again from the top, untimed.
            state.PauseTiming();
            fx.form->parts().search->clearSearch();
            fx.form->parts().search->search();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["paragraph_moves"] =
        benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FirstSearchCommonWord)->Apply(sizes);
BENCHMARK(BM_FirstSearchRareWord)->Apply(sizes);
BENCHMARK(BM_RemoveFilter)->Apply(sizes);
BENCHMARK(BM_SearchStep)->Arg(999)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
