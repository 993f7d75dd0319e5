// The recovery copy on a large book, measured on the real main window (offscreen): what the
// window is blocked for (the copy of the book with the editor applied, and starting the writer),
// and the whole copy up to the files written on the worker thread.

#include "editorfixture.h"
#include "ui/editor/paragraphedit.h"
#include "ui/recovery/autosave.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

/** The window on a generated book, with a few words typed and not applied. */
struct Fixture : EditorFixture
{
    explicit Fixture(int paragraphs) : EditorFixture(paragraphs)
    {
        auto *edit = form->findChild<ParagraphEdit *>(QStringLiteral("paragrafoedit"));
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(QStringLiteral(" e poi vai al <3>"));
        form->parts().document->setModified(true);
    }
};

void BM_AutosaveBlocksWindow(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    Autosave *autosave = fx.form->parts().autosave;
    for (auto _ : state) {
        autosave->writeNow();
        state.PauseTiming();
        autosave->waitForWrite();
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = double(state.range(0));
}

void BM_AutosaveSnapshotOnly(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fx.form->parts().session->bookAsTyped());
    state.counters["paragraphs"] = double(state.range(0));
}

void BM_AutosaveWholeCopy(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    Autosave *autosave = fx.form->parts().autosave;
    for (auto _ : state) {
        autosave->writeNow();
        autosave->waitForWrite();
    }
    state.counters["paragraphs"] = double(state.range(0));
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000, 100000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_AutosaveBlocksWindow)->Apply(sizes);
BENCHMARK(BM_AutosaveSnapshotOnly)->Apply(sizes);
BENCHMARK(BM_AutosaveWholeCopy)->Apply(sizes);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
