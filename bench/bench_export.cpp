// The exports of whole books, on generated books of growing size: each writes its files as the
// editor does, so the figures include encoding and writing.

#include "bookgenerator.h"
#include "core/export/dotexporter.h"
#include "core/export/htmlexporter.h"
#include "core/export/rtfexporter.h"
#include "core/export/txtexporter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A generated book, the metadata the exporters read, and a temporary output folder. All three live
// as long as the benchmark, so `input.lista`, which points into `book`, stays valid.
struct Fixture
{
    Book book;
    QTemporaryDir dir;
    ExportBook input;

    explicit Fixture(int count, bool linkLine = false)
    {
        // With linkLine set, `count` is the number of links in one paragraph's single line, and
        // the counter is named "links" instead of "paragraphs".
        if (linkLine)
            BookGenerator::generateLinkLine(book, count);
        else
            BookGenerator::generate(book, count);
        input.lista = &book.listaParagrafi;
        input.titolo = QStringLiteral("Libro");
        input.versione = QStringLiteral("1");
        input.autore = QStringLiteral("Autore");
        // Every exporter below derives its output path from this book path, so the files land in
        // the temporary folder.
        input.filename = dir.path() + QStringLiteral("/book.rfx");
        input.programVersion = QStringLiteral("bench");
    }
};

// Calls `run` on the fixture's ExportBook once per iteration. An ExportResult whose ok flag is
// false marks the run as failed but does not stop the loop.
template <typename Run> void exportBench(benchmark::State &state, Run run, bool linkLine = false)
{
    const int count = int(state.range(0));
    Fixture f(count, linkLine);
    for (auto _ : state) {
        const ExportResult r = run(f.input);
        if (!r.ok)
            state.SkipWithError("the export could not be written");
    }
    // Items are paragraphs or links exported: 10,000 run 5 times counts 50,000 items.
    state.SetItemsProcessed(state.iterations() * count);
    state.counters[linkLine ? "links" : "paragraphs"] = count;
}

void BM_ExportHtml(benchmark::State &state)
{
    exportBench(state, [](const ExportBook &b) {
        // A single HTML file, at the path singlePath derives from the book path.
        return HtmlExporter::EsportaHTML(b, HtmlExporter::singlePath(b.filename));
    });
}

void BM_ExportHtmlPages(benchmark::State &state)
{
    // The per-paragraph pages take no path argument and work from input.filename alone.
    exportBench(state, [](const ExportBook &b) { return HtmlExporter::EsportaHTMLparagrafi(b); });
}

void BM_ExportTxt(benchmark::State &state)
{
    exportBench(state, [](const ExportBook &b) {
        return TxtExporter::EsportaTXT(b, TxtExporter::path(b.filename));
    });
}

void BM_ExportRtf(benchmark::State &state)
{
    exportBench(state, [](const ExportBook &b) {
        return RtfExporter::EsportaRTF(b, RtfExporter::outputPath({}, b.filename),
                                       RtfExportOptions());
    });
}

void BM_ExportRtfKeepFormatting(benchmark::State &state)
{
    // Kept formatting and titles are both turned on. The options are set once, outside the loop,
    // and captured by reference.
    RtfExportOptions options;
    options.mantenereFormat = true;
    options.titoli = true;
    exportBench(state, [&options](const ExportBook &b) {
        return RtfExporter::EsportaRTF(b, RtfExporter::outputPath({}, b.filename), options);
    });
}

void BM_DotText(benchmark::State &state)
{
    const int count = int(state.range(0));
    Fixture f(count);
    for (auto _ : state) {
        // Builds the Graphviz text only and writes nothing to disk. The summed sizes of the plain
        // and block texts are kept live so the build is not optimised away.
        const DotGraphs g = DotExporter::EsportaFileGraphviz(
            f.book.listaParagrafi, DotExporter::Kind::Book, {QStringLiteral("1")}, 40, 40);
        benchmark::DoNotOptimize(g.plain.size() + g.block.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["paragraphs"] = count;
}

void BM_ExportDotFiles(benchmark::State &state)
{
    exportBench(state, [](const ExportBook &b) {
        // The graphs are built with an empty list, then written beside the book path by write.
        // Building and writing are both timed.
        return DotExporter::write(
            b.filename,
            DotExporter::EsportaFileGraphviz(*b.lista, DotExporter::Kind::Book, {}, 40, 40), 0);
    });
}

// One paragraph whose one line holds many links: each writer must stay linear in them.

void BM_LinkLineHtml(benchmark::State &state)
{
    exportBench(
        state,
        [](const ExportBook &b) {
            return HtmlExporter::EsportaHTML(b, HtmlExporter::singlePath(b.filename));
        },
        true);
}

void BM_LinkLineHtmlPages(benchmark::State &state)
{
    exportBench(
        state, [](const ExportBook &b) { return HtmlExporter::EsportaHTMLparagrafi(b); }, true);
}

void BM_LinkLineTxt(benchmark::State &state)
{
    exportBench(
        state,
        [](const ExportBook &b) {
            return TxtExporter::EsportaTXT(b, TxtExporter::path(b.filename));
        },
        true);
}

void BM_LinkLineRtf(benchmark::State &state)
{
    exportBench(
        state,
        [](const ExportBook &b) {
            return RtfExporter::EsportaRTF(b, RtfExporter::outputPath({}, b.filename),
                                           RtfExportOptions());
        },
        true);
}

void BM_LinkLineRtfKeepFormatting(benchmark::State &state)
{
    RtfExportOptions options;
    // Only mantenereFormat is set here, unlike BM_ExportRtfKeepFormatting, which also sets titoli.
    options.mantenereFormat = true;
    exportBench(
        state,
        [&options](const ExportBook &b) {
            return RtfExporter::EsportaRTF(b, RtfExporter::outputPath({}, b.filename), options);
        },
        true);
}

} // namespace

// Real (wall-clock) time is used throughout, so time spent waiting on file writes counts even
// though it uses no CPU.
BENCHMARK(BM_DotText)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The dot files and the per-paragraph HTML pages stop at 10,000 paragraphs, while the single-file
// exports go up to 100,000.
BENCHMARK(BM_ExportDotFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportHtml)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ExportHtmlPages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportTxt)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ExportRtf)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ExportRtfKeepFormatting)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Aim: under a second each for 100,000 links.
BENCHMARK(BM_LinkLineHtml)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The link-line runs take 16,000 and 100,000 links in the one line, so the 100,000 case can be
// read against the one-second aim.
BENCHMARK(BM_LinkLineHtmlPages)
    ->Arg(16000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LinkLineTxt)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinkLineRtf)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinkLineRtfKeepFormatting)
    ->Arg(16000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// BENCHMARK_MAIN supplies main with the library's default argument handling. No environment
// variable is changed before the runs.
BENCHMARK_MAIN();
