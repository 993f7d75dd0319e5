// The book check on large books: the core's one pass, on a book whose links all land and on one
// where half of them miss (thousands of findings), and the check window filled on the real main
// window (offscreen), with and without the check itself. The game: a 999-paragraph book with 30
// items and codewords and a score, searched whole (its states counted), and the marks of
// 30,000 paragraphs read.

#include "bookgenerator.h"
#include "core/check/bookcheck.h"
#include "core/game/vocabulary.h"
#include "editorfixture.h"
#include "ui/check/checkcommand.h"
#include "ui/check/checkform.h"

#include <QAction>
#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void checkBook(benchmark::State &state, int targetSpread)
{
    const int count = int(state.range(0));
    Book book;
    BookGenerator::generate(book, count, targetSpread);
    std::size_t findings = 0;
    for (auto _ : state) {
        const CheckResult result = CheckBook(book.listaParagrafi, LinkSymbols{});
        findings = std::size_t(result.findings.size());
        benchmark::DoNotOptimize(result.statistics.words);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["findings"] = double(findings);
}

void BM_CheckBook(benchmark::State &state)
{
    checkBook(state, 1);
}

// Links reach twice as far as the book: about half of them name missing paragraphs.
void BM_CheckBookManyFindings(benchmark::State &state)
{
    checkBook(state, 2);
}

/** The whole check of a book that plays a game: 30 names and a score, on every paragraph. */
void BM_CheckGameBook(benchmark::State &state)
{
    const int count = int(state.range(0));
    Book book;
    BookGenerator::generateGame(book, count, int(state.range(1)), state.range(2) != 0);
    CheckResult result;
    for (auto _ : state) {
        result = CheckBook(book.listaParagrafi, LinkSymbols{});
        benchmark::DoNotOptimize(result.findings.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["names"] = double(result.game.names.size());
    state.counters["states"] = double(result.game.states);
    state.counters["all_states"] = double(result.game.allStates);
    state.counters["approximate"] = result.game.approximate ? 1 : 0;
    state.counters["findings"] = double(result.findings.size());
}

/** The marks alone, over a long book: most of the time goes to paragraphs without any. */
void BM_ReadBookMarks(benchmark::State &state)
{
    const int count = int(state.range(0));
    Book book;
    BookGenerator::generateGame(book, count, 30, true);
    for (auto _ : state) {
        const game::BookMarks marks = game::readBookMarks(book.listaParagrafi, LinkSymbols{});
        benchmark::DoNotOptimize(marks.paragraphsWithMarks);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

struct Fixture : EditorFixture
{
    TcheckForm *check = nullptr;

    explicit Fixture(int paragraphs) : EditorFixture(paragraphs)
    {
        form->findChild<QAction *>(QStringLiteral("Verificalibro1"))->trigger();
        check = form->findChild<TcheckForm *>();
        QApplication::processEvents();
    }
};

/** What "Aggiorna" costs once the paragraph is applied: the check, then the window filled. */
void BM_CheckAndFillWindow(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    for (auto _ : state) {
        fx.form->parts().checks->refreshCheckForm();
        QApplication::processEvents(); // the window is on the screen
    }
}

void BM_FillWindow(benchmark::State &state)
{
    const int count = int(state.range(0));
    Fixture fx(count);
    Book book;
    BookGenerator::generate(book, count, 2);
    const CheckResult result = CheckBook(book.listaParagrafi, LinkSymbols{});
    for (auto _ : state) {
        fx.check->setResult(result);
        QApplication::processEvents();
    }
    state.counters["findings"] = double(result.findings.size());
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000, 100000})
        b->Arg(n);
}

void windowSizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000})
        b->Arg(n);
}

} // namespace

BENCHMARK(BM_CheckBook)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckBookManyFindings)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckGameBook)
    ->ArgNames({"paragraphs", "names", "stamina"})
    ->Args({999, 30, 0})
    ->Args({999, 30, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBookMarks)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAndFillWindow)->Apply(windowSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWindow)->Apply(windowSizes)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
