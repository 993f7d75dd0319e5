// The apply of one paragraph through the book document alone, without the editor's window, on
// generated books: what every move, save and export pays before the window does its part. And the
// language of an opened book, found from its words as the spell-check and the exports find it.

#include "bookgenerator.h"
#include "core/document/bookdocument.h"
#include "core/settings/log.h"
#include "core/spelling/booklanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QTemporaryDir *g_home = nullptr;

/** A document holding a generated book of `count` paragraphs, read from its file. */
std::unique_ptr<BookDocument> openGenerated(int count)
{
    const QString path = g_home->filePath(QStringLiteral("book%1.rfx").arg(count));
    if (!QFile::exists(path)) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(BookGenerator::generateFile(count));
    }
    auto document = std::make_unique<BookDocument>();
    document->open(path);
    return document;
}

ParagraphInput inputOf(const TParagrafo &p, const QString &key)
{
    ParagraphInput input;
    input.key = key;
    input.titolo = p.titolo;
    input.testo = p.testo;
    input.stream = p.stream;
    return input;
}

void BM_ApplyParagraph(benchmark::State &state)
{
    auto document = openGenerated(int(state.range(0)));
    const QString key = document->book().listaParagrafi.keyAt(0);
    ParagraphInput input = inputOf(*document->book().listaParagrafi.at(0), key);
    const QString base = input.testo;
    const QString edited = base + QStringLiteral("!");
    bool change = false;
    for (auto _ : state) {
        // A real change each time: the links read again and their targets looked up.
        input.testo = change ? edited : base;
        change = !change;
        benchmark::DoNotOptimize(document->applyParagraph(input));
    }
}

void BM_ApplyFillingEmptyTarget(benchmark::State &state)
{
    // Emptying and filling a paragraph changes how every paragraph linking to it is shown.
    auto document = openGenerated(int(state.range(0)));
    const QString key = document->book().listaParagrafi.keyAt(1);
    ParagraphInput full = inputOf(*document->book().listaParagrafi.at(1), key);
    ParagraphInput empty = full;
    empty.testo.clear();
    empty.stream.clear();
    bool fill = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document->applyParagraph(fill ? full : empty));
        fill = !fill;
    }
}

void BM_GuessBookLanguage(benchmark::State &state)
{
    auto document = openGenerated(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BookLanguage::guess(document->book().listaParagrafi, SpellLanguage::Italian));
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {999, 10000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

void BM_HistoryOf200Steps(benchmark::State &state)
{
    // Two hundred edits of an author, each applied: what the history keeps of them.
    const int count = int(state.range(0));
    qint64 historyBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = openGenerated(count);
        state.ResumeTiming();
        const ListaParagrafi &lista = document->book().listaParagrafi;
        for (int step = 0; step < 200; ++step) {
            const int at = (step * 37) % lista.count();
            ParagraphInput input = inputOf(*lista.at(at), lista.keyAt(at));
            input.testo += QStringLiteral(" Ancora una frase, la numero %1.").arg(step);
            document->applyParagraph(input);
        }
        state.PauseTiming();
        historyBytes = document->history().approximateBytes(document->book());
        document.reset();
        state.ResumeTiming();
    }
    state.counters["history_kB"] = double(historyBytes) / 1024.0;
}

void BM_UndoRedoRenumbering(benchmark::State &state)
{
    // The largest step: a whole-book renumbering, every paragraph moved.
    auto document = openGenerated(int(state.range(0)));
    RenumberRequest request;
    request.seed = 3;
    request.keepUndo = false;
    request.workFiles = false;
    document->renumber(request);
    for (auto _ : state) {
        document->undo();
        document->redo();
    }
    state.counters["history_kB"] =
        double(document->history().approximateBytes(document->book())) / 1024.0;
}

BENCHMARK(BM_ApplyParagraph)->Apply(sizes);
BENCHMARK(BM_HistoryOf200Steps)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoRenumbering)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFillingEmptyTarget)->Apply(sizes);
BENCHMARK(BM_GuessBookLanguage)->Apply(sizes);

int main(int argc, char **argv)
{
    QTemporaryDir home; // nothing of the benchmark reaches the user's own folders
    g_home = &home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "RAMIFEX_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    DiagnosticLog::setLevel(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
