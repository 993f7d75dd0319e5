// The editor's own costs on a large book, measured on the real main window (offscreen):
// opening a book up to its first paragraph, applying, following a link, going back, and
// applying a link to a paragraph that does not exist yet.

#include "editor/paragraphedit.h"
#include "editorfixture.h"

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

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
