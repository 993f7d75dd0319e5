// The editing cycle of the main window: applying, the number field, new and deleted paragraphs,
// the first-free link, titles and the unsaved-changes mark.

#include "mainformfixture.h"

#include "ui/editor/paragraphedit.h"
#include "ui/spelling/spellhighlighter.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

// Qt Test case that drives a whole TmainForm through its widgets: each test opens a small book
// with openBook, then types, clicks or triggers actions the way a user would, and checks the
// stored book, the grid, the editor and the texts the fake dialogs recorded. Every _data slot
// fills the table its same-named test reads with QFETCH.
class TstEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, so every row starts with
    // fresh fake dialogs and a freshly written config.
    void init();
    void applyToNewNumberAppendsSelectedRow();
    void applyCreatesMissingTargetsFirst_data();
    void applyCreatesMissingTargetsFirst();
    void applyWithLinkErrorStillStores_data();
    void applyWithLinkErrorStillStores();
    void numberFieldEnter_data();
    void numberFieldEnter();
    void numberFieldRefusesOutOfRange_data();
    void numberFieldRefusesOutOfRange();
    void numbersOutsideTheFieldsRange();
    void applyUnderAnotherNumberAsks_data();
    void applyUnderAnotherNumberAsks();
    void newParagraphButtonStartsAFreeNumber();
    void newParagraphStartsInTheDefaultStyle();
    void applyRefreshesRowsLinkingHere();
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
    void longParagraphKeepsEveryKey_data();
    void longParagraphKeepsEveryKey();

private:
    // Each entry is "number|text", e.g. {"1|uno", "2|due"} gives paragraphs 1 and 2 in that order
    // in book.rfx.
    std::unique_ptr<TmainForm> openBook(const QStringList &paragraphs);
    static ParagraphEdit *editor(TmainForm *form)
    {
        return control<ParagraphEdit>(form, "paragrafoedit");
    }
    /** Replaces the editor's whole text by typing. */
    static void retype(TmainForm *form, const QString &text)
    {
        // Selecting first makes the first typed key replace the old text instead of appending to
        // it, and typing through key events lets the form react as it would to a user.
        editor(form)->selectAll();
        QTest::keyClicks(editor(form), text);
    }
    // Loads a paragraph the way a click on its grid row does: making its row current with
    // ClearAndSelect|Rows moves the number field and the editor to it, as the checks after each
    // call show.
    static void selectRowOf(TmainForm *form, qint32 numero)
    {
        auto *grid = control<QTableView>(form, "bookGrid");
        // rowOfNumero maps a paragraph number to its grid row; a negative row means the number is
        // not in the grid.
        const int row = form->parts().grid->model()->rowOfNumero(numero);
        QVERIFY(row >= 0);
        grid->selectionModel()->setCurrentIndex(form->parts().grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    }
    // Row indexes of the fully selected grid rows, as the selection model reports them; a test
    // compares them with the row of the number it expects to be shown.
    static QList<int> selectedRows(TmainForm *form)
    {
        QList<int> rows;
        const auto selected =
            control<QTableView>(form, "bookGrid")->selectionModel()->selectedRows();
        for (const QModelIndex &i : selected)
            rows << i.row();
        return rows;
    }

    // Owned here and replaced in init; tests set answers before a click and read texts() and
    // openAsked afterwards.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstEditing::init()
{
    // Deleting the previous instance first keeps only one set of fake dialogs alive across tests.
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

std::unique_ptr<TmainForm> TstEditing::openBook(const QStringList &paragraphs)
{
    // The form is started on the written file, so every test begins with paragraph 1 loaded and
    // the document unmodified.
    auto form = start({writeSimpleBook(QStringLiteral("book.rfx"), paragraphs)});
    // An inactive window only warns; the test goes on and its own checks decide the result.
    if (!showActive(form.get()))
        qWarning("window not active");
    return form;
}

void TstEditing::applyToNewNumberAppendsSelectedRow()
{
    auto form = openBook({"1|uno", "2|due"});
    auto *number = control<NumberField>(form.get(), "numeroedit");
    number->setFocus();
    // false leaves 12 typed without Enter, so paragraph 1 stays loaded and the apply alone has to
    // decide where the text goes.
    typeNumber(form.get(), "12", false);
    retype(form.get(), "dodici");
    QLineEdit *title = control<QComboBox>(form.get(), "titoloedit")->lineEdit();
    title->selectAll();
    QTest::keyClicks(title, "Il faro");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);

    // A new number goes to the end of the book and of the grid, and its row (index 2) becomes the
    // selected one.
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2, 12}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2, 12}));
    QCOMPARE(selectedRows(form.get()), QList<int>{2});
    // After the apply the keyboard is back in the editor, ready for more text.
    QCOMPARE(QApplication::focusWidget(), editor(form.get()));
    TParagrafo *p = paragraph(MainFormFixture::book(*form), 12);
    QCOMPARE(p->testo, QStringLiteral("dodici"));
    QCOMPARE(p->titolo, QStringLiteral("Il faro"));
    QCOMPARE(form->parts().grid->model()->data(
                 form->parts().grid->model()->index(2, BookGridModel::ColTitolo)),
             QVariant(QStringLiteral("Il faro")));
    // Paragraph 1 keeps "uno" although its text was in the editor when 12 was typed: the apply
    // stores under the number in the field, not under the paragraph that was loaded.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("uno"));
    // iMaxParagrafo follows the highest number now in the book, 12.
    QCOMPARE(MainFormFixture::book(*form).iMaxParagrafo, 12);
}

// order is the expected book order: a new 5 is stored after the targets it creates (1, 20, 21, 5),
// while an existing 5 keeps its place and the targets are appended (1, 5, 20, 21).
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
    // book.size() > 1 only in the second row, where 5 exists; in the first row 5 stays typed and
    // the apply creates it.
    typeNumber(form.get(), "5", book.size() > 1); // Enter loads an existing paragraph
    retype(form.get(), "vai al <20> o al <21>");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);

    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), order);
    // For the first row, {1, 20, 21, 5} in the book becomes {1, 5, 20, 21} in the grid.
    std::sort(order.begin(), order.end()); // the grid stands by number
    QCOMPARE(gridNumbers(*form), order);
    // Targets created by a link start fully empty: no text, no stream and no title.
    for (qint32 target : {20, 21}) {
        TParagrafo *p = paragraph(MainFormFixture::book(*form), target);
        QVERIFY(p->testo.isEmpty() && p->stream.isEmpty() && p->titolo.isEmpty());
    }
    TParagrafo *applied = paragraph(MainFormFixture::book(*form), 5);
    QCOMPARE(applied->testo, QStringLiteral("vai al <20> o al <21>"));
    // The link list holds each target followed by '*', in text order: "<20> ... <21>" gives
    // "20*21*".
    QCOMPARE(applied->link, QStringLiteral("20*21*"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("uno"));
    // The link buttons show the targets in the same order as the stored list.
    QCOMPARE(control<QPushButton>(form.get(), "AdvGlowButton1")->text(), QStringLiteral("20"));
    QCOMPARE(control<QPushButton>(form.get(), "AdvGlowButton2")->text(), QStringLiteral("21"));
    QCOMPARE(MainFormFixture::book(*form).iMaxParagrafo, 21);
}

// Each row gives the text applied to 5, the expected reason in the message, the link list that
// still gets stored and the expected book order after any targets are created.
void TstEditing::applyWithLinkErrorStillStores_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QList<qint32>>("numbers");
    QString many;
    QString readable;
    QList<qint32> withTargets{1, 5};
    // Builds 22 links, <101> to <122>; only the first 21 make up readable and withTargets, since
    // the 22nd is the one reported as over the maximum.
    for (int i = 101; i <= 122; ++i) {
        many += QStringLiteral("<%1> ").arg(i);
        if (i < 122) {
            readable += QStringLiteral("%1*").arg(i);
            withTargets << i;
        }
    }
    // The stored link list, the buttons and the targets are every link that can be read.
    QTest::newRow("not a number, new paragraph")
        << QStringList{"1|uno"} << false << "vai al <20> o al <dodici>"
        << "il link <dodici> non è un numero"
        << "20*" << QList<qint32>{1, 20, 5};
    QTest::newRow("not a number, existing paragraph")
        << QStringList{"1|uno", "5|vai al <1>"} << true << "vai al <20> o al <dodici>"
        << "il link <dodici> non è un numero"
        << "20*" << QList<qint32>{1, 5, 20};
    // The unreadable <abc> does not stop the scan: 3 is still read, stored and created, appended
    // after 1 and 5.
    QTest::newRow("readable link after the faulty one")
        << QStringList{"1|uno", "5|vai al <1>"} << true << "Go to <abc> or <3> now."
        << "il link <abc> non è un numero"
        << "3*" << QList<qint32>{1, 5, 3};
    // A number with blanks around it is not read at all, so no link is stored and no paragraph is
    // created.
    QTest::newRow("blanks inside")
        << QStringList{"1|uno", "5|vai al <1>"} << true << "vai al < 12 >"
        << "il link < 12 > non è un numero"
        << "" << QList<qint32>{1, 5};
    // The lone ">" in "3 > 2" is reported with the text up to the next "<"; the following <12> is
    // still read.
    QTest::newRow("symbol without its pair")
        << QStringList{"1|uno", "5|vai al <1>"} << true << "se 3 > 2 vai al <12>"
        << "il simbolo di link > non ha la sua coppia: > 2 vai al <"
        << "12*" << QList<qint32>{1, 5, 12};
    // Only <1> is read; 1 already exists, so the book stays {1, 5}.
    QTest::newRow("opening symbol never closed")
        << QStringList{"1|uno", "5|vai al <1>"} << true << "vai al <1> o al <12"
        << "il simbolo di link < non ha la sua coppia: <12"
        << "1*" << QList<qint32>{1, 5};
    QTest::newRow("22 links") << QStringList{"1|uno", "5|vai al <1>"} << true << many
                              << "il link <122> supera il massimo di 21 link per paragrafo"
                              << readable << withTargets;
}

void TstEditing::applyWithLinkErrorStillStores()
{
    QFETCH(QStringList, book);
    QFETCH(bool, exists);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QFETCH(QString, link);
    QFETCH(QList<qint32>, numbers);
    auto form = openBook(book);
    // Enter only where 5 exists; otherwise the apply below creates it.
    typeNumber(form.get(), "5", exists); // Enter loads the existing paragraph
    // Drops what was recorded while the book opened and 5 loaded, so only the apply's messages are
    // checked.
    m_dialogs->clear();
    retype(form.get(), text);
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);

    // Told beside the buttons and in the status bar; no box takes the keyboard.
    const QString told = "Errore in un link di paragrafo al n° 5: " + reason;
    // No dialog is shown for a link error; the paragraph is stored anyway.
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(form->statusBar()->currentMessage(), told);
    auto *marker = control<QLabel>(form.get(), "linkerrorlabel");
    QVERIFY(marker->isVisible());
    QCOMPARE(marker->toolTip(), told);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), numbers);
    QList<qint32> rows = numbers; // the grid keeps its rows in order of number
    std::sort(rows.begin(), rows.end());
    QCOMPARE(gridNumbers(*form), rows);
    TParagrafo *p = paragraph(MainFormFixture::book(*form), 5);
    QCOMPARE(p->testo, text);
    // A non-empty stream shows the text was stored even though a link was wrong.
    QVERIFY(!p->stream.isEmpty());
    QCOMPARE(p->link, link);
    // The first button shows the first stored link, e.g. section('*', 0, 0) of "20*" is "20"; with
    // an empty list both sides are empty.
    QCOMPARE(control<QPushButton>(form.get(), "AdvGlowButton1")->text(), link.section('*', 0, 0));
    QVERIFY(form->parts().document->isModified());

    // Once per change of the text: applying, moving and coming back tell it no more.
    form->statusBar()->clearMessage();
    // Applying the unchanged text again, leaving for 1 and coming back must not repeat the
    // message: the marker hides on 1, reappears on 5 with the same tooltip, and the status bar
    // stays empty.
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    typeNumber(form.get(), "1", true);
    QVERIFY(!marker->isVisible());
    typeNumber(form.get(), "5", true);
    QVERIFY(marker->isVisible());
    QCOMPARE(marker->toolTip(), told);
    QVERIFY(form->statusBar()->currentMessage().isEmpty());
    QVERIFY(m_dialogs->texts().isEmpty());

    // Mending the text takes the marker away.
    retype(form.get(), "vai al <1>");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    QVERIFY(!marker->isVisible());
}

// shown is the text the editor and the book must hold for the typed number: the existing 2 loads
// "due", while 7 and 999 (top of the field's range) create an empty paragraph appended to the
// book.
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
    // Appends " tenuto" to paragraph 1 without applying; Enter in the number field must store it
    // before moving on, as the check on paragraph 1 below confirms.
    editor(form.get())->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(form.get()), " tenuto"); // not applied yet: kept on Enter
    typeNumber(form.get(), typed, true);

    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), numbers);
    QCOMPARE(gridNumbers(*form), numbers);
    // The selected grid row follows the typed number, whether it existed or was just created.
    QCOMPARE(selectedRows(form.get()),
             QList<int>{form->parts().grid->model()->rowOfNumero(typed.toInt())});
    QCOMPARE(editor(form.get())->toPlainText(), shown);
    QCOMPARE(paragraph(MainFormFixture::book(*form), typed.toInt())->testo, shown);
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("uno tenuto"));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), typed.toInt());
    QVERIFY(m_dialogs->texts().isEmpty());
    // Modified because paragraph 1 changed, and in two rows also because a paragraph was added.
    QVERIFY(form->parts().document->isModified());
}

// Every value gets an Enter row and an apply row; above 999 (1000, 6000) the maximum message is
// expected, while 0 and -3 get the range message.
void TstEditing::numberFieldRefusesOutOfRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("told");
    const QString maximum = QStringLiteral("Il massimo numero di paragrafi è 999!");
    const QString range = QStringLiteral("I numeri dei paragrafi vanno da 1 a 999!");
    for (const char *typed : {"1000", "6000", "0", "-3"}) {
        const QString told = QByteArray(typed).toInt() > 999 ? maximum : range;
        QTest::addRow("%s, Enter", typed) << QString::fromLatin1(typed) << true << told;
        QTest::addRow("%s, apply", typed) << QString::fromLatin1(typed) << false << told;
    }
}

void TstEditing::numberFieldRefusesOutOfRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, told);
    auto form = openBook({"1|uno", "2|due"});
    typeNumber(form.get(), typed, enter);
    // Without Enter, the out-of-range number is only checked when addBtn is clicked.
    if (!enter)
        QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    // Exactly one message, the one matching the value.
    QCOMPARE(m_dialogs->texts(), QStringList{told});
    // The field names the paragraph shown again, so the next apply cannot go astray.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
    // A second apply with the field back on 1 must neither add a paragraph nor raise
    // iMaxParagrafo, and the document stays unmodified since "uno" is unchanged.
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2}));
    QCOMPARE(editor(form.get())->toPlainText(), QStringLiteral("uno"));
    QCOMPARE(MainFormFixture::book(*form).iMaxParagrafo, 2);
    QVERIFY(!form->parts().document->isModified());
}

void TstEditing::numbersOutsideTheFieldsRange()
{
    // A book read from a file may hold paragraph 0 or 5000: shown, edited and stored as such.
    auto form = openBook({"0|zero", "1|vai al <5000>", "5000|cinquemila"});
    // Loading row 0 puts 0 in the number field although the field's own range starts at 1.
    selectRowOf(form.get(), 0);
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 0);
    retype(form.get(), "zero bis");
    // Moving to 5000 stores the retyped text under 0, as the next check shows, without any
    // message.
    selectRowOf(form.get(), 5000);
    QCOMPARE(paragraph(MainFormFixture::book(*form), 0)->testo, QStringLiteral("zero bis"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("vai al <5000>"));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 5000);
    QCOMPARE(editor(form.get())->toPlainText(), QStringLiteral("cinquemila"));
    QVERIFY(m_dialogs->texts().isEmpty());

    // The editor does not create such a paragraph itself: it names the link instead.
    selectRowOf(form.get(), 1);
    // 0 and 5000 exist already; only <2> is a number the editor creates, and <0x1000> is reported
    // in the status bar instead of being created.
    retype(form.get(), "vai al <0>, al <5000>, al <0x1000> o al <2>");
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(form->statusBar()->currentMessage(),
             QStringLiteral("Il link <0x1000> porta a un numero fuori da 1 a 999: il paragrafo "
                            "non viene creato."));
    // Only 2 is added, at the end; 0 and 5000 keep their places.
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{0, 1, 5000, 2}));
    // Every link is stored as written, <0x1000> included, even the one whose paragraph was not
    // created.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->link, QStringLiteral("0*5000*0x1000*2*"));
}

void TstEditing::applyUnderAnotherNumberAsks_data()
{
    QTest::addColumn<QList<bool>>("answers");
    // An empty answers list leaves the question to the fake's default, which this row takes to be
    // No.
    QTest::newRow("No, the default") << QList<bool>{};
    QTest::newRow("Yes") << QList<bool>{true};
}

void TstEditing::applyUnderAnotherNumberAsks()
{
    QFETCH(QList<bool>, answers);
    auto form = openBook({"1|uno", "2|due", "3|tre"});
    // Paragraph 2 is shown and 3 typed without Enter, so the apply targets the existing 3 and has
    // to ask.
    selectRowOf(form.get(), 2);
    typeNumber(form.get(), "3", false);
    m_dialogs->answers = answers;
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);

    QCOMPARE(m_dialogs->texts(),
             QStringList{"Il paragrafo 3 esiste già: sostituirne il contenuto?"});
    // With the Yes answer, 3 receives "due" and the field moves to 3; with No, 3 keeps "tre", the
    // field stays on 2 and nothing is modified.
    const bool replaced = !answers.isEmpty();
    QCOMPARE(paragraph(MainFormFixture::book(*form), 3)->testo,
             replaced ? QStringLiteral("due") : QStringLiteral("tre"));
    // The source paragraph 2 keeps its text in both cases.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 2)->testo, QStringLiteral("due"));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), replaced ? 3 : 2);
    QCOMPARE(form->parts().document->isModified(),
             replaced); // a replaced paragraph is a change to save
}

void TstEditing::newParagraphButtonStartsAFreeNumber()
{
    // 1, 2 and 4 exist, so the first free number is 3.
    auto form = openBook({"1|vai al <2>", "2|due", "4|quattro"});
    selectRowOf(form.get(), 4);
    editor(form.get())->moveCursor(QTextCursor::End);
    // The text added to 4 is not applied yet; the button must store it before clearing the editor,
    // as the check on 4 below shows.
    QTest::keyClicks(editor(form.get()), " e mezzo"); // kept: the button applies first
    auto *button1 = control<QPushButton>(form.get(), "AdvGlowButton1");
    QTest::mouseClick(control<QToolButton>(form.get(), "nuovoparbtn"), Qt::LeftButton);
    QVERIFY(editor(form.get())->toPlainText().isEmpty());
    QVERIFY(control<QComboBox>(form.get(), "titoloedit")->currentText().isEmpty());
    // The link buttons are cleared and hidden for the empty new paragraph.
    QVERIFY(!button1->isVisible() && button1->text().isEmpty());
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 3);

    QTest::keyClicks(editor(form.get()), "nuovo");
    // Ctrl+W in the editor applies the new text, which is stored as 3 and appended after 4.
    QTest::keyClick(editor(form.get()), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2, 4, 3}));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 3)->testo, QStringLiteral("nuovo"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 4)->testo, QStringLiteral("quattro e mezzo"));
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstEditing::newParagraphStartsInTheDefaultStyle()
{
    auto form = openBook({"1|uno"});
    ParagraphEdit *edit = editor(form.get());
    edit->selectAll();
    // Makes all of paragraph 1 bold, so moving away stores a bold stream for it.
    QTest::mouseClick(control<QToolButton>(form.get(), "btnBold"), Qt::LeftButton);
    edit->moveCursor(QTextCursor::End);
    // With the cursor at the end the current format is still bold, which a new paragraph could
    // take over unless it is reset.
    QVERIFY(edit->currentCharFormat().fontWeight() >= QFont::Bold);
    // Enter on a new number stores 1 and opens an empty 7.
    typeNumber(form.get(), "7", true);
    QTest::keyClicks(edit, "sette");
    QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    // The bold marker "\\b" is in paragraph 1's stored stream but not in 7's.
    QVERIFY(paragraph(MainFormFixture::book(*form), 1)->stream.contains("\\b"));
    QVERIFY(!paragraph(MainFormFixture::book(*form), 7)->stream.contains("\\b"));
    QVERIFY(edit->currentCharFormat().fontWeight() < QFont::Bold);
}

void TstEditing::applyRefreshesRowsLinkingHere()
{
    // Paragraph 1 links to 2 and 3, which do not exist yet.
    auto form = openBook({"1|vai al <2> o al <3>"});
    QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton); // creates 2, 3
    const int row1 = form->parts().grid->model()->rowOfNumero(1);
    // With 2 and 3 empty, row 1 is flagged for linking to empty paragraphs.
    QVERIFY(form->parts().grid->model()->stateAt(row1, BookGridModel::ColLinkVuoto));
    for (const char *target : {"2", "3"}) {
        // Each target is loaded, given text and applied; paragraph 1 itself is never applied
        // again.
        typeNumber(form.get(), target, true);
        QTest::keyClicks(editor(form.get()), "scritto");
        QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    }
    // Filling the targets must refresh row 1's flag and its card, though row 1 was not edited.
    QVERIFY(!form->parts().grid->model()->stateAt(row1, BookGridModel::ColLinkVuoto));
    QVERIFY(!form->parts().grid->model()->card(row1).contains("link a paragrafi vuoti"));
}

// deleted 0 means no deletion; inserted is what the Ctrl+A presses add at the end of the editor's
// text.
void TstEditing::insertFirstFree_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<qint32>("deleted");
    QTest::addColumn<bool>("newParagraph"); // the new-paragraph button first
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("inserted");
    // 1, 2 and 4 exist, so 3 is the first free; with 1, 2 and 3 it is 4, and once 4 is deleted it
    // is free again.
    QTest::newRow("gap") << QStringList{"1|uno", "2|b", "4|d"} << 0 << false << 1 << "<3>";
    QTest::newRow("no gap") << QStringList{"1|uno", "2|b", "3|c"} << 0 << false << 1 << "<4>";
    QTest::newRow("highest deleted")
        << QStringList{"1|uno", "2|b", "3|c", "4|d"} << 4 << false << 1 << "<4>";
    // Nothing is applied between presses: the numbers the text links to are taken too.
    QTest::newRow("twice, in a gap")
        << QStringList{"1|uno", "2|b", "4|d"} << 0 << false << 2 << "<3><5>";
    QTest::newRow("three times, past the end")
        << QStringList{"1|uno", "2|b", "3|c"} << 0 << false << 3 << "<4><5><6>";
    // The text already links to 3, so 3 is skipped, then 4 exists, giving 5.
    QTest::newRow("a number the text already links to")
        << QStringList{"1|uno <3>", "2|b", "4|d"} << 0 << false << 1 << "<5>";
    // After the new-paragraph button the editor holds the new paragraph 4, so Ctrl+A must give 5,
    // not its own number.
    QTest::newRow("not the new paragraph's own number")
        << QStringList{"1|uno", "2|b", "3|c"} << 0 << true << 1 << "<5>";
}

void TstEditing::insertFirstFree()
{
    QFETCH(QStringList, book);
    QFETCH(qint32, deleted);
    QFETCH(bool, newParagraph);
    QFETCH(int, presses);
    QFETCH(QString, inserted);
    auto form = openBook(book);
    // The deletion goes through the delete button; the check confirms 4 is really gone before the
    // first free link is asked for.
    if (deleted) {
        selectRowOf(form.get(), deleted);
        QTest::mouseClick(control<QToolButton>(form.get(), "delbtn"), Qt::LeftButton);
        QCOMPARE(paragraph(MainFormFixture::book(*form), deleted), nullptr);
    }
    const QString before = paragraph(MainFormFixture::book(*form), 1)->testo;
    // The field is back on 1 even after a deletion, so Ctrl+A works on paragraph 1's text.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
    if (newParagraph)
        QTest::mouseClick(control<QToolButton>(form.get(), "nuovoparbtn"), Qt::LeftButton);
    ParagraphEdit *edit = editor(form.get());
    // start is "uno" in most rows and empty after the new-paragraph button.
    const QString start = edit->toPlainText();
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->moveCursor(QTextCursor::End);
    // Each Ctrl+A press inserts one link at the cursor instead of selecting all or opening a file.
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // the editor's key, not "open"

    QCOMPARE(edit->toPlainText(), start + inserted);
    // openAsked staying 0 confirms Ctrl+A never reached the open command.
    QCOMPARE(m_dialogs->openAsked, 0);
    // Inserting a link only changes the editor: paragraph 1's stored text is untouched, yet the
    // document counts as modified.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, before); // nothing applied
    QVERIFY(form->parts().document->isModified());
}

void TstEditing::deleteButton_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<qint32>>("remaining");
    QTest::addColumn<QStringList>("texts");
    // The same refusal text is expected in every row where a link forbids deleting 30.
    const QString linked =
        QStringLiteral("Il paragrafo 30 ha dei link, toglierli prima di eliminarlo.");
    // Twenty "<1> " then "<30>" make 30 the 21st link, the last one still read, so it must still
    // block the deletion.
    const QString twentyOne = QStringLiteral("<1> ").repeated(20) + "<30>"; // 30 is the 21st
    QTest::newRow("answered No") << QStringList{"1|uno", "30|trenta"} << QList<bool>{false}
                                 << QList<qint32>{1, 30}
                                 << QStringList{"Eliminare il paragrafo 30?"};
    // A deletion that links forbid is refused before the question.
    QTest::newRow("linked by another") << QStringList{"1|vai al <30>", "30|trenta"} << QList<bool>{}
                                       << QList<qint32>{1, 30} << QStringList{linked};
    QTest::newRow("linked by itself") << QStringList{"1|uno", "30|torna al <30>"} << QList<bool>{}
                                      << QList<qint32>{1, 30} << QStringList{linked};
    QTest::newRow("linked by a 21st link")
        << QStringList{"1|" + twentyOne, "30|trenta"} << QList<bool>{} << QList<qint32>{1, 30}
        << QStringList{linked};
    // A link to 0 before <30> must not stop the search for links to 30.
    QTest::newRow("linked after a link to 0")
        << QStringList{"1|vai al <0> o al <30>", "30|trenta"} << QList<bool>{}
        << QList<qint32>{1, 30} << QStringList{linked};
    QTest::newRow("deleted") << QStringList{"1|uno", "30|trenta"} << QList<bool>{}
                             << QList<qint32>{1} << QStringList{"Eliminare il paragrafo 30?"};
}

void TstEditing::deleteButton()
{
    QFETCH(QStringList, book);
    QFETCH(QList<bool>, answers);
    QFETCH(QList<qint32>, remaining);
    QFETCH(QStringList, texts);
    auto form = openBook(book);
    // Paragraph 30 is loaded first, so the delete button targets it.
    selectRowOf(form.get(), 30);
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 30);
    m_dialogs->answers = answers;
    QTest::mouseClick(control<QToolButton>(form.get(), "delbtn"), Qt::LeftButton);

    QCOMPARE(m_dialogs->texts(), texts);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), remaining);
    QCOMPARE(gridNumbers(*form), remaining);
    const bool deleted = !remaining.contains(30);
    // The document is modified only when 30 was actually deleted.
    QCOMPARE(form->parts().document->isModified(), deleted);
    // After a deletion the rebuilt grid shows the first paragraph; otherwise 30 stays.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), deleted ? 1 : 30);
    // The editor always shows the text of the paragraph the field names.
    QCOMPARE(editor(form.get())->toPlainText(),
             paragraph(MainFormFixture::book(*form), deleted ? 1 : 30)->testo);
}

// 3, 5 and 8 are selected, and 5 is linked by 1: a first question confirms the whole list, then 3
// is deleted, 5 is refused with a question whether to go on, and the answer to that decides 8.
void TstEditing::deleteSelectedRows_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<qint32>>("remaining");
    QTest::addColumn<int>("questions");
    // Yes to both questions deletes 3 and 8; No to the second keeps 8; No to the first deletes
    // nothing and asks nothing more.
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
    // Clears the row selected at start-up, so exactly 3, 5 and 8 are selected.
    selection->clearSelection();
    for (qint32 n : {3, 5, 8})
        selection->select(
            form->parts().grid->model()->index(form->parts().grid->model()->rowOfNumero(n), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_dialogs->answers = answers;
    // The menu action works on the grid's selection, not on the paragraph in the editor.
    action(form.get(), "Eliminaparagrafiselezionati1")->trigger();

    const QStringList asked{
        "I paragrafi verranno eliminati definitivamente. Continuare?\n3, 5, 8",
        "Il paragrafo 5 ha dei link, toglierli prima di eliminarlo. Continuare con i paragrafi "
        "successivi?"};
    // questions says how many of the two texts are expected, e.g. 1 gives only the confirmation of
    // the list.
    QCOMPARE(m_dialogs->texts(), asked.mid(0, questions));
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), remaining);
    QCOMPARE(gridNumbers(*form), remaining);
    // The document is modified as soon as any of the 8 paragraphs was deleted.
    QCOMPARE(form->parts().document->isModified(), remaining.size() < 8);
}

void TstEditing::typedTitleOfferedForOtherParagraphs()
{
    auto form = openBook({"1|uno", "2|due"});
    auto *title = control<QComboBox>(form.get(), "titoloedit");
    QCOMPARE(title->findText("Il faro"), -1);
    title->lineEdit()->selectAll();
    QTest::keyClicks(title->lineEdit(), "Il faro");
    // Return in the title's line edit applies, so the title is stored on paragraph 1 at once.
    QTest::keyClick(title->lineEdit(), Qt::Key_Return); // Enter in the title box applies
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->titolo, QStringLiteral("Il faro"));

    typeNumber(form.get(), "2", true);
    // Paragraph 2 shows its own title, and the title typed for 1 is now one of the combo box's
    // items.
    QCOMPARE(title->currentText(), QStringLiteral("T2"));
    QVERIFY(title->findText("Il faro") >= 0);
    // 3 does not exist, so Enter creates it with an empty title, and the typed title stays on
    // offer.
    typeNumber(form.get(), "3", true); // a new paragraph is offered the same list
    QVERIFY(title->currentText().isEmpty());
    QVERIFY(title->findText("Il faro") >= 0);
}

void TstEditing::linkButtonStoresTypedText()
{
    auto form = openBook({"1|vai al <2>", "2|due"});
    editor(form.get())->moveCursor(QTextCursor::End);
    // Text added to 1 but not applied; clicking the link button must store it before loading the
    // target.
    QTest::keyClicks(editor(form.get()), " e poi");
    QTest::mouseClick(control<QPushButton>(form.get(), "AdvGlowButton1"), Qt::LeftButton);
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("vai al <2> e poi"));
    // The first link button leads to its target, 2, which is then shown.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 2);
    QCOMPARE(editor(form.get())->toPlainText(), QStringLiteral("due"));
}

// Six ways of changing the book, each of which must set the modified state and the window's mark.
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
    // The caption stays equal to expectedCaption in every state: the mark is the window-modified
    // flag, not a change of the title text.
    const QString plain = form->expectedCaption();
    QVERIFY(!form->parts().document->isModified());
    QCOMPARE(form->windowTitle(), plain);
    QVERIFY(!form->isWindowModified());
    // Save is enabled at start-up, before any change; after a save it is disabled until the next
    // change.
    QVERIFY(save->isEnabled()); // enabled at start-up before any change

    ParagraphEdit *edit = editor(form.get());
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    if (change == "typed in the editor") {
        QTest::keyClicks(edit, "x");
    } else if (change == "pasted in the editor") {
        QApplication::clipboard()->setText(QStringLiteral("incollato"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // Paste inserts at the end of "uno", where the cursor was moved.
        QCOMPARE(edit->toPlainText(), QStringLiteral("unoincollato"));
    } else if (change == "dropped in the editor") {
        QMimeData mime;
        mime.setText(QStringLiteral("trascinato"));
        // The drag-enter event is sent before the drop, as in a real drag, both at the same
        // viewport point.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit->viewport(), &drop);
        QVERIFY(edit->toPlainText().contains(QStringLiteral("trascinato")));
    } else if (change == "first free link in the editor") {
        // Ctrl+A inserts the first free link, which counts as a change just like typed text.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    } else if (change == "typed in the title box") {
        QTest::keyClicks(control<QComboBox>(form.get(), "titoloedit")->lineEdit(), "x");
    } else {
        // A change to the book's author, outside the paragraph, must set the same mark.
        QTest::keyClicks(control<QLineEdit>(form.get(), "autorelibroedit"), "x");
    }
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(form->windowTitle(), plain);
    QVERIFY(form->isWindowModified());
    QVERIFY(save->isEnabled());

    // Saving asks nothing, clears the modified state and the mark, and disables Save.
    save->trigger();
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!form->parts().document->isModified());
    QCOMPARE(form->windowTitle(), plain);
    QVERIFY(!form->isWindowModified());
    QVERIFY(!save->isEnabled());

    selectRowOf(form.get(), 2); // loading another paragraph is no change
    QCOMPARE(edit->toPlainText(), QStringLiteral("due"));
    QVERIFY(!form->parts().document->isModified());
    QVERIFY(!save->isEnabled());
}

RAMIFEX_WIDGET_TEST_MAIN(TstEditing)
#include "tst_editing.moc"

void TstEditing::longParagraphKeepsEveryKey_data()
{
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<QString>("then");
    // Both layouts, joined by blanks or by line breaks, are combined with three ways of finishing:
    // Enter, Ctrl+W and saving, giving six rows such as "lines, Enter".
    for (const bool oneLine : {false, true}) {
        for (const char *then : {"Enter", "Ctrl+W", "save"})
            QTest::newRow(qPrintable(QString::fromLatin1(oneLine ? "one line, " : "lines, ") +
                                     QLatin1String(then)))
                << oneLine << QString::fromLatin1(then);
    }
}

void TstEditing::longParagraphKeepsEveryKey()
{
    // A paragraph far longer than the blocks the editor and the spell-check keep whole: what is
    // typed into its middle and applied or saved at once is all there, links included.
    QFETCH(bool, oneLine);
    QFETCH(QString, then);
    QStringList pieces;
    // 400 pieces of text followed by a link to 2 make the paragraph longer than four times
    // kLongBlock, as the check below requires.
    for (int i = 0; i < 400; ++i)
        pieces << QStringLiteral("vai al porta spada drago la casa %1").arg(i);
    const QString text =
        pieces.join(oneLine ? QStringLiteral(" ") : QStringLiteral("\r\n")) + " vai al <2>";
    QVERIFY(text.size() > 4 * SpellHighlighter::kLongBlock);
    auto form = openBook({"1|" + text, "2|due"});
    ParagraphEdit *edit = editor(form.get());
    edit->setFocus();
    // The editor holds one character for each line break.
    QString shown = QString(text).replace(QStringLiteral("\r\n"), "\n");
    // The cursor goes right after "casa" in piece 200 (index of "casa 200" plus the 4 letters of
    // "casa"); no other piece number starts with 200 below 400.
    const int middle = int(shown.indexOf(QStringLiteral("casa 200"))) + 4;
    QTextCursor at(edit->document());
    at.setPosition(middle);
    edit->setTextCursor(at);

    const QString typed = QStringLiteral(" portta <7>");
    QTest::keyClicks(edit, typed);
    // shown mirrors every edit, so the editor's text and the stored text can be compared with it
    // afterwards.
    shown.insert(middle, typed);
    if (then == "Enter") {
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter in the editor also adds a line break right after the typed text, and the stored
        // text must hold it.
        shown.insert(middle + typed.size(), "\n");
    } else if (then == "Ctrl+W") {
        QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    } else {
        action(form.get(), "Salva1")->trigger();
        QVERIFY(!form->parts().document->isModified());
        // The saved file is read back and decoded with win1252 to show the typed text reached the
        // disk.
        QFile saved(form->parts().document->path());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(win1252::decode(saved.readAll()).contains(typed));
    }
    // The book keeps "\r\n" line breaks while the editor holds "\n", so shown is converted back
    // before the comparison.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QString(shown).replace("\n", QStringLiteral("\r\n")));
    // The typed <7> makes paragraph 7 exist after applying or saving.
    QVERIFY(paragraph(MainFormFixture::book(*form), 7)); // the new link's target
    QStringList buttons;
    for (const char *name : {"AdvGlowButton1", "AdvGlowButton2"})
        buttons << control<QPushButton>(form.get(), name)->text();
    // The buttons follow text order: <7>, typed in the middle, comes before the final <2>.
    QCOMPARE(buttons, (QStringList{"7", "2"}));
    // The editor still holds the whole text, including the typed part.
    QCOMPARE(edit->toPlainText(), shown);
}
