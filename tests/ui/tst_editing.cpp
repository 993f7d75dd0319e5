// The editing cycle of the main window: applying, the number field, new and deleted paragraphs,
// the first-free link, titles and the unsaved-changes mark.

#include "mainformfixture.h"

#include "editor/paragraphedit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

class TstEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void applyToNewNumberAppendsSelectedRow();
    void applyCreatesMissingTargetsFirst_data();
    void applyCreatesMissingTargetsFirst();
    void applyWithLinkErrorStillStores_data();
    void applyWithLinkErrorStillStores();
    void numberFieldEnter_data();
    void numberFieldEnter();
    void numberFieldRefusesOver999();
    void newParagraphButtonThenApply_data();
    void newParagraphButtonThenApply();
    void insertFirstFree_data();
    void insertFirstFree();
    void deleteButton_data();
    void deleteButton();
    void deleteSelectedRows_data();
    void deleteSelectedRows();
    void typedTitleOfferedForOtherParagraphs();
    void linkButtonStoresTypedText();
    void modifiedMarkFollowsChangesAndSave_data();
    void modifiedMarkFollowsChangesAndSave();

private:
    std::unique_ptr<TmainForm> openBook(const QStringList &paragraphs);
    static ParagraphEdit *editor(TmainForm *form)
    {
        return control<ParagraphEdit>(form, "paragrafoedit");
    }
    /** Replaces the editor's whole text by typing. */
    static void retype(TmainForm *form, const QString &text)
    {
        editor(form)->selectAll();
        QTest::keyClicks(editor(form), text);
    }
    static void selectRowOf(TmainForm *form, qint32 numero)
    {
        auto *grid = control<QTableView>(form, "bookGrid");
        const int row = form->gridModel()->rowOfNumero(numero);
        QVERIFY(row >= 0);
        grid->selectionModel()->setCurrentIndex(form->gridModel()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    }
    static QList<int> selectedRows(TmainForm *form)
    {
        QList<int> rows;
        const auto selected =
            control<QTableView>(form, "bookGrid")->selectionModel()->selectedRows();
        for (const QModelIndex &i : selected)
            rows << i.row();
        return rows;
    }

    FakeUserDialogs *m_dialogs = nullptr;
};

void TstEditing::init()
{
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

std::unique_ptr<TmainForm> TstEditing::openBook(const QStringList &paragraphs)
{
    auto form = start({writeSimpleBook(QStringLiteral("book.rfx"), paragraphs)});
    if (!showActive(form.get()))
        qWarning("window not active");
    return form;
}

void TstEditing::applyToNewNumberAppendsSelectedRow()
{
    auto form = openBook({"1|uno", "2|due"});
    auto *number = control<NumberField>(form.get(), "numeroedit");
    number->setFocus();
    typeNumber(form.get(), "12", false);
    retype(form.get(), "dodici");
    QLineEdit *title = control<QComboBox>(form.get(), "titoloedit")->lineEdit();
    title->selectAll();
    QTest::keyClicks(title, "Il faro");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);

    QCOMPARE(bookNumbers(form->book()), (QList<qint32>{1, 2, 12}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2, 12}));
    QCOMPARE(selectedRows(form.get()), QList<int>{2});
    QCOMPARE(QApplication::focusWidget(), editor(form.get()));
    TParagrafo *p = paragraph(form->book(), 12);
    QCOMPARE(p->testo, QStringLiteral("dodici"));
    QCOMPARE(p->titolo, QStringLiteral("Il faro"));
    QCOMPARE(form->gridModel()->data(form->gridModel()->index(2, BookGridModel::ColTitolo)),
             QVariant(QStringLiteral("Il faro")));
    QCOMPARE(paragraph(form->book(), 1)->testo, QStringLiteral("uno"));
    QCOMPARE(form->book().iMaxParagrafo, 12);
}

void TstEditing::applyCreatesMissingTargetsFirst_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QList<qint32>>("order");
    QTest::newRow("new paragraph") << QStringList{"1|uno"} << QList<qint32>{1, 20, 21, 5};
    QTest::newRow("existing paragraph")
        << QStringList{"1|uno", "5|cinque"} << QList<qint32>{1, 5, 20, 21};
}

void TstEditing::applyCreatesMissingTargetsFirst()
{
    QFETCH(QStringList, book);
    QFETCH(QList<qint32>, order);
    auto form = openBook(book);
    typeNumber(form.get(), "5", false);
    retype(form.get(), "vai al <20> o al <21>");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);

    QCOMPARE(bookNumbers(form->book()), order);
    QCOMPARE(gridNumbers(*form), order);
    for (qint32 target : {20, 21}) {
        TParagrafo *p = paragraph(form->book(), target);
        QVERIFY(p->testo.isEmpty() && p->stream.isEmpty() && p->titolo.isEmpty());
    }
    TParagrafo *applied = paragraph(form->book(), 5);
    QCOMPARE(applied->testo, QStringLiteral("vai al <20> o al <21>"));
    QCOMPARE(applied->link, QStringLiteral("20*21*"));
    QCOMPARE(paragraph(form->book(), 1)->testo, QStringLiteral("uno"));
    QCOMPARE(control<QPushButton>(form.get(), "AdvGlowButton1")->text(), QStringLiteral("20"));
    QCOMPARE(control<QPushButton>(form.get(), "AdvGlowButton2")->text(), QStringLiteral("21"));
    QCOMPARE(form->book().iMaxParagrafo, 21);
}

void TstEditing::applyWithLinkErrorStillStores_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("button");
    // A new paragraph has no links; an existing one keeps its earlier list and buttons.
    QTest::newRow("new paragraph") << QStringList{"1|uno"} << false << QString() << QString();
    QTest::newRow("existing paragraph") << QStringList{"1|uno", "5|vai al <1>"} << true
                                        << QStringLiteral("1*") << QStringLiteral("1");
}

void TstEditing::applyWithLinkErrorStillStores()
{
    QFETCH(QStringList, book);
    QFETCH(bool, exists);
    QFETCH(QString, link);
    QFETCH(QString, button);
    auto form = openBook(book);
    typeNumber(form.get(), "5", exists); // Enter loads the existing paragraph
    m_dialogs->clear();
    retype(form.get(), "vai al <20> o al <dodici>");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);

    QCOMPARE(m_dialogs->texts(), QStringList{"Errore in un link di paragrafo al n° 5"});
    QCOMPARE(bookNumbers(form->book()), (QList<qint32>{1, 5}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 5}));
    TParagrafo *p = paragraph(form->book(), 5);
    QCOMPARE(p->testo, QStringLiteral("vai al <20> o al <dodici>"));
    QVERIFY(!p->stream.isEmpty());
    QCOMPARE(p->link, link);
    QCOMPARE(control<QPushButton>(form.get(), "AdvGlowButton1")->text(), button);
}

void TstEditing::numberFieldEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint32>>("numbers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("existing number") << "2" << QList<qint32>{1, 2} << "due";
    QTest::newRow("new number") << "7" << QList<qint32>{1, 2, 7} << "";
    QTest::newRow("highest number") << "999" << QList<qint32>{1, 2, 999} << "";
}

void TstEditing::numberFieldEnter()
{
    QFETCH(QString, typed);
    QFETCH(QList<qint32>, numbers);
    QFETCH(QString, shown);
    auto form = openBook({"1|uno", "2|due"});
    editor(form.get())->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(form.get()), " perso"); // not applied: lost on Enter
    typeNumber(form.get(), typed, true);

    QCOMPARE(bookNumbers(form->book()), numbers);
    QCOMPARE(gridNumbers(*form), numbers);
    QCOMPARE(selectedRows(form.get()), QList<int>{form->gridModel()->rowOfNumero(typed.toInt())});
    QCOMPARE(editor(form.get())->toPlainText(), shown);
    QCOMPARE(paragraph(form->book(), typed.toInt())->testo, shown);
    QCOMPARE(paragraph(form->book(), 1)->testo, QStringLiteral("uno"));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), typed.toInt());
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstEditing::numberFieldRefusesOver999()
{
    auto form = openBook({"1|uno", "2|due"});
    typeNumber(form.get(), "1000", true);
    QCOMPARE(m_dialogs->texts(), QStringList{"Il massimo numero di paragrafi è 999!"});
    QCOMPARE(bookNumbers(form->book()), (QList<qint32>{1, 2}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2}));
    QCOMPARE(editor(form.get())->toPlainText(), QStringLiteral("uno"));
    QCOMPARE(form->book().iMaxParagrafo, 2);
    QVERIFY(!form->modificato());
}

void TstEditing::newParagraphButtonThenApply_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint32>>("numbers");
    QTest::newRow("existing paragraph emptied") << "2" << QList<qint32>{1, 2};
    QTest::newRow("new paragraph") << "7" << QList<qint32>{1, 2, 7};
}

void TstEditing::newParagraphButtonThenApply()
{
    QFETCH(QString, typed);
    QFETCH(QList<qint32>, numbers);
    auto form = openBook({"1|vai al <2>", "2|due"});
    auto *title = control<QComboBox>(form.get(), "titoloedit");
    auto *button1 = control<QPushButton>(form.get(), "AdvGlowButton1");
    QVERIFY(button1->isVisible());
    typeNumber(form.get(), typed, false);
    QTest::mouseClick(control<QToolButton>(form.get(), "nuovoparbtn"), Qt::LeftButton);
    QVERIFY(editor(form.get())->toPlainText().isEmpty());
    QVERIFY(title->currentText().isEmpty());
    QVERIFY(!button1->isVisible() && !button1->isEnabled() && button1->text().isEmpty());
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->text(), typed);
    QVERIFY(paragraph(form->book(), 2)->testo == QStringLiteral("due")); // nothing stored yet

    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    QCOMPARE(bookNumbers(form->book()), numbers);
    TParagrafo *p = paragraph(form->book(), typed.toInt());
    QVERIFY(p->testo.isEmpty());
    QVERIFY(p->titolo.isEmpty());
    QVERIFY(p->link.isEmpty());
    const int row = form->gridModel()->rowOfNumero(typed.toInt());
    QCOMPARE(form->gridModel()->data(form->gridModel()->index(row, BookGridModel::ColTitolo)),
             QVariant(QString()));
    QCOMPARE(paragraph(form->book(), 1)->testo, QStringLiteral("vai al <2>"));
}

void TstEditing::insertFirstFree_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<qint32>("deleted");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("gap") << QStringList{"1|uno", "2|b", "4|d"} << 0 << "<3>";
    QTest::newRow("no gap") << QStringList{"1|uno", "2|b", "3|c"} << 0 << "<4>";
    QTest::newRow("highest deleted") << QStringList{"1|uno", "2|b", "3|c", "4|d"} << 4 << "<4>";
}

void TstEditing::insertFirstFree()
{
    QFETCH(QStringList, book);
    QFETCH(qint32, deleted);
    QFETCH(QString, inserted);
    auto form = openBook(book);
    if (deleted) {
        selectRowOf(form.get(), deleted);
        QTest::mouseClick(control<QToolButton>(form.get(), "delbtn"), Qt::LeftButton);
        QCOMPARE(paragraph(form->book(), deleted), nullptr);
    }
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
    ParagraphEdit *edit = editor(form.get());
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // the editor's key, not "open"

    QCOMPARE(edit->toPlainText(), "uno" + inserted);
    QCOMPARE(m_dialogs->openAsked, 0);
    QCOMPARE(paragraph(form->book(), 1)->testo, QStringLiteral("uno")); // nothing applied
    QVERIFY(form->modificato());
}

void TstEditing::deleteButton_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<qint32>>("remaining");
    QTest::addColumn<QStringList>("texts");
    const QString linked =
        QStringLiteral("Il paragrafo 30 ha dei link, toglierli prima di eliminarlo.");
    QTest::newRow("answered No") << QStringList{"1|uno", "30|trenta"} << QList<bool>{false}
                                 << QList<qint32>{1, 30} << QStringList{"Procedere?"};
    QTest::newRow("linked by another") << QStringList{"1|vai al <30>", "30|trenta"} << QList<bool>{}
                                       << QList<qint32>{1, 30} << QStringList{"Procedere?", linked};
    QTest::newRow("linked by itself") << QStringList{"1|uno", "30|torna al <30>"} << QList<bool>{}
                                      << QList<qint32>{1, 30} << QStringList{"Procedere?", linked};
    QTest::newRow("deleted") << QStringList{"1|uno", "30|trenta"} << QList<bool>{}
                             << QList<qint32>{1} << QStringList{"Procedere?"};
}

void TstEditing::deleteButton()
{
    QFETCH(QStringList, book);
    QFETCH(QList<bool>, answers);
    QFETCH(QList<qint32>, remaining);
    QFETCH(QStringList, texts);
    auto form = openBook(book);
    selectRowOf(form.get(), 30);
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 30);
    m_dialogs->answers = answers;
    QTest::mouseClick(control<QToolButton>(form.get(), "delbtn"), Qt::LeftButton);

    QCOMPARE(m_dialogs->texts(), texts);
    QCOMPARE(bookNumbers(form->book()), remaining);
    QCOMPARE(gridNumbers(*form), remaining);
    const bool deleted = !remaining.contains(30);
    QCOMPARE(form->modificato(), deleted);
    // After a deletion the rebuilt grid shows the first paragraph; otherwise 30 stays.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), deleted ? 1 : 30);
    QCOMPARE(editor(form.get())->toPlainText(), paragraph(form->book(), deleted ? 1 : 30)->testo);
}

void TstEditing::deleteSelectedRows_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<qint32>>("remaining");
    QTest::addColumn<int>("questions");
    QTest::newRow("Yes goes on") << QList<bool>{true, true} << QList<qint32>{1, 2, 4, 5, 6, 7} << 2;
    QTest::newRow("No ends the pass")
        << QList<bool>{true, false} << QList<qint32>{1, 2, 4, 5, 6, 7, 8} << 2;
    QTest::newRow("refused") << QList<bool>{false} << QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8} << 1;
}

void TstEditing::deleteSelectedRows()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QList<qint32>, remaining);
    QFETCH(int, questions);
    auto form = openBook({"1|vai al <5>", "2|b", "3|c", "4|d", "5|e", "6|f", "7|g", "8|h"});
    QItemSelectionModel *selection = control<QTableView>(form.get(), "bookGrid")->selectionModel();
    selection->clearSelection();
    for (qint32 n : {3, 5, 8})
        selection->select(form->gridModel()->index(form->gridModel()->rowOfNumero(n), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_dialogs->answers = answers;
    action(form.get(), "Eliminaparagrafiselezionati1")->trigger();

    const QStringList asked{
        "I paragrafi verranno eliminati definitivamente. Continuare?",
        "Il paragrafo 5 ha dei link, toglierli prima di eliminarlo. Continuare con i paragrafi "
        "successivi?"};
    QCOMPARE(m_dialogs->texts(), asked.mid(0, questions));
    QCOMPARE(bookNumbers(form->book()), remaining);
    QCOMPARE(gridNumbers(*form), remaining);
    QCOMPARE(form->modificato(), remaining.size() < 8);
}

void TstEditing::typedTitleOfferedForOtherParagraphs()
{
    auto form = openBook({"1|uno", "2|due"});
    auto *title = control<QComboBox>(form.get(), "titoloedit");
    QCOMPARE(title->findText("Il faro"), -1);
    title->lineEdit()->selectAll();
    QTest::keyClicks(title->lineEdit(), "Il faro");
    QTest::keyClick(title->lineEdit(), Qt::Key_Return); // Enter in the title box applies
    QCOMPARE(paragraph(form->book(), 1)->titolo, QStringLiteral("Il faro"));

    typeNumber(form.get(), "2", true);
    QCOMPARE(title->currentText(), QStringLiteral("T2"));
    QVERIFY(title->findText("Il faro") >= 0);
    typeNumber(form.get(), "3", true); // a new paragraph is offered the same list
    QVERIFY(title->currentText().isEmpty());
    QVERIFY(title->findText("Il faro") >= 0);
}

void TstEditing::linkButtonStoresTypedText()
{
    auto form = openBook({"1|vai al <2>", "2|due"});
    editor(form.get())->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(form.get()), " e poi");
    QTest::mouseClick(control<QPushButton>(form.get(), "AdvGlowButton1"), Qt::LeftButton);
    QCOMPARE(paragraph(form->book(), 1)->testo, QStringLiteral("vai al <2> e poi"));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 2);
    QCOMPARE(editor(form.get())->toPlainText(), QStringLiteral("due"));
}

void TstEditing::modifiedMarkFollowsChangesAndSave_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change :
         {"typed in the editor", "pasted in the editor", "dropped in the editor",
          "first free link in the editor", "typed in the title box", "typed in the book author"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TstEditing::modifiedMarkFollowsChangesAndSave()
{
    QFETCH(QString, change);
    auto form = openBook({"1|uno", "2|due"});
    QAction *save = action(form.get(), "Salva1");
    const QString plain = "Ramifex  -  " + form->version();
    QVERIFY(!form->modificato());
    QCOMPARE(form->windowTitle(), plain);
    QVERIFY(save->isEnabled()); // enabled at start-up before any change

    ParagraphEdit *edit = editor(form.get());
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    if (change == "typed in the editor") {
        QTest::keyClicks(edit, "x");
    } else if (change == "pasted in the editor") {
        QApplication::clipboard()->setText(QStringLiteral("incollato"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QStringLiteral("unoincollato"));
    } else if (change == "dropped in the editor") {
        QMimeData mime;
        mime.setText(QStringLiteral("trascinato"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &drop);
        QVERIFY(edit->toPlainText().contains(QStringLiteral("trascinato")));
    } else if (change == "first free link in the editor") {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    } else if (change == "typed in the title box") {
        QTest::keyClicks(control<QComboBox>(form.get(), "titoloedit")->lineEdit(), "x");
    } else {
        QTest::keyClicks(control<QLineEdit>(form.get(), "autorelibroedit"), "x");
    }
    QVERIFY(form->modificato());
    QCOMPARE(form->windowTitle(), plain + "  -  file modificato");
    QVERIFY(save->isEnabled());

    save->trigger();
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!form->modificato());
    QCOMPARE(form->windowTitle(), plain);
    QVERIFY(!save->isEnabled());

    selectRowOf(form.get(), 2); // loading another paragraph is no change
    QCOMPARE(edit->toPlainText(), QStringLiteral("due"));
    QVERIFY(!form->modificato());
    QVERIFY(!save->isEnabled());
}

RAMIFEX_WIDGET_TEST_MAIN(TstEditing)
#include "tst_editing.moc"
