// The search bar of the main window: filtering the grid by a word, stepping through its
// occurrences from one matching paragraph to the next, and removing the filter.

#include "mainformfixture.h"
#include "ui/trace/graphcommands.h"

#include "core/settings/inifile.h"

#include "ui/editor/numberfield.h"
#include "ui/editor/paragraphedit.h"
#include "ui/grid/bookgridmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

namespace {

/** One thing the author does, and what the window shows afterwards. */
struct Step
{
    // Press clicks the search button, Enter types the word into the box and presses Return,
    // RemoveFilter clicks the button that removes the filter, Deselect clears the grid's
    // selection, and CaretToEnd moves the editor's caret to the end, which drops its selection.
    enum Action { Press, Enter, RemoveFilter, Deselect, CaretToEnd } action;
    QString word;
    // The grid's numbers in row order after the step, compared as a whole list, so both order and
    // extra rows count.
    QList<int> grid;    // the numbers of the grid rows
    // The selected row is only checked after steps other than Deselect and CaretToEnd, since those
    // two change the selection themselves.
    int shown;          // the paragraph in the editor, its row selected
    // steps() always looks for "spada" here, whatever `word` holds. Index 1 in paragraph 3 is
    // "Spada", so the selection is compared with letter case ignored.
    int occurrence;     // which occurrence of the word (any case) is selected; -1: none
    // steps() clears the dialogs before every step, so true means exactly this one text with the
    // Information icon, and false means no dialog at all.
    bool message;       // "Nessun paragrafo trovato!" shown by this step
    bool removeEnabled; // the button that removes the filter
};

// Paragraph 3 holds three occurrences of "spada" (indexes 0, 1, 2 in steps), paragraph 7 holds
// one, and the other paragraphs hold none. Paragraph 9 has "elmo" only in lower case, so searching
// "Elmo" with case counted finds nothing.
const QStringList kBook{"1|nessuna arma qui", "3|spada corta, Spada lunga, spada rotta",
                        "5|uno scudo", "7|una spada sola", "9|un elmo"};
const QList<int> kAll{1, 3, 5, 7, 9};
const QList<int> kSpada{3, 7};

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry a whole script of steps as one data value.
Q_DECLARE_METATYPE(QList<Step>)

class TstSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void steps_data();
    void steps();
    void letterCaseCountsInTheFilter();
    void traceGetsEachVisitedParagraphOnce();
    void removingTheFilterKeepsTheParagraphBeingEdited();
    void deletingRowsForgetsTheWord();
    void optionsFilterAndStepping_data();
    void optionsFilterAndStepping();
    void optionsAreRemembered();
    void anotherBookEmptiesTheSearchBox();

private:
    static ParagraphEdit *editor(TmainForm *f)
    {
        return control<ParagraphEdit>(f, "paragrafoedit");
    }
    static QLineEdit *box(TmainForm *f) { return control<QLineEdit>(f, "cercaEdit"); }
    // Reads the model's paragraph number for each row, top to bottom, so the result also shows the
    // order the filter keeps.
    static QList<int> gridNumbers(TmainForm *f)
    {
        QList<int> out;
        for (int r = 0; r < f->parts().grid->model()->rowCount(); ++r)
            out << f->parts().grid->model()->numeroAt(r);
        return out;
    }
    // Gives -1 both when no row is selected and when more than one is, so a check against a
    // paragraph number fails in either case.
    static int selectedNumber(TmainForm *f)
    {
        const QModelIndexList rows =
            control<QTableView>(f, "bookGrid")->selectionModel()->selectedRows();
        return rows.size() == 1 ? f->parts().grid->model()->numeroAt(rows.first().row()) : -1;
    }
    /** Start of the n-th occurrence of `word` in the editor, letter case ignored. */
    static int occurrenceAt(TmainForm *f, const QString &word, int n)
    {
        const QString text = editor(f)->toPlainText();
        int at = -1;
        // Each pass searches from one past the previous hit. In "spada corta, Spada lunga, spada
        // rotta", n = 0 gives 0, n = 1 gives 13 and n = 2 gives 26.
        for (int i = 0; i <= n; ++i) {
            at = int(text.indexOf(word, at + 1, Qt::CaseInsensitive));
            // A missing occurrence stops the whole test program instead of failing a single check.
            if (at < 0)
                qFatal("occurrence missing");
        }
        return at;
    }
    // Sets the box's text and clicks the search button. This is the same path as the Press action.
    static void search(TmainForm *f, const QString &word)
    {
        box(f)->setText(word);
        control<QToolButton>(f, "cercabtn")->click();
    }

    /** A UTF-8 book (layout 4) of "number|title|text" entries. */
    static QString writeTitledBook(const QString &name, const QStringList &paragraphs)
    {
        QStringList lines{"HEADER4", "HEADER3", "RFX:test", "Libro",
                          "1",       "Autore",  "S:<:>:",   "END_HEADER"};
        // Each entry becomes its number, its title, its flags, its text between BEGIN and END, and
        // an empty stream. section('|', 2) keeps everything after the second '|', so the text
        // itself may contain '|'.
        for (const QString &p : paragraphs)
            lines << p.section('|', 0, 0) << p.section('|', 1, 1) << QString() << "FLAGS:000"
                  << QString() << "BEGIN" << p.section('|', 2) << "END"
                  << "BEGIN_STREAM" << QString() << "END_STREAM";
        const QString path = TestEnv::current().root() + '/' + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // Lines are joined with CR LF, with one more after the last, and written as UTF-8, so the
        // Polish letters and ß reach the book unchanged.
        f.write(lines.join("\r\n").toUtf8() + "\r\n");
        return path;
    }
    /** Where the search stands: "N:title:TEXT" or "N:text:TEXT", the selected text. */
    static QString stop(TmainForm *f)
    {
        auto *title = control<QComboBox>(f, "titoloedit")->lineEdit();
        const QString number = QString::number(control<NumberField>(f, "numeroedit")->value());
        // A selection in the title box wins over the editor's. This is how a stop inside a title
        // is told apart from one in the text, as in "2:title:Drago" against "4:text:DRAGO".
        if (title->hasSelectedText())
            return number + ":title:" + title->selectedText();
        return number + ":text:" + editor(f)->textCursor().selectedText();
    }

    // Made anew in init for every test and data row. The tests read its texts(), shown and
    // openPaths.
    FakeUserDialogs *m_dialogs = nullptr;
};

// QtTest calls this before each test function and before each data row, so no dialog record or
// option carries over from one run to the next.
void TstSearch::init()
{
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstSearch::steps_data()
{
    using S = Step;
    QTest::addColumn<QList<Step>>("script");
    const QString spada = QStringLiteral("spada");
    // Three presses visit the three occurrences in 3 and the fourth moves to 7. Once 7's only
    // occurrence is reached, further presses stay on it.
    QTest::newRow("steps through 3, then 7, then stops")
        << QList<Step>{{S::Press, spada, kSpada, 3, 0, false, true},
                       {S::Press, spada, kSpada, 3, 1, false, true}, // "Spada": case ignored
                       {S::Press, spada, kSpada, 3, 2, false, true},
                       {S::Press, spada, kSpada, 7, 0, false, true},
                       {S::Press, spada, kSpada, 7, 0, false, true},
                       {S::Press, spada, kSpada, 7, 0, false, true}};
    QTest::newRow("enter in the box searches too") << QList<Step>{
        {S::Enter, spada, kSpada, 3, 0, false, true}, {S::Enter, spada, kSpada, 3, 1, false, true}};
    // Paragraph 9 holds "elmo" in lower case and case counts by default, so nothing is found. Grid
    // and paragraph stay as loaded, and there is no filter to remove.
    QTest::newRow("a word found nowhere leaves grid and paragraph")
        << QList<Step>{{S::Press, "Elmo", kAll, 1, -1, true, false},
                       {S::Press, "spada", kSpada, 3, 0, false, true}};
    // After the filter is removed, paragraph 3 keeps occurrence 1 selected, yet the next search
    // filters again and starts from occurrence 0.
    QTest::newRow("removing the filter makes the same word start anew")
        << QList<Step>{{S::Press, spada, kSpada, 3, 0, false, true},
                       {S::Press, spada, kSpada, 3, 1, false, true},
                       {S::RemoveFilter, {}, kAll, 3, 1, false, false},
                       {S::Press, spada, kSpada, 3, 0, false, true},
                       {S::Press, spada, kSpada, 3, 1, false, true}};
    // The failed search leaves both the earlier filter and the selected occurrence in place, so
    // the remove button stays enabled.
    QTest::newRow("a failed search keeps an earlier filter removable")
        << QList<Step>{{S::Press, spada, kSpada, 3, 0, false, true},
                       {S::Press, "corazza", kSpada, 3, 0, true, true},
                       {S::RemoveFilter, {}, kAll, 3, 0, false, false}};
    // With neither a selected row nor a selected word in the editor, the next press starts again
    // from the filtered grid's first row, 3, at occurrence 0.
    QTest::newRow("without a selected row the next row is the first")
        << QList<Step>{{S::Press, spada, kSpada, 3, 0, false, true},
                       {S::Press, spada, kSpada, 3, 1, false, true},
                       {S::Deselect, {}, kSpada, 3, 1, false, true},
                       {S::CaretToEnd, {}, kSpada, 3, -1, false, true},
                       {S::Press, spada, kSpada, 3, 0, false, true}};
    // An empty word, whether pressed or entered, changes nothing and shows no message.
    QTest::newRow("an empty search does nothing") << QList<Step>{
        {S::Press, {}, kAll, 1, -1, false, false}, {S::Enter, {}, kAll, 1, -1, false, false}};
}

void TstSearch::steps()
{
    QFETCH(QList<Step>, script);
    auto form = start({writeSimpleBook("search.rfx", kBook)});
    // Makes sure the book loads whole and in order before any step runs.
    QCOMPARE(gridNumbers(form.get()), kAll);
    int n = 0;
    for (const Step &s : script) {
        const QByteArray where = "step " + QByteArray::number(++n);
        // Clearing here makes each step's message check see only that step's dialogs.
        m_dialogs->clear();
        switch (s.action) {
        case Step::Press:
            search(form.get(), s.word);
            break;
        case Step::Enter:
            box(form.get())->setText(s.word);
            QTest::keyClick(box(form.get()), Qt::Key_Return);
            break;
        case Step::RemoveFilter:
            control<QToolButton>(form.get(), "toglicercabtn")->click();
            break;
        case Step::Deselect:
            control<QTableView>(form.get(), "bookGrid")->clearSelection();
            break;
        case Step::CaretToEnd:
            editor(form.get())->moveCursor(QTextCursor::End);
            break;
        }
        QVERIFY2(gridNumbers(form.get()) == s.grid, where);
        QVERIFY2(control<NumberField>(form.get(), "numeroedit")->value() == s.shown, where);
        if (s.action != Step::Deselect && s.action != Step::CaretToEnd)
            QVERIFY2(selectedNumber(form.get()) == s.shown, where);
        const QTextCursor c = editor(form.get())->textCursor();
        if (s.occurrence < 0) {
            QVERIFY2(!c.hasSelection(), where);
        } else {
            // Every row whose occurrence is 0 or more searches "spada", so this fixed word matches
            // the step's `word`.
            const QString word = QStringLiteral("spada");
            QVERIFY2(c.selectionStart() == occurrenceAt(form.get(), word, s.occurrence), where);
            QVERIFY2(c.selectedText().compare(word, Qt::CaseInsensitive) == 0, where);
        }
        const QStringList expected =
            s.message ? QStringList{QStringLiteral("Nessun paragrafo trovato!")} : QStringList();
        QVERIFY2(m_dialogs->texts() == expected, where);
        if (s.message)
            QVERIFY(m_dialogs->shown.first().icon == UserDialogs::Icon::Information);
        QVERIFY2(control<QToolButton>(form.get(), "toglicercabtn")->isEnabled() == s.removeEnabled,
                 where);
    }
    // No searching, stepping or removing of the filter may mark the book as changed.
    QVERIFY(!form->parts().document->isModified());
}

void TstSearch::letterCaseCountsInTheFilter()
{
    auto form = start({writeSimpleBook("case.rfx", {"1|nessuna arma", "7|una spada sola"})});
    // With the default options case counts, and paragraph 7 has only lower-case "spada". The
    // search fails and leaves the grid whole on paragraph 1.
    search(form.get(), "Spada");
    QCOMPARE(m_dialogs->texts(), QStringList{"Nessun paragrafo trovato!"});
    QCOMPARE(gridNumbers(form.get()), (QList<int>{1, 7}));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
    QVERIFY(!control<QToolButton>(form.get(), "toglicercabtn")->isEnabled());
    search(form.get(), "spada");
    QCOMPARE(gridNumbers(form.get()), QList<int>{7});
    QCOMPARE(editor(form.get())->textCursor().selectedText(), QStringLiteral("spada"));
}

void TstSearch::traceGetsEachVisitedParagraphOnce()
{
    auto form = start({writeSimpleBook("trace.rfx", kBook)});
    // With tracing on, a paragraph is added to the entries when the search first reaches it.
    // Moving between occurrences in the same paragraph, staying on the last one, or removing the
    // filter adds nothing.
    form->parts().graphs->setTracing(true);
    const auto items = [&] { return form->parts().graphs->entries(); };
    search(form.get(), "spada");
    QCOMPARE(items(), QStringList{"3"});
    search(form.get(), "spada");
    search(form.get(), "spada");
    QCOMPARE(items(), QStringList{"3"});
    search(form.get(), "spada");
    QCOMPARE(items(), (QStringList{"3", "7"}));
    search(form.get(), "spada"); // the last one: nothing more
    control<QToolButton>(form.get(), "toglicercabtn")->click();
    QCOMPARE(items(), (QStringList{"3", "7"}));
}

void TstSearch::removingTheFilterKeepsTheParagraphBeingEdited()
{
    auto form = start({writeSimpleBook("keep.rfx", kBook)});
    search(form.get(), "spada");
    // Presses two to four step through paragraph 3's remaining occurrences and then reach 7, the
    // way the first script in steps_data does.
    search(form.get(), "spada");
    search(form.get(), "spada");
    search(form.get(), "spada");
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 7);
    editor(form.get())->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(form.get()), " e uno scudo"); // typed, not applied
    control<QToolButton>(form.get(), "toglicercabtn")->click();
    QCOMPARE(gridNumbers(form.get()), kAll);
    // The row of the paragraph on screen stays selected in the whole grid.
    QCOMPARE(selectedNumber(form.get()), 7);
    QCOMPARE(editor(form.get())->toPlainText(), QStringLiteral("una spada sola e uno scudo"));
    // The typed words stay in the editor only. The book still holds the text it had before.
    QCOMPARE(MainFormFixture::book(*form).listaParagrafi.byKey("7")->testo,
             QStringLiteral("una spada sola"));
}

void TstSearch::deletingRowsForgetsTheWord()
{
    auto form = start({writeSimpleBook("delete.rfx", kBook)});
    search(form.get(), "spada");
    QCOMPARE(gridNumbers(form.get()), kSpada);
    auto *grid = control<QTableView>(form.get(), "bookGrid");
    // Row 1 of the filtered grid {3, 7} is paragraph 7.
    grid->selectionModel()->select(form->parts().grid->model()->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->parts().grid->deleteSelected(); // 7, which no paragraph links to
    QVERIFY(MainFormFixture::book(*form).listaParagrafi.find(7) < 0);
    // Deleting a row also clears the filter: the grid shows every remaining paragraph.
    QCOMPARE(gridNumbers(form.get()), (QList<int>{1, 3, 5, 9}));
    search(form.get(), "spada"); // filters anew instead of stepping on
    QCOMPARE(gridNumbers(form.get()), QList<int>{3});
    // The first "spada" of paragraph 3 starts its text, at position 0.
    QCOMPARE(editor(form.get())->textCursor().selectionStart(), 0);
}

void TstSearch::optionsFilterAndStepping_data()
{
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("titles");
    QTest::addColumn<QString>("word");
    // Each expected stop is "number:title|text:selected text", as built by stop().
    QTest::addColumn<QList<int>>("grid"); // empty: nothing found, the whole book stays
    QTest::addColumn<QStringList>("stops");
    // Every press after the last stop stays there.
    QTest::newRow("defaults: case counts, titles do not")
        << false << false << "drago" << QList<int>{1, 4}
        << QStringList{"1:text:drago", "4:text:DRAGO", "4:text:drago"};
    // With titles off, title 2 "Drago rosso" is not searched, so only texts 1 and 4 match.
    // Stepping inside 4 finds "DRAGO" and then "drago".
    QTest::newRow("ignoring case") << true << false << "Drago" << QList<int>{1, 4}
                                   << QStringList{"1:text:drago", "4:text:DRAGO", "4:text:drago"};
    // Only title 2 matches "Drago" with case counted. Its text "nessuno qui" has no match, so the
    // title is the one stop.
    QTest::newRow("titles, case counts")
        << false << true << "Drago" << QList<int>{2} << QStringList{"2:title:Drago"};
    QTest::newRow("titles and case ignored")
        << true << true << "drago" << QList<int>{1, 2, 4}
        << QStringList{"1:text:drago", "2:title:Drago", "4:text:DRAGO", "4:text:drago"};
    // In paragraph 3 the title "Strada" is visited before "Straße" in the text, and each selection
    // keeps the text's own letters.
    QTest::newRow("title first, then the text")
        << true << true << "stra" << QList<int>{3} << QStringList{"3:title:Stra", "3:text:Stra"};
    QTest::newRow("Polish letters")
        << true << false << "gęślą" << QList<int>{3} << QStringList{"3:text:GĘŚLĄ"};
    // With case ignored, "STRASSE" matches "Straße", and the whole six-letter word is selected for
    // the seven letters searched.
    QTest::newRow("full case folding: SS finds ß")
        << true << false << "STRASSE" << QList<int>{3} << QStringList{"3:text:Straße"};
    // "Straße" with case ignored reads as "strasse", which begins with "stras". That match would
    // end halfway through what ß stands for, so it does not count and nothing is found.
    QTest::newRow("half of ß is no match")
        << true << false << "stras" << QList<int>{} << QStringList{};
    // With case counted, lower-case "gęślą" misses "GĘŚLĄ".
    QTest::newRow("case counts by default")
        << false << false << "gęślą" << QList<int>{} << QStringList{};
}

void TstSearch::optionsFilterAndStepping()
{
    QFETCH(bool, ignoreCase);
    QFETCH(bool, titles);
    QFETCH(QString, word);
    QFETCH(QList<int>, grid);
    QFETCH(QStringList, stops);
    auto form = start({writeTitledBook(
        "titles.rfx", {"1|La grotta|il drago dorme", "2|Drago rosso|nessuno qui",
                       "3|Strada|GĘŚLĄ e Straße", "4|Fine|un DRAGO vola, drago"})});
    control<QCheckBox>(form.get(), "maiuscolecheck")->setChecked(ignoreCase);
    control<QCheckBox>(form.get(), "titolicheck")->setChecked(titles);

    QStringList seen;
    // Makes one press more than there are stops, to check that the search stays on the last stop.
    for (int press = 0; press <= stops.size(); ++press) {
        search(form.get(), word);
        // A dialog appears exactly when nothing is found. On success no press may leave one, since
        // the dialogs are not cleared between presses.
        QCOMPARE(m_dialogs->texts().isEmpty(), !grid.isEmpty());
        if (grid.isEmpty())
            break;
        QCOMPARE(gridNumbers(form.get()), grid);
        seen << stop(form.get());
        // The selected grid row must be the paragraph named by the stop.
        QCOMPARE(selectedNumber(form.get()), seen.last().section(':', 0, 0).toInt());
    }
    if (!grid.isEmpty())
        stops << stops.last();
    QCOMPARE(seen, stops);
}

void TstSearch::optionsAreRemembered()
{
    // The stored settings ignore case and say nothing about titles, so the titles option starts
    // unchecked.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nSEARCH_IGNORE_CASE=1\r\n");
    auto form = start();
    auto *ignoreCase = control<QCheckBox>(form.get(), "maiuscolecheck");
    auto *titles = control<QCheckBox>(form.get(), "titolicheck");
    QVERIFY(ignoreCase->isChecked());
    QVERIFY(!titles->isChecked());
    ignoreCase->setChecked(false);
    titles->setChecked(true);
    // The options are read from config.ini only after the window has closed.
    QVERIFY(form->close());
    IniFile ini;
    QVERIFY(ini.load(TestEnv::current().home() + "/config.ini"));
    QCOMPARE(ini.readString("General", "SEARCH_IGNORE_CASE"), "0");
    QCOMPARE(ini.readString("General", "SEARCH_TITLES"), "1");
}

void TstSearch::anotherBookEmptiesTheSearchBox()
{
    auto form = start({writeSimpleBook("search.rfx", kBook)});
    search(form.get(), "spada");
    QCOMPARE(gridNumbers(form.get()), kSpada);
    // The load action below takes its file from these paths instead of asking.
    m_dialogs->openPaths = {writeSimpleBook("other.rfx", {"2|una spada", "4|due spade"})};
    action(form.get(), "Carica1")->trigger();
    // Loading another book empties the box and shows the new book unfiltered.
    QCOMPARE(box(form.get())->text(), QString());
    QCOMPARE(gridNumbers(form.get()), (QList<int>{2, 4}));
    // The same word searches the new book anew.
    search(form.get(), "spada");
    // Paragraph 4's "spade" does not contain "spada".
    QCOMPARE(gridNumbers(form.get()), QList<int>{2});
}

RAMIFEX_WIDGET_TEST_MAIN(TstSearch)
#include "tst_search.moc"
