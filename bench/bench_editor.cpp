// The editor's own costs on a large book, measured on the real main window (offscreen):
// opening a book up to its first paragraph, applying, following a link, going back, and
// applying a link to a paragraph that does not exist yet. The commands an author gives while
// writing are also timed on a 999-paragraph book up to the window painted again, the apply
// with a sentence just typed, and with the live map open beside the editor.

#include "document/bookdocument.h"
#include "editor/paragraphedit.h"
#include "editorfixture.h"
#include "map/mapdock.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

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
        fx.form->ResettaLibro();
        fx.form->apriLibro(fx.book);
        QApplication::processEvents(); // the first paragraph is on the screen
    }
    state.counters["paragraphs"] = double(state.range(0));
}

void BM_ApplyParagraph(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    fx.form->editor()->vaiOCrea(QString::number(state.range(0) / 2));
    for (auto _ : state)
        fx.form->editor()->AddBtnClick();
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
        fx.form->editor()->backClick();
}

void BM_ApplyCreatingMissingTarget(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    auto *editor = fx.form->findChild<ParagraphEdit *>(QStringLiteral("paragrafoedit"));
    // Set up behind the document's back, as the setup is not what is measured.
    ListaParagrafi &lista = const_cast<Book &>(fx.form->document()->book()).listaParagrafi;
    qint32 next = 2;
    for (auto _ : state) {
        state.PauseTiming();
        // The editor creates targets within 1 to 999 only: free one, back on paragraph 1.
        const qint32 target = next;
        next = next >= 999 ? 2 : next + 1;
        const int pos = lista.find(target);
        if (pos >= 0) {
            lista.deleteAt(pos);
            fx.form->grid()->FillGrid(nullptr, -1);
        }
        editor->setPlainText(QStringLiteral("Vai al <%1>.").arg(target));
        state.ResumeTiming();
        fx.form->editor()->AddBtnClick();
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
        form->editor()->vaiOCrea(key);
        original = *form->document()->book().listaParagrafi.byKey(key);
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
        form->document()->changeParagraph(key, [this](TParagrafo &p) {
            p = original;
            return true;
        });
        form->editor()->vaiOCrea(key);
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
        fx.form->editor()->AddBtnClick();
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
        fx.form->editor()->backClick();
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

BENCHMARK(BM_OpenBookToFirstParagraph)->Apply(sizes);
BENCHMARK(BM_ApplyParagraph)->Apply(sizes);
BENCHMARK(BM_FollowLink)->Apply(sizes);
BENCHMARK(BM_GoBack)->Apply(sizes);
BENCHMARK(BM_ApplyCreatingMissingTarget)->Apply(sizes);
BENCHMARK(BM_ApplyTypedText)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyTypedTextMapShown)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowLinkPainted)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoBackPainted)->Arg(999)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
