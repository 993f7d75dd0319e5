// Publishing whole books: the e-book (zip included) and the playable page, on the example book
// and on generated books of growing size; each writes its file as the editor does.

#include "bookgenerator.h"
#include "core/export/epubexporter.h"
#include "core/export/playexporter.h"
#include "core/model/bookfile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    Book book;
    QTemporaryDir dir;
    ExportBook input;

    explicit Fixture(int count, bool linkLine = false)
    {
        if (linkLine)
            BookGenerator::generateLinkLine(book, count);
        else if (count == 0)
            CaricaLibro(book, QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"),
                        LoadOptions());
        else
            BookGenerator::generate(book, count);
        input.lista = &book.listaParagrafi;
        input.titolo = QStringLiteral("Libro");
        input.autore = QStringLiteral("Autore");
        input.filename = dir.path() + QStringLiteral("/book.rfx");
    }
};

template <typename Run> void publishBench(benchmark::State &state, Run run, bool linkLine = false)
{
    const int count = int(state.range(0));
    Fixture f(count, linkLine);
    for (auto _ : state) {
        const ExportResult r = run(f.input);
        if (!r.ok)
            state.SkipWithError("the book could not be written");
    }
    state.counters["paragraphs"] = f.book.listaParagrafi.count();
    if (linkLine)
        state.counters["links"] = count;
    state.SetItemsProcessed(state.iterations() * f.book.listaParagrafi.count());
}

void BM_PublishEpub(benchmark::State &state)
{
    publishBench(state, [](const ExportBook &b) {
        return EpubExporter::write(b, EpubOptions(), EpubExporter::path(b.filename));
    });
}

void BM_PublishPlay(benchmark::State &state)
{
    publishBench(state, [](const ExportBook &b) {
        return PlayExporter::write(b, PlayOptions(), PlayExporter::path(b.filename));
    });
}

// One paragraph whose one line holds many links, in its text and in its stored rich text.

void BM_LinkLineEpub(benchmark::State &state)
{
    publishBench(
        state,
        [](const ExportBook &b) {
            return EpubExporter::write(b, EpubOptions(), EpubExporter::path(b.filename));
        },
        true);
}

void BM_LinkLinePlay(benchmark::State &state)
{
    publishBench(
        state,
        [](const ExportBook &b) {
            return PlayExporter::write(b, PlayOptions(), PlayExporter::path(b.filename));
        },
        true);
}

} // namespace

// 0 is the example book.
BENCHMARK(BM_PublishEpub)->Arg(0)->Arg(999)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PublishPlay)->Arg(0)->Arg(999)->Arg(10000)->Unit(benchmark::kMillisecond);

// Aim: under a second each for 100,000 links.
BENCHMARK(BM_LinkLineEpub)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkLinePlay)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
