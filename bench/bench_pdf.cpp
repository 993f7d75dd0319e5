// The PDF of whole books: layout, drawing and the rewriting of the links, on the example book
// and on generated books of growing size (aim: under a second for 999 paragraphs), on a very
// large book (30,000 paragraphs: under 10 s, the peak memory under five times the book file),
// and on hostile shapes: one very long line, one very long word, one line of 100,000 links.

#include "bookgenerator.h"
#include "core/model/bookfile.h"
#include "pdf/pdfexporter.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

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

/** The process's peak resident memory in MB since the last reset (Linux; 0 elsewhere). */
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

/** Starts the peak count afresh from the memory in use now. */
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

/** CPU seconds the process has used, every thread counted. */
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

/** Writes `book`'s PDF in every iteration; counts its paragraphs, its book file's size, the CPU
 * time of every thread and the peak memory of the process (the book in memory included) while
 * it was written. */
void writePdf(benchmark::State &state, const Book &book)
{
    const double fileMb = double(BookGenerator::fileOf(book).size()) / (1024 * 1024);
    QTemporaryDir dir;
    ExportBook input;
    input.lista = &book.listaParagrafi;
    input.titolo = book.libro_titolo;
    input.autore = book.libro_autore;
    input.filename = dir.path() + QStringLiteral("/book.rfx");
    const QString pdf = PdfExporter::path(input.filename);
    resetPeak();
    const double cpu = cpuSeconds();
    for (auto _ : state) {
        const ExportResult r = PdfExporter::write(input, PdfOptions(), pdf);
        if (!r.ok)
            state.SkipWithError("the book could not be written");
    }
    const double peak = peakMb();
    state.counters["cpuS"] = (cpuSeconds() - cpu) / double(state.iterations());
    state.counters["paragraphs"] = book.listaParagrafi.count();
    state.counters["fileMB"] = fileMb;
    state.counters["pdfMB"] = double(QFileInfo(pdf).size()) / (1024 * 1024);
    state.counters["peakMB"] = peak;
    state.counters["peakPerFile"] = fileMb > 0 ? peak / fileMb : 0;
}

void addParagraph(Book &book, qint32 n, const QString &titolo, const QString &testo)
{
    auto p = std::make_unique<TParagrafo>();
    p->numero = n;
    p->titolo = titolo;
    p->testo = testo;
    book.raiseMax(n);
    book.listaParagrafi.append(QString::number(n), std::move(p));
}

/** A generated book far longer than any written by hand. */
void BM_PdfLargeBook(benchmark::State &state)
{
    Book book;
    BookGenerator::generate(book, int(state.range(0)));
    writePdf(state, book);
}

/** One paragraph that is a single line of words, `range(0)` characters long. */
void BM_PdfLongLine(benchmark::State &state)
{
    Book book;
    book.libro_titolo = QStringLiteral("Long line");
    const QString words = QStringLiteral("the keeper climbs the stairs and lights the lamp ");
    QString text;
    text.reserve(qsizetype(state.range(0)) + words.size());
    while (text.size() < state.range(0))
        text += words;
    addParagraph(book, 1, QString(), text);
    addParagraph(book, 2, QString(), QStringLiteral("The end."));
    writePdf(state, book);
}

/** A paragraph title, and a text, that are one unbreakable word of `range(0)` letters. */
void BM_PdfLongWord(benchmark::State &state)
{
    Book book;
    book.libro_titolo = QStringLiteral("Long word");
    const QString word(qsizetype(state.range(0)), QLatin1Char('w'));
    addParagraph(book, 1, word, QStringLiteral("Go to <2>."));
    addParagraph(book, 2, QString(), word);
    writePdf(state, book);
}

/** One paragraph whose one line holds many links (aim: under a second for 100,000). */
void BM_PdfLinkLine(benchmark::State &state)
{
    Book book;
    BookGenerator::generateLinkLine(book, int(state.range(0)));
    writePdf(state, book);
    state.counters["links"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_PublishPdf)->Arg(0)->Arg(999)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfLargeBook)->Arg(999)->Arg(30000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfLongLine)
    ->Arg(800'000)
    ->Arg(10'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfLongWord)->Arg(200'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfLinkLine)->Arg(16000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
