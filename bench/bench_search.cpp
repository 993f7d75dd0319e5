// The search bar on a large book, measured on the real main window (offscreen): a first search
// (filter the grid, go to the first paragraph found, select the word) for a word that almost
// every paragraph holds and for one that few hold, and removing the filter.

#include "bookgenerator.h"
#include "editor/bookgridmodel.h"
#include "editor/mainform.h"
#include "settings/log.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir home;
    QString book;
    std::unique_ptr<TmainForm> form;

    explicit Fixture(int paragraphs)
    {
        qputenv("RAMIFEX_HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        QFile config(home.path() + QStringLiteral("/config.ini"));
        config.open(QIODevice::WriteOnly);
        config.write("[General]\r\nUSE_SPLASH=0\r\nDEBUGLEVEL=0\r\n");
        config.close();
        book = home.path() + QStringLiteral("/book.rfx");
        QFile f(book);
        f.open(QIODevice::WriteOnly);
        f.write(BookGenerator::generateFile(paragraphs));
        f.close();
        form = std::make_unique<TmainForm>(QStringList{book});
        form->show();
        QApplication::processEvents();
    }

    void setWord(const QString &word) const
    {
        form->findChild<QLineEdit *>(QStringLiteral("cercaEdit"))->setText(word);
    }

    /** A first search each time: the filter is removed, untimed, before it. */
    void firstSearch(benchmark::State &state, const QString &word)
    {
        setWord(word);
        int rows = 0;
        for (auto _ : state) {
            state.PauseTiming();
            form->toglicercabtnClick();
            QApplication::processEvents();
            state.ResumeTiming();
            form->CercaTesto();
            QApplication::processEvents(); // the filtered grid and the paragraph on the screen
            rows = form->gridModel()->rowCount();
        }
        state.counters["rows"] = double(rows);
    }
};

void BM_FirstSearchCommonWord(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.firstSearch(state, QStringLiteral("keeper"));
}

void BM_FirstSearchRareWord(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.firstSearch(state, QStringLiteral("<%1>").arg(state.range(0) / 2));
}

void BM_RemoveFilter(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.setWord(QStringLiteral("keeper"));
    for (auto _ : state) {
        state.PauseTiming();
        fx.form->CercaTesto();
        QApplication::processEvents();
        state.ResumeTiming();
        fx.form->toglicercabtnClick();
        QApplication::processEvents();
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FirstSearchCommonWord)->Apply(sizes);
BENCHMARK(BM_FirstSearchRareWord)->Apply(sizes);
BENCHMARK(BM_RemoveFilter)->Apply(sizes);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("RAMIFEX_NO_SPLASH", "1");
    QApplication app(argc, argv);
    DiagnosticLog::setLevel(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
