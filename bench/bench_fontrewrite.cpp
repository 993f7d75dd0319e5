// The preferences' rewrite of the default font over every paragraph of a large book, with its
// progress bar, on the real main window (offscreen).

#include "common/userdialogs.h"
#include "editorfixture.h"

#include <QColor>

#include <benchmark/benchmark.h>

namespace {

/** The rewrite ends with an information box: answered at once, as in the tests. */
class SilentDialogs : public UserDialogs
{
public:
    void message(Icon, const QString &) override {}
    bool confirm(Icon, const QString &) override { return true; }
    QString openFile(const QString &, const QString &) override { return QString(); }
    QString saveFile(const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    int firstRunLanguage() override { return 0; }
    QColor chooseColor(const QColor &) override { return QColor(); }
};

void BM_RewriteFontOfEveryParagraph(benchmark::State &state)
{
    SilentDialogs dialogs;
    UserDialogs::setInstance(&dialogs);
    EditorFixture fx(int(state.range(0)));
    bool courier = false;
    for (auto _ : state) {
        // Each pass changes every paragraph: the fonts alternate.
        courier = !courier;
        fx.form->RiscriviFont(courier ? QStringLiteral("Courier New") : QStringLiteral("Arial"),
                              courier ? 12 : 10);
    }
    state.counters["paragraphs"] = double(state.range(0));
    UserDialogs::setInstance(nullptr);
}

} // namespace

BENCHMARK(BM_RewriteFontOfEveryParagraph)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
