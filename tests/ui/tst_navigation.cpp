// Moving along links in the main window: the link buttons, F1 to F10, back (F12), the trace, and
// the history of moves (Alt+Left, Alt+Right).

#include "mainformfixture.h"

#include "ui/editor/paragraphedit.h"
#include "ui/trace/graphcommands.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

// Tests of moving between paragraphs. Each test function writes a small book to disk, starts the
// main window on it, drives it through `perform` and checks the number field, the editor text and,
// where tracing is on, the recorded trace after every step.
class TstNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void linkButtons_data();
    void linkButtons();
    void moves_data();
    void moves();
    void goingToMissingParagraph_data();
    void goingToMissingParagraph();
    void history_data();
    void history();
    void historyIsClearedWithTheBook();
    void linksOutsideTheFieldsRange();

private:
    /**
     * One author action: "link N" clicks the link button showing N, "num N" types N and Enter in
     * the number field, "back" clicks the back button, "F1".."F12" press that key where the focus
     * is, "del N" selects N in the grid and deletes it with the delete button, "alt-left" and
     * "alt-right" press Alt+Left and Alt+Right where the focus is, "row N" clicks the grid row of
     * N.
     */
    static void perform(TmainForm *form, const QString &step);
    // Returns what the trace graph recorded. It holds entries only in tests that first call
    // `setTracing(true)`.
    static QStringList traced(TmainForm *form);

    // Replaced before every test function by `init`. Tests read `texts()` to check which messages
    // were shown, and set `answers` or `openPaths` to answer the prompts a step raises.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstNavigation::init()
{
    // Qt Test calls `init` before each test function, so the previous test's fake dialogs are
    // dropped here. On the first run the pointer is null and the delete does nothing.
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstNavigation::perform(TmainForm *form, const QString &step)
{
    // Splits the step at the first space, so "link 12" gives verb "link" and argument "12".
    // `section(' ', 1)` keeps every field after the first, and a bare "back" gives an empty
    // argument.
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString arg = step.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("link")) {
        // Scans `AdvGlowButton1` to `AdvGlowButton21` and clicks the first visible one whose
        // caption equals the argument. A target linked twice has a single button, so this finds it
        // once.
        for (int b = 1; b <= 21; ++b) {
            const QByteArray name = "AdvGlowButton" + QByteArray::number(b);
            auto *button = control<QPushButton>(form, name.constData());
            if (button->isVisible() && button->text() == arg) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        // `QFAIL` only returns from `perform`. Callers check `QTest::currentTestFailed()` after
        // each step to stop the test function as well.
        QFAIL(qPrintable("no link button " + arg));
    } else if (verb == QLatin1String("num")) {
        typeNumber(form, arg, true);
    } else if (verb == QLatin1String("back")) {
        QTest::mouseClick(control<QPushButton>(form, "backbtn"), Qt::LeftButton);
    } else if (verb == QLatin1String("del")) {
        auto *grid = control<QTableView>(form, "bookGrid");
        // Maps the paragraph number to its grid row. A negative row means the number is not
        // listed, and `QVERIFY` then ends the step as failed.
        const int row = form->parts().grid->model()->rowOfNumero(arg.toInt());
        QVERIFY(row >= 0);
        // Makes the paragraph the current index and selects its whole row, so the delete button
        // acts on that paragraph.
        grid->selectionModel()->setCurrentIndex(form->parts().grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        QTest::mouseClick(control<QToolButton>(form, "delbtn"), Qt::LeftButton);
    } else if (verb == QLatin1String("alt-left") || verb == QLatin1String("alt-right")) {
        // The key goes to whichever widget has focus, so the shortcut is tested from that widget.
        // The tests put the focus in the editor first.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, verb == QLatin1String("alt-left") ? Qt::Key_Left : Qt::Key_Right,
                        Qt::AltModifier);
    } else if (verb == QLatin1String("row")) {
        auto *grid = control<QTableView>(form, "bookGrid");
        const int row = form->parts().grid->model()->rowOfNumero(arg.toInt());
        QVERIFY(row >= 0);
        // `visualRect` is in viewport coordinates, so the click goes to the viewport at the centre
        // of the row's column 1 cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(form->parts().grid->model()->index(row, 1)).center());
    } else if (verb.startsWith(QLatin1Char('F'))) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Qt's F-key values are consecutive. "F3" gives `mid(1)` = "3" and `Key_F1 + 2` =
        // `Key_F3`, and "F12" gives `Key_F12`, the back key.
        QTest::keyClick(focus, Qt::Key(Qt::Key_F1 + verb.mid(1).toInt() - 1));
    } else {
        // A misspelt step fails the test instead of being silently skipped.
        QFAIL(qPrintable("unknown step " + step));
    }
}

QStringList TstNavigation::traced(TmainForm *form)
{
    return form->parts().graphs->entries();
}

void TstNavigation::linkButtons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed");
    // A caption in brackets is a button shown disabled.
    QTest::addColumn<QStringList>("captions");
    // Builds "<101> <102> … <121>", since n runs 1001..1021 and n - 900 runs 101..121. That is 21
    // distinct links, one for each button, all with captions shown enabled.
    QString many;
    QStringList all21;
    for (int n = 1001; n <= 1021; ++n) {
        many += QStringLiteral("<%1> ").arg(n - 900);
        all21 << QString::number(n - 900);
    }
    // Four-digit targets the book lacks: wide buttons, disabled since nothing can be made there.
    QString wide;
    QStringList wide21;
    for (int n = 1; n <= 21; ++n) {
        // For n = 1..20 the links are <1001>..<1020>, and they are expected as disabled captions
        // "(1001)".."(1020)". The 21st link is <1>, a paragraph the book has, so its caption "1"
        // is enabled.
        wide += QStringLiteral("<%1> ").arg(n == 21 ? 1 : 1000 + n);
        if (n < 21)
            wide21 << QStringLiteral("(%1)").arg(1000 + n);
    }
    wide21 << "1";
    // Each row pairs a paragraph text with the captions expected on the buttons in order, from the
    // first button on.
    const struct
    {
        const char *name;
        QString text;
        QStringList captions;
    } rows[] = {
        {"repeated target", "vai al <12>, al <7> o torna al <12>", {"12", "7"}},
        {"21 distinct targets", many, all21},
        {"21 wide targets", wide, wide21},
        {"first link to 0", "vai al <0> o al <5>", {"(0)", "5"}},
        {"no links", "fine", {}},
    };
    // The buttons follow both a paragraph loaded and a paragraph applied from typed text.
    for (const auto &row : rows) {
        // Every case is added twice, once with the paragraph opened from the file and once with
        // the text typed into the editor and applied.
        QTest::addRow("%s, loaded", row.name) << row.text << false << row.captions;
        QTest::addRow("%s, typed", row.name) << row.text << true << row.captions;
    }
}

void TstNavigation::linkButtons()
{
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QStringList, captions);
    // "<201> … <220>" gives paragraph 2 twenty buttons, which is why `AdvGlowButton20` must be
    // visible before the case under test is shown.
    QString all;
    for (int n = 201; n <= 220; ++n)
        all += QStringLiteral("<%1> ").arg(n);
    // Paragraph 2 fills every button first, so that the buttons left over must be cleared.
    auto form = start({writeSimpleBook("book.rfx", {"1|" + text, "2|" + all})});
    QVERIFY(showActive(form.get()));
    // The width is taken before any navigation and compared after the buttons are laid out.
    const int width = form->width();
    perform(form.get(), "num 2");
    QVERIFY(control<QPushButton>(form.get(), "AdvGlowButton20")->isVisible());
    // The window stands on paragraph 2, so the typed text replaces paragraph 2's text. The buttons
    // must then follow the applied text.
    if (typed) {
        auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
        // The editor never creates a paragraph 0: it says so in the status bar, not in a box.
        QVERIFY(m_dialogs->texts().isEmpty());
        // The status bar mentions "<0>" exactly when the text links to paragraph 0, as in the
        // "first link to 0" row.
        QCOMPARE(form->statusBar()->currentMessage().contains("<0>"), text.contains("<0>"));
    } else {
        perform(form.get(), "num 1");
    }

    QApplication::processEvents(); // the layout places the buttons
    // However many buttons there are, the window keeps its width and shows every one.
    QCOMPARE(form->width(), width);
    for (int b = 1; b <= 21; ++b) {
        const QByteArray name = "AdvGlowButton" + QByteArray::number(b);
        auto *button = control<QPushButton>(form.get(), name.constData());
        // A bracketed caption is expected disabled and is compared without its brackets. For
        // example "(0)" has size 3, and `mid(1, 1)` gives "0".
        if (b <= captions.size()) {
            QString caption = captions.at(b - 1);
            const bool enabled = !caption.startsWith('(');
            if (!enabled)
                caption = caption.mid(1, caption.size() - 2);
            QCOMPARE(button->text(), caption);
            QVERIFY2(button->isVisible() && button->isEnabled() == enabled, name.constData());
            // The button's rectangle in window coordinates must lie inside the window, so no
            // button is pushed out of view.
            const QRect placed(button->mapTo(form.get(), QPoint(0, 0)), button->size());
            QVERIFY2(form->rect().contains(placed), name.constData());
        } else {
            // Buttons past the expected count must be hidden, disabled and blank, so none is left
            // over from paragraph 2's twenty.
            QVERIFY2(!button->isVisible() && !button->isEnabled() && button->text().isEmpty(),
                     name.constData());
        }
    }
}

void TstNavigation::moves_data()
{
    QTest::addColumn<QStringList>("steps");
    // The expected value of the number field after each step, one entry per step.
    QTest::addColumn<QList<int>>("positions");
    // The trace expected after all steps, compared once at the end.
    QTest::addColumn<QStringList>("trace");
    // Following link 12 from 5 and going back returns to 5. A second back (F12) stays at 5, yet
    // the trace still gains a fourth entry "5".
    QTest::newRow("link, back, back again")
        << QStringList{"num 5", "link 12", "back", "F12"} << QList<int>{5, 12, 5, 5}
        << QStringList{"5", "12", "5", "5"};
    // Moves made only with the number field give back nothing to return to. Both back and F12
    // leave the window on 12, and the trace holds just "5" and "12".
    QTest::newRow("number field, then back at the start")
        << QStringList{"num 5", "num 12", "back", "F12"} << QList<int>{5, 12, 12, 12}
        << QStringList{"5", "12"};
    QTest::newRow("back returns where the last link was followed")
        << QStringList{"num 5", "link 12", "num 7", "back"} << QList<int>{5, 12, 7, 5}
        << QStringList{"5", "12", "7", "5"};
    QTest::newRow("trace of two links and back")
        << QStringList{"link 12", "link 7", "back"} << QList<int>{12, 7, 12}
        << QStringList{"12", "7", "12"};
    // Paragraph 12 links to 7 and then 5. F3 has no third link, so the window stays on 12 and
    // nothing is traced. F2 goes to 5, and F1 from 5 goes to its only link, 12.
    QTest::newRow("F3 without a third link, F2 to the second")
        << QStringList{"num 12", "F3", "F2", "F1"} << QList<int>{12, 12, 5, 12}
        << QStringList{"12", "5", "12"};
}

void TstNavigation::moves()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, trace);
    const QStringList texts{"1|vai al <12>", "5|vai al <12>", "7|torna al <12>",
                            "12|vai al <7> o al <5>"};
    auto form = start({writeSimpleBook("book.rfx", texts)});
    QVERIFY(showActive(form.get()));
    // Tracing is on, so `traced` reports the moves.
    form->parts().graphs->setTracing(true);
    auto *number = control<NumberField>(form.get(), "numeroedit");
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    edit->setFocus(); // the keys work with the focus in the editor as anywhere
    // The book opens on paragraph 1.
    QCOMPARE(number->value(), 1);

    for (int i = 0; i < steps.size(); ++i) {
        perform(form.get(), steps.at(i));
        // A failed check inside `perform` only left that helper, so the test function stops here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(number->value() == positions.at(i), qPrintable(steps.at(i)));
        QCOMPARE(edit->toPlainText(),
                 paragraph(MainFormFixture::book(*form), positions.at(i))->testo);
    }
    QCOMPARE(traced(form.get()), trace);
    // Every move applied the paragraph it left, which changed none of them.
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 5, 7, 12}));
    // Each paragraph's text must match what was written to the file.
    for (const QString &t : texts)
        QCOMPARE(paragraph(MainFormFixture::book(*form), t.section('|', 0, 0).toInt())->testo,
                 t.section('|', 1));
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstNavigation::history_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("positions");
    // The two booleans are the states of the back and forward actions after the last step.
    QTest::addColumn<bool>("canGoBack"); // afterwards
    QTest::addColumn<bool>("canGoForward");
    // History 1, 12, 7, 12. Alt+Left steps back to 7, 12 and 1, and a fourth Alt+Left stays on 1.
    // Alt+Right then returns to 12, 7 and 12, and a fourth stays on 12, leaving back enabled and
    // forward disabled.
    QTest::newRow("back walks the whole chain, forward returns")
        << QStringList{"link 12",  "link 7",    "link 12",   "alt-left",  "alt-left", "alt-left",
                       "alt-left", "alt-right", "alt-right", "alt-right", "alt-right"}
        << QList<int>{12, 7, 12, 7, 12, 1, 1, 12, 7, 12, 12} << true << false;
    // The history grows as 1, 12, 5, then 12 through F12, then 7 through the number field. Walking
    // back gives 12, 5, 12 and 1, and forward gives 12. Typing 5 then drops the rest of the
    // forward path, so Alt+Right stays on 5.
    QTest::newRow("F12 and the number field are moves; a new move drops the way forward")
        << QStringList{"link 12",  "link 5",   "F12",       "num 7", "alt-left", "alt-left",
                       "alt-left", "alt-left", "alt-right", "num 5", "alt-right"}
        << QList<int>{12, 5, 12, 7, 12, 5, 12, 1, 12, 5, 5} << true << false;
    QTest::newRow("grid clicks are moves")
        << QStringList{"row 5", "row 7", "alt-left", "alt-left", "alt-right"}
        << QList<int>{5, 7, 5, 1, 5} << true << true;
    // After paragraph 1 is deleted the window stands on 5. Going back reaches 7 and then 12, and
    // the next step stays on 12 because 1 is gone, which leaves back disabled.
    QTest::newRow("going back a paragraph no longer there skips it")
        << QStringList{"link 12", "link 7", "del 1", "alt-left", "alt-left", "alt-left"}
        << QList<int>{12, 7, 5, 7, 12, 12} << false << true;
}

void TstNavigation::history()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, positions);
    QFETCH(bool, canGoBack);
    QFETCH(bool, canGoForward);
    auto form = start({writeSimpleBook(
        "book.rfx", {"1|vai al <12>", "5|vai al <12>", "7|torna al <12>", "12|al <7> o al <5>"})});
    QVERIFY(showActive(form.get()));
    auto *number = control<NumberField>(form.get(), "numeroedit");
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    // A freshly opened book has no history to go back through.
    QVERIFY(!action(form.get(), "Indietro1")->isEnabled());
    for (int i = 0; i < steps.size(); ++i) {
        edit->setFocus(); // Alt+Left and Alt+Right are the window's, even in the editor
        // Sets the answer the fake dialogs give while the delete step runs.
        if (steps.at(i).startsWith("del"))
            m_dialogs->answers = {true};
        perform(form.get(), steps.at(i));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(number->value() == positions.at(i), qPrintable(steps.at(i)));
        QCOMPARE(edit->toPlainText(),
                 paragraph(MainFormFixture::book(*form), positions.at(i))->testo);
    }
    QCOMPARE(action(form.get(), "Indietro1")->isEnabled(), canGoBack);
    QCOMPARE(action(form.get(), "Avanti1")->isEnabled(), canGoForward);
}

void TstNavigation::historyIsClearedWithTheBook()
{
    // The second book is written now but opened only later, through the fake open dialog.
    const QString second = writeSimpleBook("second.rfx", {"3|vai al <4>", "4|fine"});
    auto form = start({writeSimpleBook("first.rfx", {"1|vai al <12>", "12|vai al <1>"})});
    QVERIFY(showActive(form.get()));
    auto *number = control<NumberField>(form.get(), "numeroedit");
    perform(form.get(), "link 12");
    QVERIFY(action(form.get(), "Indietro1")->isEnabled());

    // The fake open dialog returns the second book's path when `Carica1` asks for a file.
    m_dialogs->openPaths = {second};
    action(form.get(), "Carica1")->trigger();
    // The newly loaded book opens on its first paragraph, 3, with no back history kept from the
    // first book. Alt+Left therefore stays on 3.
    QCOMPARE(number->value(), 3);
    QVERIFY(!action(form.get(), "Indietro1")->isEnabled());
    perform(form.get(), "alt-left");
    QCOMPARE(number->value(), 3);

    perform(form.get(), "link 4");
    perform(form.get(), "alt-left");
    QVERIFY(action(form.get(), "Avanti1")->isEnabled());
    // Closing the book empties its paragraph list and disables both history actions, even with a
    // forward step pending.
    action(form.get(), "Chiudi1")->trigger();
    QVERIFY(MainFormFixture::book(*form).listaParagrafi.isEmpty());
    QVERIFY(!action(form.get(), "Indietro1")->isEnabled());
    QVERIFY(!action(form.get(), "Avanti1")->isEnabled());
}

void TstNavigation::goingToMissingParagraph_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("steps");
    // `target` is where the steps end and `left` is the paragraph the window stood on before them.
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("left");
    // `createdByApply` tells whether the target exists as a traced, empty paragraph, or is absent
    // from the book.
    QTest::addColumn<bool>("createdByApply");
    // Following a link applies first, which creates the target as an empty paragraph; going
    // back to a deleted paragraph finds none.
    QTest::newRow("link to a paragraph the file lacks")
        << QStringList{"1|vai al <9>", "2|due"} << QStringList{"link 9"} << 9 << 1 << true;
    QTest::newRow("back to a deleted paragraph")
        << QStringList{"1|vai al <2>", "2|fine"} << QStringList{"link 2", "del 1", "back"} << 1 << 2
        << false;
}

void TstNavigation::goingToMissingParagraph()
{
    QFETCH(QStringList, book);
    QFETCH(QStringList, steps);
    QFETCH(int, target);
    QFETCH(int, left);
    QFETCH(bool, createdByApply);
    auto form = start({writeSimpleBook("book.rfx", book)});
    QVERIFY(showActive(form.get()));
    form->parts().graphs->setTracing(true);
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    // Taken before the steps, so that it can be checked that the later add leaves this paragraph's
    // text unchanged.
    const QString leftText = paragraph(MainFormFixture::book(*form), left)->testo;
    for (const QString &step : steps) {
        perform(form.get(), step);
        if (QTest::currentTestFailed())
            return;
    }

    // At a paragraph with no text the editor and the title are empty and the first link button is
    // hidden.
    QVERIFY(edit->toPlainText().isEmpty());
    QVERIFY(control<QComboBox>(form.get(), "titoloedit")->currentText().isEmpty());
    QVERIFY(!control<QPushButton>(form.get(), "AdvGlowButton1")->isVisible());
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), target);
    // The target appears in the trace and in the book only when applying created it.
    QCOMPARE(traced(form.get()).contains(QString::number(target)), createdByApply);
    QCOMPARE(paragraph(MainFormFixture::book(*form), target) != nullptr, createdByApply);

    // Typing into the empty editor and clicking add gives the target the text "nuovo".
    edit->setFocus();
    QTest::keyClicks(edit, "nuovo");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)).last(), target);
    QCOMPARE(paragraph(MainFormFixture::book(*form), target)->testo, QStringLiteral("nuovo"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), left)->testo, leftText);
}

void TstNavigation::linksOutsideTheFieldsRange()
{
    // Paragraphs 0 and 1200 come from a file: their links open them as any link does.
    auto form =
        start({writeSimpleBook("book.rfx", {"1|vai al <0> o al <1200>", "0|zero", "1200|mille"})});
    QVERIFY(showActive(form.get()));
    auto *number = control<NumberField>(form.get(), "numeroedit");
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    const struct
    {
        const char *step;
        int at;
    } steps[] = {{"num 1", 1},        {"link 0", 0}, {"back", 1},
                 {"link 1200", 1200}, {"back", 1},   {"F1", 0}};
    edit->setFocus();
    for (const auto &step : steps) {
        perform(form.get(), QLatin1String(step.step));
        QVERIFY2(number->value() == step.at, step.step);
        QCOMPARE(edit->toPlainText(), paragraph(MainFormFixture::book(*form), step.at)->testo);
    }
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{0, 1, 1200}));
    QVERIFY(m_dialogs->texts().isEmpty());
}

RAMIFEX_WIDGET_TEST_MAIN(TstNavigation)
#include "tst_navigation.moc"
