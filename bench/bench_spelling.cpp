// The spell-check: a paragraph of 1,000 words underlined as it opens in the editor, one keystroke
// in it, and the whole-book spelling check of a 999-paragraph book, warm (the editor's long-lived
// checker) and cold (every word looked up in the dictionary for the first time). English, the
// generator's language; skipped without the dictionary.

#include "bookgenerator.h"
#include "core/check/bookcheck.h"
#include "core/spelling/spellchecker.h"
#include "editorfixture.h"
#include "ui/spelling/spellhighlighter.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

const char *const kWords[] = {"the",     "lantern", "storm",  "keeper", "door",     "stairs",
                              "cold",    "you",     "hear",   "waves",  "beyond",   "rock",
                              "slowly",  "light",   "shadow", "rope",   "and",      "tide",
                              "whisper", "ancient", "bridge", "sword",  "treasure", "corridor"};
const char *const kTypos[] = {"recieve", "teh", "lanturn", "shaddow", "stiars", "corridoor"};

/** `count` words in sentences, a link now and then, about one word in thirty misspelt. */
QString paragraph(int count)
{
    std::mt19937 rng(1000u + unsigned(count));
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> typo(0, int(std::size(kTypos)) - 1);
    std::uniform_int_distribution<int> chance(0, 29);
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QLatin1String(chance(rng) == 0 ? kTypos[typo(rng)] : kWords[word(rng)]);
        if (i % 40 == 39)
            text += QStringLiteral(", go to <%1>. ").arg(i);
        else
            text += QLatin1Char(i % 12 == 11 ? '.' : ' ');
        if (i % 12 == 11)
            text += QLatin1Char(' ');
    }
    return text;
}

std::unique_ptr<SpellChecker> englishChecker(benchmark::State &state)
{
    auto checker = std::make_unique<SpellChecker>();
    if (!checker->setLanguage(SpellLanguage::English)) {
        state.SkipWithError(qPrintable(checker->missingDictionaryMessage()));
        return nullptr;
    }
    return checker;
}

struct Editor
{
    QTextEdit edit;
    Editor()
    {
        edit.resize(800, 600);
        edit.show();
        QApplication::processEvents();
    }
};

/** The paragraph shown in the editor, underlined; `spelling` false gives the cost without. */
void openParagraph(benchmark::State &state, bool spelling)
{
    auto checker = englishChecker(state);
    if (!checker)
        return;
    Editor editor;
    if (spelling)
        new SpellHighlighter(editor.edit.document(), checker.get());
    const QString text = paragraph(int(state.range(0)));
    for (auto _ : state) {
        editor.edit.setPlainText(text);
        QApplication::processEvents(); // on the screen
    }
    state.counters["underlined"] = double(checker->misspelledWords(text, LinkSymbols()).size());
}

void BM_OpenParagraph(benchmark::State &state)
{
    openParagraph(state, true);
}

void BM_OpenParagraphNoSpelling(benchmark::State &state)
{
    openParagraph(state, false);
}

/** One character typed in the middle of the paragraph, or taken back, and shown. */
void keystroke(benchmark::State &state, bool spelling)
{
    auto checker = englishChecker(state);
    if (!checker)
        return;
    Editor editor;
    if (spelling)
        new SpellHighlighter(editor.edit.document(), checker.get());
    editor.edit.setPlainText(paragraph(int(state.range(0))));
    QApplication::processEvents();
    QTextCursor cursor(editor.edit.document());
    cursor.setPosition(editor.edit.document()->characterCount() / 2);
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            cursor.deletePreviousChar();
        else
            cursor.insertText(QStringLiteral("x"));
        typed = !typed;
        QApplication::processEvents();
    }
}

void BM_Keystroke(benchmark::State &state)
{
    keystroke(state, true);
}

void BM_KeystrokeNoSpelling(benchmark::State &state)
{
    keystroke(state, false);
}

void checkBook(benchmark::State &state, bool cold)
{
    auto checker = englishChecker(state);
    if (!checker)
        return;
    Book book;
    BookGenerator::generate(book, int(state.range(0)));
    // Some misspellings, so that there are findings to report.
    for (int i = 0; i < book.listaParagrafi.count(); i += 7)
        book.listaParagrafi.at(i)->testo += QStringLiteral(" teh shaddow");
    CheckBook(book.listaParagrafi, LinkSymbols(), checker.get());
    std::size_t findings = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            checker = englishChecker(state);
            state.ResumeTiming();
        }
        const CheckResult result = CheckBook(book.listaParagrafi, LinkSymbols(), checker.get());
        findings = std::size_t(result.count(CheckSeverity::Info));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["findings"] = double(findings);
}

void BM_CheckBookSpelling(benchmark::State &state)
{
    checkBook(state, false);
}

void BM_CheckBookSpellingCold(benchmark::State &state)
{
    checkBook(state, true);
}

} // namespace

BENCHMARK(BM_OpenParagraph)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenParagraphNoSpelling)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeNoSpelling)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckBookSpelling)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckBookSpellingCold)->Arg(999)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runEditorBenchmarks(argc, argv);
}
