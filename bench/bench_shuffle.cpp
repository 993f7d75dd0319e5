// Renumbering on generated books of growing size: the whole-book shuffle of the core alone, and
// the editor's command from confirming the dialog to the renumbered book on the screen (undo
// copy, renumbering, grid and first paragraph).

#include "bookgenerator.h"
#include "core/shuffle/renumbering.h"
#include "editorfixture.h"
#include "ui/common/userdialogs.h"
#include "ui/shuffle/formshuffle.h"
#include "ui/shuffle/shufflecommand.h"

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_ShuffleBook(benchmark::State &state)
{
    const int count = int(state.range(0));
    Book book;
    BookGenerator::generate(book, count);
    quint32 seed = 1;
    for (auto _ : state) {
        shuffle::Renumbering renumbering(LinkSymbols(), seed++);
        if (!renumbering.shuffleBook(book).ok)
            state.SkipWithError("the shuffle was refused");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["paragraphs"] = count;
}

void BM_ShuffleCommand(benchmark::State &state)
{
    // Every box is answered at once by the benchmarks' own dialogs (runEditorBenchmarks).
    EditorFixture fx(int(state.range(0)));
    Tformshuffle *dialog = fx.form->parts().shuffle->dialog();
    dialog->findChild<QRadioButton *>(QStringLiteral("radio3"))->setChecked(true);
    for (auto _ : state) {
        // The dialog is confirmed as soon as it shows; the clock runs from there.
        QTimer::singleShot(0, dialog, [&state, dialog] {
            state.ResumeTiming();
            dialog->startShuffle();
        });
        state.PauseTiming();
        fx.form->parts().shuffle->shuffle();
        QApplication::processEvents(); // the renumbered book painted
    }
    state.counters["paragraphs"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_ShuffleBook)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShuffleCommand)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
