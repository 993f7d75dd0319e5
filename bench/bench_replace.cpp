// Find and replace on generated books of about 130 words a paragraph (999 paragraphs: some
// 130,000 words), without the window: every match found, the texts and their formatting rewritten,
// the edits stored with their links read again. A common word (thousands of matches), a regular
// expression with a group, and a search through folded letter case.

#include "bookgenerator.h"
#include "core/recovery/snapshot.h"
#include "core/replace/replace.h"

#include <benchmark/benchmark.h>

namespace {

replace::Options options(int kind)
{
    replace::Options o;
    switch (kind) {
    case 0:
        o.find = QStringLiteral("keeper");
        o.with = QStringLiteral("lighthouse keeper");
        break;
    case 1:
        o.find = QStringLiteral("(storm|rope) (\\w+)");
        o.with = QStringLiteral("\\2 \\1");
        o.regex = true;
        break;
    default:
        o.find = QStringLiteral("KEEPER");
        o.with = QStringLiteral("warden");
        o.ignoreCase = true;
        o.words = true;
        break;
    }
    return o;
}

void BM_FindAll(benchmark::State &state)
{
    Book book;
    BookGenerator::generate(book, int(state.range(0)));
    const replace::Options o = options(int(state.range(1)));
    qsizetype found = 0;
    for (auto _ : state)
        found = replace::findAll(book, o, LinkSymbols()).size();
    state.counters["matches"] = double(found);
}

void BM_ReplaceAll(benchmark::State &state)
{
    Book book;
    BookGenerator::generate(book, int(state.range(0)));
    const replace::Options o = options(int(state.range(1)));
    const LinkSymbols symbols;
    qsizetype found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Book> copy = copyBook(book);
        state.ResumeTiming();
        const QList<replace::Match> matches = replace::findAll(*copy, o, symbols);
        const QList<replace::ParagraphEdit> edits = replace::rewrite(*copy, matches, o, symbols);
        benchmark::DoNotOptimize(replace::applyEdits(*copy, edits, symbols));
        found = matches.size();
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["matches"] = double(found);
}

} // namespace

BENCHMARK(BM_FindAll)
    ->ArgsProduct({{100, 999}, {0, 1, 2}})
    ->ArgNames({"paragraphs", "kind"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)
    ->ArgsProduct({{100, 999}, {0, 1, 2}})
    ->ArgNames({"paragraphs", "kind"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
