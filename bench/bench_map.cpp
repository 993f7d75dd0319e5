// The live map on four books: the example, a 999-paragraph book shaped like a real one (links
// mostly forward, some loops), 999 paragraphs of random links, where dot runs past its budget
// and sfdp takes over, and the shaped book playing a game (30 names and a score: guarded arrows
// and marked paragraphs, read again at every change). Figures: the first picture (the quick
// placement, then Graphviz's; aim for the random book: under 1 s), the first picture of the same
// book opened again (as after a renumbering), a new layout after an apply, a frame of panning and
// zooming (together and apart), and the longest the event loop waits while a layout runs (the
// window must keep answering the keyboard).

#include "bookgenerator.h"
#include "core/document/bookdocument.h"
#include "core/settings/config.h"
#include "editorfixture.h"
#include "ui/map/mapdock.h"
#include "ui/map/mapview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

enum Kind { Example = 0, Structured = 1, Random = 2, Game = 3 };

QString bookFile(const QTemporaryDir &dir, int kind)
{
    if (kind == Example)
        return QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx");
    Book book;
    if (kind == Structured)
        BookGenerator::generateStructured(book, 999);
    else if (kind == Game)
        BookGenerator::generateGame(book, 999, 30, true);
    else
        BookGenerator::generate(book, 999);
    const QString path = dir.path() + QStringLiteral("/book.rfx");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(BookGenerator::fileOf(book));
    return path;
}

/** A window with the map docked beside an empty editor, on its own document. */
struct MapWindow
{
    QTemporaryDir dir;
    QString path;
    BookDocument document;
    std::unique_ptr<QMainWindow> window;
    MapDock *dock = nullptr;

    explicit MapWindow(int kind)
    {
        path = bookFile(dir, kind);
        document.open(path);
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        dock = new MapDock(&document, window.get());
        TConfig config;
        config.graphvizdir = QStandardPaths::findExecutable(QStringLiteral("dot"));
        dock->applySettings(config);
        dock->setRelayoutDelay(0);
        window->addDockWidget(Qt::RightDockWidgetArea, dock);
        window->resize(1400, 900);
    }

    /**
     * Shows the window and waits for its first layout, and for dot's after sfdp's on a large
     * book; false (the benchmark skipped) without.
     */
    bool showLaidOut(benchmark::State &state)
    {
        window->show();
        if (waitForLayout()) {
            waitIdle();
            return true;
        }
        state.SkipWithError("no first layout");
        return false;
    }

    /** Runs the event loop until the next layout is in the picture; false past `ms`. */
    bool waitForLayout(int ms = 120000, qint64 *longestStall = nullptr)
    {
        QEventLoop loop;
        bool done = false;
        const auto c = QObject::connect(dock, &MapDock::layoutApplied, &loop, [&] {
            done = true;
            loop.quit();
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(ms);
        QTimer tick;
        QElapsedTimer since;
        qint64 longest = 0;
        if (longestStall) {
            // A timer that should fire every millisecond: any longer gap is the loop stalled.
            tick.setTimerType(Qt::PreciseTimer);
            QObject::connect(&tick, &QTimer::timeout, &loop,
                             [&] { longest = qMax(longest, since.restart()); });
            since.start();
            tick.start(1);
        }
        loop.exec();
        QObject::disconnect(c);
        if (longestStall)
            *longestStall = qMax(longest, since.elapsed());
        return done;
    }

    /** Runs the event loop until no layout runs or waits (dot may follow sfdp's picture). */
    void waitIdle()
    {
        QElapsedTimer limit;
        limit.start();
        while (dock->isLayingOut() && limit.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    void addLink()
    {
        const TParagrafo *p = document.book().listaParagrafi.at(1);
        ParagraphInput in;
        in.key = QString::number(p->numero);
        in.testo =
            p->testo + QStringLiteral(" Or <%1>.")
                           .arg(document.book()
                                    .listaParagrafi.at(document.book().listaParagrafi.count() - 1)
                                    ->numero);
        document.applyParagraph(in);
    }
};

void setLabel(benchmark::State &state)
{
    static const char *const names[] = {"example", "structured 999", "random 999", "game 999"};
    state.SetLabel(names[state.range(0)]);
}

void BM_MapFirstPicture(benchmark::State &state)
{
    setLabel(state);
    double quickMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MapWindow w(int(state.range(0)));
        state.ResumeTiming();
        QElapsedTimer quick;
        quick.start();
        w.window->show();
        QApplication::processEvents(); // the quick placement, drawn before Graphviz answers
        w.dock->view()->viewport()->repaint();
        quickMs = double(quick.nsecsElapsed()) / 1e6;
        if (!w.waitForLayout())
            state.SkipWithError("no layout");
        w.dock->view()->viewport()->repaint();
        state.counters["engine_sfdp"] = w.dock->layoutEngine() == QLatin1String("sfdp");
    }
    state.counters["quick_ms"] = quickMs;
}

/** The book opened again with the map shown, as after a renumbering: the time to its layout. */
void BM_MapFirstPictureReopened(benchmark::State &state)
{
    setLabel(state);
    MapWindow w(int(state.range(0)));
    if (!w.showLaidOut(state))
        return;
    for (auto _ : state) {
        w.document.open(w.path);
        if (!w.waitForLayout())
            state.SkipWithError("no layout");
        w.dock->view()->viewport()->repaint();
        state.PauseTiming();
        w.waitIdle();
        state.ResumeTiming();
    }
}

void BM_MapRelayoutAfterApply(benchmark::State &state)
{
    setLabel(state);
    MapWindow w(int(state.range(0)));
    if (!w.showLaidOut(state))
        return;
    for (auto _ : state) {
        w.addLink();
        if (!w.waitForLayout())
            state.SkipWithError("no layout");
        w.dock->view()->viewport()->repaint();
    }
}

void BM_MapLongestStallWhileLayingOut(benchmark::State &state)
{
    setLabel(state);
    MapWindow w(int(state.range(0)));
    if (!w.showLaidOut(state))
        return;
    qint64 worst = 0;
    for (auto _ : state) {
        w.addLink();
        qint64 stall = 0;
        if (!w.waitForLayout(120000, &stall))
            state.SkipWithError("no layout");
        worst = qMax(worst, stall);
    }
    state.counters["stall_ms"] = double(worst);
}

void BM_MapPanZoomFrame(benchmark::State &state)
{
    setLabel(state);
    MapWindow w(int(state.range(0)));
    if (!w.showLaidOut(state))
        return;
    MapView *view = w.dock->view();
    view->fit();
    int step = 0;
    for (auto _ : state) {
        // Alternately pan and zoom around the middle, each followed by a full repaint.
        if (step % 2 == 0)
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() +
                                                  (step % 4 == 0 ? 40 : -40));
        else
            view->zoomBy(step % 4 == 1 ? 1.25 : 0.8);
        view->viewport()->repaint();
        ++step;
    }
    state.counters["items"] = double(w.dock->scene()->items().size());
}

/** Panning alone (the arrows already drawn at this zoom) and zooming alone (all drawn anew). */
void panOrZoom(benchmark::State &state, bool zoom)
{
    setLabel(state);
    MapWindow w(int(state.range(0)));
    if (!w.showLaidOut(state))
        return;
    MapView *view = w.dock->view();
    view->fit();
    view->viewport()->repaint();
    int step = 0;
    for (auto _ : state) {
        if (zoom)
            view->zoomBy(step % 2 == 0 ? 1.25 : 0.8);
        else
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() +
                                                  (step % 2 == 0 ? 40 : -40));
        view->viewport()->repaint();
        ++step;
    }
}

void BM_MapPanFrame(benchmark::State &state)
{
    panOrZoom(state, false);
}

void BM_MapZoomFrame(benchmark::State &state)
{
    panOrZoom(state, true);
}

void kinds(benchmark::internal::Benchmark *b)
{
    b->Arg(Example)->Arg(Structured)->Arg(Random)->Arg(Game)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_MapFirstPicture)->Apply(kinds)->Iterations(2);
BENCHMARK(BM_MapFirstPictureReopened)->Apply(kinds)->Iterations(2);
BENCHMARK(BM_MapRelayoutAfterApply)->Apply(kinds)->Iterations(3);
BENCHMARK(BM_MapLongestStallWhileLayingOut)->Apply(kinds)->Iterations(3);
BENCHMARK(BM_MapPanZoomFrame)->Apply(kinds);
// A fixed count, so that callgrind's counts compare between builds.
BENCHMARK(BM_MapPanFrame)->Apply(kinds)->Iterations(30);
BENCHMARK(BM_MapZoomFrame)->Apply(kinds)->Iterations(30);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
