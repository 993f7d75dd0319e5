// The preferences' rewrite of the default font over every paragraph of a large book, with its
// progress bar, on the real main window (offscreen).

#include "editorfixture.h"
#include "ui/common/userdialogs.h"

#include <QColor>

#include <benchmark/benchmark.h>

namespace {

void BM_RewriteFontOfEveryParagraph(benchmark::State &state)
{
    // The closing information box is answered by the benchmarks' own dialogs.
    EditorFixture fx(int(state.range(0)));
    bool courier = false;
    for (auto _ : state) {
        // Each pass changes every paragraph: the fonts alternate.
        courier = !courier;
        fx.form->parts().font->rewrite(
            courier ? QStringLiteral("Courier New") : QStringLiteral("Arial"), courier ? 12 : 10);
    }
    state.counters["paragraphs"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_RewriteFontOfEveryParagraph)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
