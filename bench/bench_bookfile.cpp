// Reading, writing and link analysis of whole books, on generated books of growing size.

#include "bookgenerator.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "core/settings/log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Returns the file bytes of a generated book of `count` paragraphs. Each size is generated once
// per process, so the setup of every run and the bytes count at its end use the same bytes.
const QByteArray &fileOf(int count)
{
    // Keyed by paragraph count. A std::map keeps the returned reference valid when later sizes are
    // inserted, because map nodes never move.
    static std::map<int, QByteArray> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.emplace(count, BookGenerator::generateFile(count)).first;
    return it->second;
}

void BM_ReadBook(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/book.rfx");
    {
        // Scoped so the file is closed and flushed before the first load reads it. The write
        // happens outside the timed loop, so each iteration measures only the load.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(fileOf(count));
    }
    for (auto _ : state) {
        Book book;
        const LoadResult r = CaricaLibro(book, path, LoadOptions());
        // A load that fails, or that reads a different number of paragraphs than were generated,
        // marks the run as failed rather than timing a partial read.
        if (!r.ok() || book.listaParagrafi.count() != count)
            state.SkipWithError("the generated book did not load");
        benchmark::DoNotOptimize(book.listaParagrafi.count());
    }
    // Bytes processed are the file size times the iterations: a 5 MB file loaded 20 times reports
    // 100 MB.
    state.SetBytesProcessed(state.iterations() * fileOf(count).size());
    state.counters["paragraphs"] = count;
}

void BM_WriteBook(benchmark::State &state)
{
    const int count = int(state.range(0));
    Book book;
    BookGenerator::generate(book, count);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/book.rfx");
    SaveOptions options;
    options.version = QStringLiteral("bench");
    for (auto _ : state) {
        if (!SalvaLibro(book, path, options).ok)
            state.SkipWithError("the book could not be written");
    }
    // The size of the file left by the last iteration stands for all of them, since every
    // iteration writes to the same path.
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.counters["paragraphs"] = count;
}

void BM_ParseEveryParagraph(benchmark::State &state)
{
    const int count = int(state.range(0));
    Book book;
    BookGenerator::generate(book, count);
    QString links;
    // The links string and the zero-initialised slots, sized MAX_LINK + 1, are made once and
    // passed to every call instead of being created per paragraph.
    std::array<qint32, MAX_LINK + 1> slots{};
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Parser(book.listaParagrafi.at(i)->testo, QLatin1Char('<'), QLatin1Char('>'), links,
                   slots);
            benchmark::DoNotOptimize(slots.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Links reach twice as far as the book, so about half of the targets are created.
void BM_CreaNuoviLinkWholeBook(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        // The book is generated again each round, untimed, because the timed calls add target
        // paragraphs to it. A reused book would already hold them.
        state.PauseTiming();
        Book book;
        BookGenerator::generate(book, count, 2);
        // Link lists and keys are copied out first, so the timed loop reads these copies while the
        // book grows.
        QStringList lists, keys;
        for (int i = 0; i < count; ++i) {
            lists << book.listaParagrafi.at(i)->link;
            keys << book.listaParagrafi.keyAt(i);
        }
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            CreaNuoviLink(book, lists.at(i), keys.at(i));
        benchmark::DoNotOptimize(book.listaParagrafi.count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Every benchmark here runs on books of 1,000, 10,000 and 100,000 paragraphs.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000, 100000})
        b->Arg(n);
}

} // namespace

BENCHMARK(BM_ReadBook)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBook)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEveryParagraph)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreaNuoviLinkWholeBook)->Apply(sizes)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home; // nothing of the benchmark reaches the user's own folders
    // Both variables point at the temporary folder, which is removed when `home` goes out of scope
    // at the end of main.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("RAMIFEX_HOME", home.path().toLocal8Bit());
    DiagnosticLog::setLevel(0);
    // "--generate N FILE" writes a generated book, to measure other programs on it.
    if (argc == 4 && QByteArrayView(argv[1]) == "--generate") {
        QFile out(QString::fromLocal8Bit(argv[3]));
        // A file that cannot be opened ends the program with exit code 1 and nothing written.
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // argv[2] is the paragraph count. Text that is not a number gives toInt's 0.
        out.write(BookGenerator::generateFile(QByteArray(argv[2]).toInt()));
        return 0;
    }
    // Initialize removes the flags it recognises from argv. Any that are left over are reported
    // and end the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
