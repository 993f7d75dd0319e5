// Import of a plain-text gamebook: a text of about 400 bytes a paragraph (5,000 paragraphs make
// 2 MB), three link phrases in each, converted into the book file's bytes.

#include "core/import/textimport.h"
#include "core/settings/log.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Each paragraph is its number on a line, then prose ending in three links whose targets, n %
// paragraphs + 1, (n*7) % paragraphs + 1 and (n*13) % paragraphs + 1, always fall in
// 1..paragraphs; for n = 3 of 1000 they are 4, 22 and 40.
QByteArray gamebookText(int paragraphs)
{
    QByteArray text;
    // About 420 bytes a paragraph, so the appends below seldom reallocate.
    text.reserve(qsizetype(paragraphs) * 420);
    for (int n = 1; n <= paragraphs; ++n) {
        text += QByteArray::number(n) + "\r\n";
        text +=
            "Il sentiero si perde tra gli alberi e la nebbia sale dal fiume. Senti un rumore\r\n"
            "alle tue spalle: forse un animale, forse qualcosa di peggio. La lanterna trema\r\n"
            "e la luce non basta a vedere oltre pochi passi. Il freddo ti entra nelle ossa e\r\n"
            "ti chiedi se sia stato saggio lasciare il villaggio. Se vuoi proseguire vai al ";
        // The prose ends in "vai al ", so this number completes the first link.
        text += QByteArray::number(n % paragraphs + 1);
        text += ".\r\nSe preferisci tornare indietro torna al " +
                QByteArray::number((n * 7) % paragraphs + 1) +
                ", oppure nasconditi dietro la roccia e vai al paragrafo " +
                QByteArray::number((n * 13) % paragraphs + 1) + ".\r\n";
    }
    return text;
}

void BM_ImportText(benchmark::State &state)
{
    const QByteArray text = gamebookText(int(state.range(0)));
    ImportOptions options;
    options.phrases = {QStringLiteral("vai al paragrafo"), QStringLiteral("torna al"),
                       QStringLiteral("vai al")};
    for (auto _ : state) {
        // A new importer each pass, so no state carries over and its construction is timed too.
        TextImporter importer(options);
        const ImportResult result = importer.run(text);
        // Keeps the result alive so the import is not optimised away.
        benchmark::DoNotOptimize(result.book.size());
    }
    state.counters["paragraphs"] = double(state.range(0));
    state.counters["MB"] = double(text.size()) / 1e6;
    // Gives throughput in bytes a second over every timed pass.
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

} // namespace

BENCHMARK(BM_ImportText)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    DiagnosticLog::setLevel(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
