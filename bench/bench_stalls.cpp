// How long the window stands still during the long commands on a 999-paragraph book, measured
// on the real main window (offscreen) by a 1 ms timer: renumbering the whole book, the HTML,
// paragraph-pages, text and RTF exports, the book check (with and without spelling), a recovery
// copy, a replace all of 8,000 words with its undo, and the caret blinking in a paragraph of 2 MB
// on one line. Each run reports the longest gap as "stall_ms"; the time is the whole command.

#include "editorfixture.h"
#include "ui/check/checkcommand.h"
#include "ui/check/checkform.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/paragraphedit.h"
#include "ui/export/exportcommands.h"
#include "ui/export/formesporta.h"
#include "ui/map/mapdock.h"
#include "ui/recovery/autosave.h"
#include "ui/replace/replacecommand.h"
#include "ui/replace/replacedialog.h"
#include "ui/session/editsession.h"
#include "ui/shuffle/formshuffle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

/** Runs the command once per round and reports the longest stall of all rounds. */
void measure(
    benchmark::State &state, const std::function<void()> &command,
    const std::function<bool()> &done = [] { return true; })
{
    double longest = 0;
    for (auto _ : state) {
        const double stall = longestStall(command, done);
        if (stall < 0) {
            state.SkipWithError("the command did not end in time");
            break;
        }
        longest = qMax(longest, stall);
    }
    state.counters["stall_ms"] = longest;
}

/** The window doing nothing: what the machine's own load gives, to read the others against. */
void BM_StallIdle(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    measure(state, [] {});
}

void BM_StallRenumbering(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    Tformshuffle *dialog = fx.form->parts().shuffle->dialog();
    dialog->findChild<QRadioButton *>(QStringLiteral("radio3"))->setChecked(true);
    measure(state, [&] {
        QTimer::singleShot(0, dialog, [dialog] { dialog->startShuffle(); });
        fx.form->parts().shuffle->shuffle();
    });
}

void BM_StallHtmlExport(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    measure(state, [&] { fx.form->parts().exports->exportHtml(); });
}

void BM_StallHtmlPagesExport(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    measure(state, [&] { fx.form->parts().exports->exportHtmlPages(); });
}

void BM_StallTxtExport(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    measure(state, [&] { fx.form->parts().exports->exportText(); });
}

void BM_StallRtfExport(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    auto *options = fx.form->findChild<TformEsporta *>();
    measure(state, [&] {
        QTimer::singleShot(0, options, [options] { options->accept(); });
        fx.form->parts().exports->EsportazioneRTF(false);
    });
}

void BM_StallReplaceAll(benchmark::State &state)
{
    // "keeper" stands some 8,000 times in the generated book; each round replaces every one and
    // takes the replace back with one undo.
    EditorFixture fx(int(state.range(0)));
    ReplaceDialog *dialog = fx.form->parts().replace->dialog();
    dialog->findChild<QLineEdit *>(QStringLiteral("trovaedit"))->setText(QStringLiteral("keeper"));
    dialog->findChild<QLineEdit *>(QStringLiteral("sostituisciedit"))
        ->setText(QStringLiteral("lighthouse keeper"));
    int replaced = 0;
    measure(state, [&] {
        replaced = dialog->replaceAll();
        fx.form->parts().document->undo();
    });
    state.counters["replaced"] = replaced;
}

void checkBook(benchmark::State &state, bool spelling)
{
    EditorFixture fx(int(state.range(0)));
    CheckCommand *checks = fx.form->parts().checks;
    bool shown = false;
    QObject::connect(checks, &CheckCommand::spellingShown, [&shown] { shown = true; });
    checks->checkBook();
    checks->form()->findChild<QCheckBox *>(QStringLiteral("ortografiacheck"))->setChecked(spelling);
    checks->waitForWorker();
    QApplication::processEvents();
    measure(
        state,
        [&] {
            shown = false;
            checks->refreshCheckForm();
        },
        [&] { return !spelling || shown; });
}

void BM_StallCheck(benchmark::State &state)
{
    checkBook(state, false);
}

void BM_StallCheckWithSpelling(benchmark::State &state)
{
    checkBook(state, true);
}

void BM_StallAutosave(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    auto *edit = fx.form->findChild<ParagraphEdit *>(QStringLiteral("paragrafoedit"));
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText(QStringLiteral(" e poi vai al <3>"));
    Autosave *autosave = fx.form->parts().autosave;
    bool written = false;
    QObject::connect(autosave, &Autosave::copyWritten, [&written] { written = true; });
    measure(
        state,
        [&] {
            written = false;
            autosave->writeNow();
        },
        [&] { return written; });
}

/** An apply with the live map open: the map follows a moment later, reading the whole book. */
void BM_StallApplyWithMap(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    fx.form->findChild<QAction *>(QStringLiteral("Mappa1"))->setChecked(true);
    // The map's own layouts are measured by bench_map: the first one ends before the clock runs,
    // and the window below closes before the next one starts.
    MapDock *map = fx.form->parts().map;
    longestStall([] {}, [map] { return !map->isLayingOut(); });
    auto *edit = fx.form->findChild<ParagraphEdit *>(QStringLiteral("paragrafoedit"));
    int target = 1;
    QElapsedTimer since;
    measure(
        state,
        [&] {
            since.start();
            edit->moveCursor(QTextCursor::End);
            // One key press an event, as typed; then the apply.
            for (const QChar c : QStringLiteral(" Vai al <%1>.").arg(target))
                QTimer::singleShot(0, edit, [edit, c] { typeText(edit, QString(c)); });
            target = target % 900 + 7;
            QTimer::singleShot(0, edit, [&fx] { fx.form->parts().session->apply(); });
        },
        [&since] { return since.elapsed() > 400; }); // the map's refresh included
}

/** Nothing typed, the caret blinking in the middle of a paragraph of 2 MB on one line. */
void BM_StallCaretInLongLine(benchmark::State &state)
{
    EditorFixture fx(int(state.range(0)));
    auto *edit = fx.form->findChild<ParagraphEdit *>(QStringLiteral("paragrafoedit"));
    edit->setPlainText(longParagraph(true));
    QTextCursor middle(edit->document());
    middle.setPosition(edit->document()->characterCount() / 2);
    edit->setTextCursor(middle);
    fx.form->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    if (!edit->hasFocus() || QApplication::cursorFlashTime() <= 0) {
        state.SkipWithError("the caret does not blink");
        return;
    }
    QElapsedTimer since;
    measure(
        state, [&since] { since.start(); },
        [&since] { return since.elapsed() > 2 * QApplication::cursorFlashTime(); });
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(999)->Iterations(3)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_StallIdle)->Apply(sizes);
BENCHMARK(BM_StallRenumbering)->Apply(sizes);
BENCHMARK(BM_StallReplaceAll)->Apply(sizes);
BENCHMARK(BM_StallHtmlExport)->Apply(sizes);
BENCHMARK(BM_StallHtmlPagesExport)->Apply(sizes);
BENCHMARK(BM_StallTxtExport)->Apply(sizes);
BENCHMARK(BM_StallRtfExport)->Apply(sizes);
BENCHMARK(BM_StallCheck)->Apply(sizes);
BENCHMARK(BM_StallCheckWithSpelling)->Apply(sizes);
BENCHMARK(BM_StallAutosave)->Apply(sizes);
BENCHMARK(BM_StallApplyWithMap)->Apply(sizes);
BENCHMARK(BM_StallCaretInLongLine)->Apply(sizes);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
