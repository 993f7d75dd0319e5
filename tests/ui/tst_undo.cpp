// Undo and redo in the window: the grid's deletion, typing and applying, as an author does them.

#include "fakedialogs.h"
#include "mainformfixture.h"

#include "core/model/bookfile.h"
#include "ui/editor/paragraphedit.h"

#include <QBuffer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace MainFormFixture;

namespace {

// Writes the book into a memory buffer with the document's save options, so two states can be
// compared byte for byte as the saved file would hold them.
QByteArray bytesOf(TmainForm &form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ScriviLibro(book(form), buffer, form.parts().document->saveOptions());
    return buffer.data();
}

ParagraphEdit *editor(TmainForm *form)
{
    return control<ParagraphEdit>(form, "paragrafoedit");
}

// The Control modifier is the default, so press(w, Qt::Key_Z) sends Ctrl+Z.
void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QTest::keyClick(target, key, modifiers);
}

} // namespace

class TstUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void gridDeletionComesBackWhole();
    void typingThenBookStepsInOneSequence();
    void undoNamesTheStepInTheMenu();
    void headerTypedIsOneStep();

private:
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstUndo::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstUndo::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

void TstUndo::gridDeletionComesBackWhole()
{
    const QString path = writeSimpleBook(
        "delete.rfx", {"1|vai al <7>", "3|vai al <5> o al <7>", "5|fine del <3>", "7|sette"});
    auto form = start({path});
    QVERIFY(showActive(form.get()));
    // 3 and 5 link to each other: they go together, and come back together.
    paragraph(book(*form), 5)->fisso = true;
    paragraph(book(*form), 5)->finale = true;
    // Pending edits are applied first, so the snapshot matches what the book holds after the undo.
    form->parts().document->applyPendingEdits(); // as a save would write it
    const QByteArray before = bytesOf(*form);

    auto *grid = control<QTableView>(form.get(), "bookGrid");
    grid->selectionModel()->clearSelection();
    // Grid rows are found from the grid's own order of numbers, not from the book's order.
    const QList<qint32> rows = gridNumbers(*form);
    for (qint32 n : {3, 5})
        grid->selectionModel()->select(grid->model()->index(int(rows.indexOf(n)), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The fake confirmation answers yes once, for the deletion prompt.
    m_dialogs->answers = {true};
    action(form.get(), "Eliminaparagrafiselezionati1")->trigger();
    QCOMPARE(bookNumbers(book(*form)), (QList<qint32>{1, 7}));

    grid->setFocus();
    // One Ctrl+Z in the grid restores both paragraphs together.
    press(grid, Qt::Key_Z);
    QCOMPARE(bookNumbers(book(*form)), (QList<qint32>{1, 3, 5, 7}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 3, 5, 7}));
    QCOMPARE(bytesOf(*form), before);
    const TParagrafo *five = paragraph(book(*form), 5);
    QVERIFY(five->fisso && five->finale);
    QCOMPARE(five->testo, QStringLiteral("fine del <3>"));
    // Paragraph 3's links come back intact: first target 5, two links in all (<5> and <7>).
    QCOMPARE(paragraph(book(*form), 3)->link_a[0], 5);
    QCOMPARE(paragraph(book(*form), 3)->link_n, 2);
    // Undoing back to the loaded state clears the modified flag; the redo below sets it again.
    QVERIFY(!form->parts().document->isModified());

    press(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 7}));
    QVERIFY(form->parts().document->isModified());
}

void TstUndo::typingThenBookStepsInOneSequence()
{
    const QString path = writeSimpleBook("typing.rfx", {"1|uno", "2|due"});
    auto form = start({path});
    QVERIFY(showActive(form.get()));
    ParagraphEdit *edit = editor(form.get());
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    const auto text = [&] { return paragraph(book(*form), 1)->testo; };

    QTest::keyClicks(edit, " A");
    // Ctrl+W applies the editor's text to the book. The two applies here become two separate book
    // steps, " A" and then " B".
    press(edit, Qt::Key_W);
    QTest::keyClicks(edit, " B");
    press(edit, Qt::Key_W);
    QCOMPARE(text(), QStringLiteral("uno A B"));

    // Typing not yet applied goes first, in the editor; the book does not change.
    QTest::keyClicks(edit, " C");
    press(edit, Qt::Key_Z);
    QCOMPARE(edit->toPlainText(), QStringLiteral("uno A B"));
    QCOMPARE(text(), QStringLiteral("uno A B"));

    // Then the book's steps, newest first.
    press(edit, Qt::Key_Z);
    QCOMPARE(text(), QStringLiteral("uno A"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("uno A"));
    press(edit, Qt::Key_Z);
    QCOMPARE(text(), QStringLiteral("uno"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("uno"));
    // With every applied step undone, the document counts as unmodified again.
    QVERIFY(!form->parts().document->isModified());

    // Ctrl+Shift+Z and Ctrl+Y both redo, each one step.
    press(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(text(), QStringLiteral("uno A"));
    press(edit, Qt::Key_Y);
    QCOMPARE(text(), QStringLiteral("uno A B"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("uno A B"));

    // Typed and undone by the window's command before it was applied: a redo brings it back.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, " D");
    edit->document()->clearUndoRedoStacks(); // as after a paste the editor cannot take back
    // The editor's own undo history is empty, yet the window's Undo still takes back the unapplied
    // " D".
    action(form.get(), "Annulla1")->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("uno A B"));
    action(form.get(), "Ripeti1")->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("uno A B D"));
    // The redo also applies the text, since the book now holds " D".
    QCOMPARE(text(), QStringLiteral("uno A B D"));
}

void TstUndo::undoNamesTheStepInTheMenu()
{
    const QString path = writeSimpleBook("names.rfx", {"1|uno", "2|due", "4|quattro"});
    auto form = start({path});
    QAction *undo = action(form.get(), "Annulla1");
    QAction *redo = action(form.get(), "Ripeti1");
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    m_dialogs->answers = {true};
    // Deletes 2 and 4 directly, with the fake confirmation answering yes.
    form->parts().document->deleteParagraphs({"2", "4"});
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("&Annulla l'eliminazione dei paragrafi 2, 4"));
    undo->trigger();
    QCOMPARE(redo->text(), QStringLiteral("&Ripeti l'eliminazione dei paragrafi 2, 4"));
    // The deletion was the only step, so after undoing it nothing is left to undo.
    QVERIFY(!undo->isEnabled());
}

void TstUndo::headerTypedIsOneStep()
{
    const QString path = writeSimpleBook("header.rfx", {"1|uno"});
    auto form = start({path});
    QVERIFY(showActive(form.get()));
    auto *author = control<QLineEdit>(form.get(), "autorelibroedit");
    author->setFocus();
    // Selecting everything first makes the typing replace "Autore" with "Lei".
    author->selectAll();
    QTest::keyClicks(author, "Lei");
    // Undone from the grid: the typed header goes in as a step, and that step is taken back.
    auto *grid = control<QTableView>(form.get(), "bookGrid");
    grid->setFocus();
    press(grid, Qt::Key_Z);
    QCOMPARE(book(*form).libro_autore, QStringLiteral("Autore"));
    QCOMPARE(author->text(), QStringLiteral("Autore"));
    // Undoing the typed header returns the document to unmodified.
    QVERIFY(!form->parts().document->isModified());
    // Ctrl+Y in the grid reapplies the header step to both the book and the field.
    press(grid, Qt::Key_Y);
    QCOMPARE(book(*form).libro_autore, QStringLiteral("Lei"));
    QCOMPARE(author->text(), QStringLiteral("Lei"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstUndo)
#include "tst_undo.moc"
