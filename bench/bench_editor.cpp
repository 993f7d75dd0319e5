// The editor's own costs on a large book, measured on the real main window (offscreen):
// opening a book up to its first paragraph, applying, following a link, going back, and
// applying a link to a paragraph that does not exist yet. The commands an author gives while
// writing are also timed on a 999-paragraph book up to the window painted again, the apply
// with a sentence just typed, and with the live map open beside the editor. A keystroke and
// Enter in a 2 MB paragraph (4,000 lines, or one line) are timed with spell-check and the map
// on, beside a bare QTextEdit holding the same text in the same run.

#include "core/document/bookdocument.h"
#include "core/spelling/spellchecker.h"
#include "editorfixture.h"
#include "ui/editor/paragraphedit.h"
#include "ui/map/mapdock.h"
#include "ui/spelling/editorspelling.h"
#include "ui/spelling/spellhighlighter.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include <time.h>

#include <benchmark/benchmark.h>

namespace {

struct Fixture : EditorFixture
{
    explicit Fixture(int paragraphs) : EditorFixture(paragraphs) {}

    QPushButton *linkButton(int n) const
    {
        return form->findChild<QPushButton *>(QStringLiteral("AdvGlowButton%1").arg(n));
    }
};

void BM_OpenBookToFirstParagraph(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    for (auto _ : state) {
        fx.form->parts().document->close();
        fx.form->parts().files->openPath(fx.book);
        QApplication::processEvents(); // the first paragraph is on the screen
    }
    state.counters["paragraphs"] = double(state.range(0));
}

void BM_ApplyParagraph(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.form->parts().session->goTo(QString::number(state.range(0) / 2));
    for (auto _ : state)
        fx.form->parts().session->apply();
}

void BM_FollowLink(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    for (auto _ : state)
        fx.linkButton(1)->click(); // every generated paragraph has links
}

void BM_GoBack(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.linkButton(1)->click();
    for (auto _ : state)
        fx.form->parts().session->goBack();
}

void BM_ApplyCreatingMissingTarget(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    auto *editor = fx.form->findChild<ParagraphEdit *>(QStringLiteral("paragrafoedit"));
    // Set up behind the document's back, as the setup is not what is measured.
    ListaParagrafi &lista = const_cast<Book &>(fx.form->parts().document->book()).listaParagrafi;
    qint32 next = 2;
    for (auto _ : state) {
        state.PauseTiming();
        // The editor creates targets within 1 to 999 only: free one, back on paragraph 1.
        const qint32 target = next;
        next = next >= 999 ? 2 : next + 1;
        const int pos = lista.find(target);
        if (pos >= 0) {
            lista.deleteAt(pos);
            fx.form->parts().grid->FillGrid(nullptr, -1);
        }
        editor->setPlainText(QStringLiteral("Vai al <%1>.").arg(target));
        state.ResumeTiming();
        fx.form->parts().session->apply();
    }
}

/** The window with the paragraph in the middle of the book loaded, the map open or not. */
struct AuthorFixture : Fixture
{
    ParagraphEdit *edit = nullptr;
    QString key;
    TParagrafo original;

    AuthorFixture(int paragraphs, bool mapShown) : Fixture(paragraphs)
    {
        edit = form->findChild<ParagraphEdit *>(QStringLiteral("paragrafoedit"));
        if (mapShown) {
            form->findChild<QAction *>(QStringLiteral("Mappa1"))->setChecked(true);
            settle();
        }
        key = QString::number(paragraphs / 2);
        form->parts().session->goTo(key);
        original = *form->parts().document->book().listaParagrafi.byKey(key);
        QApplication::processEvents();
    }

    /** Lets what is queued run: repaints, deferred refreshes, the map's layout. */
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    /** The paragraph back as it was generated, and on the screen: what each round types into. */
    void restore()
    {
        form->parts().document->changeParagraph(key, [this](TParagrafo &p) {
            p = original;
            return true;
        });
        form->parts().session->goTo(key);
        settle();
    }
};

/** A sentence with a new link typed at the end of the paragraph, then applied. */
void applyTyped(benchmark::State &state, bool mapShown)
{
    AuthorFixture fx(int(state.range(0)), mapShown);
    int target = 1;
    for (auto _ : state) {
        state.PauseTiming();
        fx.restore();
        fx.edit->setFocus();
        fx.edit->moveCursor(QTextCursor::End);
        typeText(fx.edit, QStringLiteral(" Se apri la porta vai al <%1>.").arg(target));
        target = target % 900 + 7;
        fx.settle();
        state.ResumeTiming();
        fx.form->parts().session->apply();
        QApplication::processEvents(); // the grid rows and the link buttons painted
    }
}

void BM_ApplyTypedText(benchmark::State &state)
{
    applyTyped(state, false);
}

void BM_ApplyTypedTextMapShown(benchmark::State &state)
{
    applyTyped(state, true);
}

void BM_FollowLinkPainted(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    for (auto _ : state) {
        fx.linkButton(1)->click();
        QApplication::processEvents();
    }
}

void BM_GoBackPainted(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.linkButton(1)->click();
    for (auto _ : state) {
        fx.form->parts().session->goBack();
        QApplication::processEvents();
    }
}

void pressKey(QWidget *target, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

/** The time on the clock and the time the window's thread ran: other work may share the cores. */
struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
    Cost &operator+=(const Cost &o)
    {
        wallMs += o.wallMs;
        cpuMs += o.cpuMs;
        return *this;
    }
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/** What `work` costs, up to the window painted again. */
Cost measureCost(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuMs();
    work();
    QApplication::processEvents();
    return Cost{double(clock.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

/** One key: a letter, or Backspace. */
Cost keystroke(QTextEdit *edit, bool letter)
{
    return measureCost([edit, letter] {
        if (letter)
            pressKey(edit, Qt::Key_E, QStringLiteral("e"));
        else
            pressKey(edit, Qt::Key_Backspace);
    });
}

/** Window and bare editor side by side, per round. */
void report(benchmark::State &state, const Cost &window, const Cost &bare)
{
    const double n = double(qMax<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["window_ms"] = window.wallMs / n;
    state.counters["bare_ms"] = bare.wallMs / n;
    state.counters["window_cpu_ms"] = window.cpuMs / n;
    state.counters["bare_cpu_ms"] = bare.cpuMs / n;
    state.counters["cpu_ratio"] = window.cpuMs / qMax(bare.cpuMs, 1e-3);
}

/** Lets the event loop run for `ms` with nothing typed. */
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/**
 * The window with a 2 MB paragraph pasted and applied, spell-check and the map on, reopened with
 * the caret in its middle; beside it a bare QTextEdit of the same size, font and text, its caret
 * at the same place. The caret does not blink while keys are timed: only the focused editor of
 * the active window would blink, so the two would not compare. The blinking is timed apart.
 */
struct LongParagraphFixture : AuthorFixture
{
    QTextEdit bare;
    bool ready = false;
    int flashTime = QApplication::cursorFlashTime();

    LongParagraphFixture(benchmark::State &state, bool oneLine) : AuthorFixture(999, true)
    {
        const EditorSpelling *spelling = form->parts().spelling;
        if (!spelling->highlighter()->isEnabled() || !spelling->checker()->hasDictionary()) {
            state.SkipWithError("the spell-check is off or without its dictionary");
            return;
        }
        QApplication::setCursorFlashTime(0);
        const QString text = longParagraph(oneLine);
        edit->setFocus();
        edit->setPlainText(text); // as pasted
        form->parts().session->apply();
        settle();
        form->parts().session->goTo(key);
        settle();
        bare.document()->setDefaultFont(edit->document()->defaultFont());
        bare.resize(edit->size());
        bare.setPlainText(text);
        bare.show();
        QTextCursor middle(edit->document());
        middle.setPosition(edit->document()->characterCount() / 2);
        middle.movePosition(QTextCursor::EndOfWord);
        edit->setTextCursor(middle);
        QTextCursor same(bare.document());
        same.setPosition(middle.position());
        bare.setTextCursor(same);
        // The map's refresh and layout after the apply end before anything is timed.
        MapDock *map = form->parts().map;
        for (int waited = 0; waited < 120 && (map->isLayingOut() || waited < 2); ++waited)
            idle(500);
        ready = true;
    }
    ~LongParagraphFixture() { QApplication::setCursorFlashTime(flashTime); }

    /** The longest the window stands still in `ms` of no typing: the work kept for a pause. */
    static double pauseStall(int ms)
    {
        StallProbe probe;
        probe.start();
        idle(ms);
        return probe.stop();
    }

    /** The time the window's thread runs in a second while the caret of `focused` blinks. */
    double blinkCpuMsPerSecond(QTextEdit *focused)
    {
        QApplication::setCursorFlashTime(flashTime > 0 ? flashTime : 1000);
        focused->activateWindow();
        focused->setFocus();
        idle(300);
        const double before = threadCpuMs();
        idle(2000);
        const double used = (threadCpuMs() - before) / 2;
        QApplication::setCursorFlashTime(0);
        idle(100);
        return used;
    }
};

/** A letter typed, then taken back, in the window and in the bare editor in turn. */
void BM_KeystrokeLongParagraph(benchmark::State &state)
{
    LongParagraphFixture fx(state, state.range(0) != 0);
    if (!fx.ready)
        return;
    Cost window;
    Cost bare;
    bool letter = true;
    for (auto _ : state) {
        const Cost key = keystroke(fx.edit, letter);
        bare += keystroke(&fx.bare, letter);
        window += key;
        letter = !letter;
        state.SetIterationTime(key.wallMs / 1e3);
    }
    report(state, window, bare);
    state.counters["pause_stall_ms"] = LongParagraphFixture::pauseStall(1500);
    state.counters["blink_cpu_ms_s"] = fx.blinkCpuMsPerSecond(fx.edit);
    state.counters["blink_bare_cpu_ms_s"] = fx.blinkCpuMsPerSecond(&fx.bare);
}

/**
 * Enter in the middle of the paragraph: the line break and the apply it brings. The apply alone,
 * from the line break laid out to the paragraph stored, is "apply_ms" ("apply_cpu_ms").
 */
void BM_EnterLongParagraph(benchmark::State &state)
{
    LongParagraphFixture fx(state, state.range(0) != 0);
    if (!fx.ready)
        return;
    Cost window;
    Cost bare;
    Cost apply;
    double after = 0;
    QElapsedTimer clock;
    clock.start();
    Cost started;
    // The document tells its change once laid out; the editor says when the apply is done.
    QObject::connect(fx.edit->document(), &QTextDocument::contentsChanged, [&] {
        started = Cost{double(clock.nsecsElapsed()) / 1e6, threadCpuMs()};
    });
    QObject::connect(fx.form->parts().session, &EditSession::applied, [&] {
        apply += Cost{double(clock.nsecsElapsed()) / 1e6 - started.wallMs,
                      threadCpuMs() - started.cpuMs};
    });
    const auto enter = [](QTextEdit *edit) {
        return measureCost([edit] { pressKey(edit, Qt::Key_Return, QStringLiteral("\r")); });
    };
    for (auto _ : state) {
        const Cost key = enter(fx.edit);
        window += key;
        state.SetIterationTime(key.wallMs / 1e3);
        bare += enter(&fx.bare);
        // The map's refresh and what else follows an apply.
        after = qMax(after, LongParagraphFixture::pauseStall(800));
        keystroke(fx.edit, false);
        keystroke(&fx.bare, false);
        idle(800);
    }
    report(state, window, bare);
    const double n = double(qMax<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["apply_ms"] = apply.wallMs / n;
    state.counters["apply_cpu_ms"] = apply.cpuMs / n;
    state.counters["after_stall_ms"] = after;
}

void longShapes(benchmark::internal::Benchmark *b)
{
    b->ArgName("oneline")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OpenBookToFirstParagraph)->Apply(sizes);
BENCHMARK(BM_ApplyParagraph)->Apply(sizes);
BENCHMARK(BM_FollowLink)->Apply(sizes);
BENCHMARK(BM_GoBack)->Apply(sizes);
BENCHMARK(BM_ApplyCreatingMissingTarget)->Apply(sizes);
BENCHMARK(BM_ApplyTypedText)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyTypedTextMapShown)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowLinkPainted)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoBackPainted)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeLongParagraph)->Apply(longShapes)->Iterations(6);
BENCHMARK(BM_EnterLongParagraph)->Apply(longShapes)->Iterations(3);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
