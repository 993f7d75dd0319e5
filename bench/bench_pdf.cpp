// The PDF of whole books: layout, drawing and the rewriting of the links, on the example book
// and on generated books of growing size (aim: under a second for 999 paragraphs).

#include "bookgenerator.h"
#include "model/bookfile.h"
#include "pdfexporter.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_PublishPdf(benchmark::State &state)
{
    const int count = int(state.range(0));
    Book book;
    if (count == 0) // the example book
        CaricaLibro(book, QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"),
                    LoadOptions());
    else
        BookGenerator::generate(book, count);
    QTemporaryDir dir;
    ExportBook input;
    input.lista = &book.listaParagrafi;
    input.titolo = QStringLiteral("Libro");
    input.autore = QStringLiteral("Autore");
    input.filename = dir.path() + QStringLiteral("/book.rfx");
    for (auto _ : state) {
        const ExportResult r =
            PdfExporter::write(input, PdfOptions(), PdfExporter::path(input.filename));
        if (!r.ok)
            state.SkipWithError("the book could not be written");
    }
    state.counters["paragraphs"] = book.listaParagrafi.count();
    state.SetItemsProcessed(state.iterations() * book.listaParagrafi.count());
}

/** One paragraph whose one line holds many links (aim: under a second for 100,000). */
void BM_PdfLinkLine(benchmark::State &state)
{
    Book book;
    BookGenerator::generateLinkLine(book, int(state.range(0)));
    QTemporaryDir dir;
    ExportBook input;
    input.lista = &book.listaParagrafi;
    input.filename = dir.path() + QStringLiteral("/book.rfx");
    for (auto _ : state) {
        if (!PdfExporter::write(input, PdfOptions(), PdfExporter::path(input.filename)).ok)
            state.SkipWithError("the book could not be written");
    }
    state.counters["links"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_PublishPdf)->Arg(0)->Arg(999)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfLinkLine)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Text layout needs a platform; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
