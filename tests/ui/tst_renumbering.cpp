// The renumbering command of the main window: the block operations dialog, the whole-book
// shuffle and the block operations it runs, the undo copy and "Undo shuffle".

#include "mainformfixture.h"

#include "core/model/links.h"
#include "core/shuffle/undocopy.h"
#include "ui/editor/paragraphedit.h"
#include "ui/shuffle/formshuffle.h"
#include "ui/shuffle/shufflecommand.h"

#include <QListWidget>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace MainFormFixture;

namespace {

// The message the tests expect after a renumbering finishes.
const QString kDone = QStringLiteral("Processo concluso");
// The question asked before a whole-book shuffle while paragraph 1 is not fixed. The tests expect
// it neither before block operations nor once the flag is set.
const QString kFixStart = QStringLiteral(
    "Il paragrafo 1, dove comincia la lettura, non è fisso e verrà spostato. Fissarlo?");

/** Everything of the book that a renumbering or an undo may change. */
QString describe(const Book &book)
{
    // One line per paragraph in list order, holding the key, title, text, link and fixed flag
    // joined by '|'. Two calls give equal strings only if all of these and the order match.
    QString out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        out += book.listaParagrafi.keyAt(i) + QLatin1Char('|') + p->titolo + QLatin1Char('|') +
               p->testo + QLatin1Char('|') + p->link + QLatin1Char('|') +
               QString::number(p->fisso) + QLatin1Char('\n');
    }
    return out;
}

/** Where each content's links lead, by title: the same before and after any renumbering. */
QStringList leads(const Book &book)
{
    QStringList out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        QString line = p->titolo + QStringLiteral(" ->");
        // Reads up to 20 link slots and stops at the first 0. Each number is looked up as a key,
        // and "?" stands for a number with no paragraph.
        for (int s = 0; s < 20 && p->link_a[size_t(s)] != 0; ++s) {
            const TParagrafo *t = book.listaParagrafi.byKey(QString::number(p->link_a[size_t(s)]));
            line += QLatin1Char(' ') + (t ? t->titolo : QStringLiteral("?"));
        }
        out << line;
    }
    // Sorting makes the result independent of how the paragraphs are numbered or listed. For
    // example, T1 linking to the paragraphs titled T2 and T3 gives "T1 -> T2 T3" wherever they
    // sit.
    out.sort();
    return out;
}

/** Works the dialog once it is shown, then leaves it through `finish`. */
void onDialog(TmainForm *form, const std::function<void(Tformshuffle *)> &work)
{
    // The zero timer runs the work only once the event loop turns while the dialog is shown. It
    // must therefore be set up before shuffle() is called, which opens the dialog.
    QTimer::singleShot(0, form, [form, work] {
        Tformshuffle *dialog = form->parts().shuffle->dialog();
        QVERIFY(dialog->isVisible());
        work(dialog);
        // A dialog still open after the work is rejected, so shuffle() returns even when a start
        // was refused or never asked for.
        if (dialog->isVisible())
            dialog->reject();
    });
}

void choose(Tformshuffle *dialog, const char *name)
{
    // The radio button is found by object name and checked.
    control<QRadioButton>(dialog, name)->setChecked(true);
}

/** Selects the entries of a list whose numbers are given, and nothing else. */
void select(Tformshuffle *dialog, const char *list, const QList<int> &numbers)
{
    auto *w = control<QListWidget>(dialog, list);
    for (int i = 0; i < w->count(); ++i)
        w->item(i)->setSelected(numbers.contains(w->item(i)->text().trimmed().toInt()));
}

// Returns the texts exactly as the list shows them, padding included.
QStringList entries(Tformshuffle *dialog, const char *list)
{
    auto *w = control<QListWidget>(dialog, list);
    QStringList out;
    for (int i = 0; i < w->count(); ++i)
        out << w->item(i)->text();
    return out;
}

} // namespace

class TstRenumbering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void wholeBookAndUndoBackToUnsavedWork();
    void refusalChangesNothing_data();
    void refusalChangesNothing();
    void exchangeTwoBlocksThroughTheLists();
    void moveBlockToFreeNumbers();
    void dialogChecks_data();
    void dialogChecks();
    void listsKeepNumericOrderAndFreeNumbersOnce();
    void blockOperationCanBeUndone();
    void savingDisablesUndo();
    void undoThatCannotReadItsCopyKeepsTheBook();
    void neverSavedBookKeepsItsCopyInTheStateFolder();
    void largeBookShowsProgress();
    void startQuestion_data();
    void startQuestion();

private:
    // Writes the paragraphs to libro.rfx, starts the window on it and asks for it to be activated.
    // Failing to activate only logs a warning.
    std::unique_ptr<TmainForm> startOn(const QStringList &paragraphs);
    // Each init deletes the previous fake and makes a new one.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstRenumbering::init()
{
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

std::unique_ptr<TmainForm> TstRenumbering::startOn(const QStringList &paragraphs)
{
    const QString path = writeSimpleBook(QStringLiteral("libro.rfx"), paragraphs);
    auto form = start({path});
    if (!showActive(form.get()))
        qWarning("window not active");
    return form;
}

void TstRenumbering::wholeBookAndUndoBackToUnsavedWork()
{
    auto form = startOn(
        {"1|vai al <2> o al <3>", "2|torna al <1>", "3|vai al <4>", "4|fine <1>", "5|<2><3><4>"});
    Book &book = MainFormFixture::book(*form);
    // An edit typed and not saved: undo must bring it back.
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    // The typed text goes to the end of paragraph 1's text and is not saved, as the expected text
    // after undo shows.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, " nuovo");
    QVERIFY(form->parts().document->isModified());
    const QString bookFile = form->parts().document->path();
    // The bytes on disk, used to show that the shuffle does not write the book file.
    const QByteArray onDisk = readBytes(bookFile);

    onDialog(form.get(), [](Tformshuffle *d) {
        // radio3 is the whole-book shuffle: only this choice is followed by the question about
        // paragraph 1.
        choose(d, "radio3");
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    // With no queued answer the question is taken as yes, then the completion message is shown.
    QCOMPARE(m_dialogs->texts(), (QStringList{kFixStart, kDone}));
    const QString beforeText = QStringLiteral("vai al <2> o al <3> nuovo");
    const QStringList expectedLeads{"T1 -> T2 T3", "T2 -> T1", "T3 -> T4", "T4 -> T1",
                                    "T5 -> T2 T3 T4"};
    // After renumbering, every content's links still reach the same titled contents.
    QCOMPARE(leads(book), expectedLeads);
    // The numbers stay 1 to 5: the shuffle moves contents among the existing numbers.
    QCOMPARE(bookNumbers(book), (QList<qint32>{1, 2, 3, 4, 5}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2, 3, 4, 5}));
    QVERIFY(action(form.get(), "Undoshuffle1")->isEnabled());
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(form->parts().document->path(), bookFile);
    QCOMPARE(readBytes(bookFile), onDisk); // the book file itself is not written
    // The undo copy is a file whose path is derived from the book's path.
    const QString copy = shuffle::undoCopyPath(bookFile);
    QVERIFY(QFile::exists(copy));
    QVERIFY(!QFile::exists(bookFile + QStringLiteral("scambio.txt")));

    m_dialogs->clear();
    // Undo first asks for confirmation.
    form->parts().shuffle->undoShuffle();
    QCOMPARE(m_dialogs->texts(), QStringList{"Sicuro di voler tornare indietro?"});
    QCOMPARE(bookNumbers(book), (QList<qint32>{1, 2, 3, 4, 5}));
    // Undo brings back the text typed before the shuffle, " nuovo" included.
    QCOMPARE(paragraph(book, 1)->testo, beforeText);
    QCOMPARE(leads(book), expectedLeads);
    QVERIFY(form->parts().document->isModified()); // as it was just before the shuffle
    QVERIFY(action(form.get(), "Salva1")->isEnabled());
    QCOMPARE(form->parts().document->path(), bookFile);
    QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    // After the undo its copy is removed.
    QVERIFY(!QFile::exists(copy));
}

void TstRenumbering::refusalChangesNothing_data()
{
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<QString>("message");
    QTest::newRow("hole") << QStringList{"1|<2>", "2|<3>", "3|<5>", "5|<1>"}
                          << "Ci sono dei buchi nel LG (primo trovato: 4)!";
    QTest::newRow("link outside the book")
        << QStringList{"1|<2>", "2|<7>"}
        << "Il paragrafo 2 ha un link al paragrafo 7, che non esiste nel libro!";
}

void TstRenumbering::refusalChangesNothing()
{
    QFETCH(QStringList, paragraphs);
    QFETCH(QString, message);
    auto form = startOn(paragraphs);
    Book &book = MainFormFixture::book(*form);
    // Applies pending edits first, so the description taken here matches what the command works
    // on.
    form->parts().session->apply(); // as the command does first
    const QString before = describe(book);
    onDialog(form.get(), [](Tformshuffle *d) {
        choose(d, "radio3");
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    // Yes to fixing paragraph 1 sets no flag when the shuffle is refused.
    QCOMPARE(m_dialogs->texts(), (QStringList{kFixStart, message}));
    QCOMPARE(describe(book), before);
    // A refused shuffle leaves no undo action and no copy, and no ".new" file beside the copy
    // either.
    QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    QVERIFY(!QFile::exists(shuffle::undoCopyPath(form->parts().document->path())));
    QVERIFY(!QFile::exists(shuffle::undoCopyPath(form->parts().document->path()) +
                           QStringLiteral(".new")));
}

void TstRenumbering::exchangeTwoBlocksThroughTheLists()
{
    QStringList paragraphs;
    for (int k = 1; k <= 9; ++k)
        paragraphs << QStringLiteral("%1|%2").arg(k).arg(k == 5 ? "vai al <3>" : "testo");
    auto form = startOn(paragraphs);
    Book &book = MainFormFixture::book(*form);
    onDialog(form.get(), [](Tformshuffle *d) {
        // radio2 selects block operations, and changeblock exchanges the first list with the
        // second.
        choose(d, "radio2");
        choose(d, "changeblock");
        select(d, "listaparagrafi", {3});
        control<QToolButton>(d, "ins_da")->click();
        select(d, "listaparagrafi", {8});
        control<QToolButton>(d, "ins_a")->click();
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    QCOMPARE(m_dialogs->texts(), QStringList{kDone});
    // The contents of 3 and 8 swap, and the link in 5 follows its target from 3 to 8.
    QCOMPARE(paragraph(book, 3)->titolo, QStringLiteral("T8"));
    QCOMPARE(paragraph(book, 8)->titolo, QStringLiteral("T3"));
    QCOMPARE(paragraph(book, 5)->testo, QStringLiteral("vai al <8>"));
}

void TstRenumbering::moveBlockToFreeNumbers()
{
    QStringList paragraphs;
    for (int k = 1; k <= 12; ++k)
        paragraphs << QStringLiteral("%1|%2").arg(k).arg(k == 1 ? "<10> <11>" : "testo");
    auto form = startOn(paragraphs);
    Book &book = MainFormFixture::book(*form);
    QStringList targets;
    onDialog(form.get(), [&targets](Tformshuffle *d) {
        choose(d, "radio2");
        choose(d, "moveblocktoblock");
        select(d, "listaparagrafi", {10, 11});
        control<QToolButton>(d, "ins_da")->click();
        // The target list is filled with the first free numbers after the highest, 12, shown
        // padded as "  13" and "  14".
        targets = entries(d, "a_list");
        // Targets are free numbers: they never go back among the movable paragraphs.
        QVERIFY(!control<QToolButton>(d, "del_a")->isEnabled());
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    QCOMPARE(targets, (QStringList{"  13", "  14"}));
    QCOMPARE(m_dialogs->texts(), QStringList{kDone});
    QCOMPARE(paragraph(book, 13)->titolo, QStringLiteral("T10"));
    QCOMPARE(paragraph(book, 14)->titolo, QStringLiteral("T11"));
    // The old numbers 10 and 11 are gone, and paragraph 1's links now point to 13 and 14.
    QVERIFY(!paragraph(book, 10));
    QVERIFY(!paragraph(book, 11));
    QCOMPARE(paragraph(book, 1)->testo, QStringLiteral("<13> <14>"));
}

void TstRenumbering::dialogChecks_data()
{
    // Each row gives the mode, the numbers put in each block, and the single message expected.
    QTest::addColumn<QString>("mode"); // empty: none chosen
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("no mode") << "" << QList<int>{2} << QList<int>{3}
                             << "Scegliere il tipo di operazione sui blocchi!";
    QTest::newRow("exchange, empty") << "changeblock" << QList<int>{2} << QList<int>{}
                                     << "I blocchi di paragrafi non possono essere vuoti!!";
    QTest::newRow("shuffle and exchange, lengths")
        << "shuffleandchange" << QList<int>{2, 3} << QList<int>{4, 5, 6}
        << "Le due liste devono avere lo stesso numero di elementi!";
    QTest::newRow("shuffle block, empty") << "shufflealone" << QList<int>{} << QList<int>{}
                                          << "Il blocco di paragrafi non può essere vuoto!!";
    QTest::newRow("into the rest, too many")
        << "shuffleblockinbook" << QList<int>{1, 2, 3, 4} << QList<int>{}
        << "Il numero di paragrafi da rimescolare deve essere minore o uguale dei rimanenti!";
}

void TstRenumbering::dialogChecks()
{
    QFETCH(QString, mode);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(QString, message);
    // Seven paragraphs, so the "too many" row, with four in its block, has only three left for the
    // rest.
    auto form = startOn({"1|a", "2|b", "3|c", "4|d", "5|e", "6|f", "7|g"});
    form->parts().session->apply();
    const QString before = describe(MainFormFixture::book(*form));
    bool stayedOpen = false;
    onDialog(form.get(), [&](Tformshuffle *d) {
        choose(d, "radio2");
        // "Rimescola il blocco" is deselected at every opening: no mode is chosen then.
        choose(d, "shufflealone");
        select(d, "listaparagrafi", first);
        control<QToolButton>(d, "ins_da")->click();
        // The mode is chosen after the first block is filled, which is how the rows reach their
        // checks.
        if (!mode.isEmpty())
            choose(d, qPrintable(mode));
        select(d, "listaparagrafi", second);
        control<QToolButton>(d, "ins_a")->click();
        // For the no-mode row the first opening is closed without starting, and the check happens
        // on the next opening.
        if (mode.isEmpty()) {
            d->reject();
            return;
        }
        d->startShuffle();
        // A start refused by the dialog's checks keeps the dialog open.
        stayedOpen = d->isVisible();
    });
    form->parts().shuffle->shuffle();
    if (mode.isEmpty()) {
        // Opened again: no mode is selected now.
        onDialog(form.get(), [&](Tformshuffle *d) {
            QVERIFY(!d->mode());
            select(d, "listaparagrafi", first);
            control<QToolButton>(d, "ins_da")->click();
            d->startShuffle();
            stayedOpen = d->isVisible();
        });
        form->parts().shuffle->shuffle();
    }
    QVERIFY(stayedOpen);
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    // The book is unchanged after the refusal.
    QCOMPARE(describe(MainFormFixture::book(*form)), before);
}

void TstRenumbering::listsKeepNumericOrderAndFreeNumbersOnce()
{
    auto form = startOn({"1|a", "2|b", "4|c", "9|d", "10|e"});
    // Opened twice to show that the lists are rebuilt on each opening, with no entry repeated.
    for (int opening = 0; opening < 2; ++opening) {
        onDialog(form.get(), [](Tformshuffle *d) {
            choose(d, "changeblock");
            QCOMPARE(entries(d, "listaparagrafi"), (QStringList{"1", "2", "4", "9", "10"}));
            // Only the gaps below the highest number, 10, are offered: 3 and 5 to 8, each padded
            // on the left to four characters.
            QCOMPARE(entries(d, "emptyListBox"),
                     (QStringList{"   3", "   5", "   6", "   7", "   8"}));
            select(d, "listaparagrafi", {2, 10});
            control<QToolButton>(d, "ins_da")->click();
            QCOMPARE(entries(d, "da_list"), (QStringList{"2", "10"}));
            QCOMPARE(entries(d, "listaparagrafi"), (QStringList{"1", "4", "9"}));
            select(d, "da_list", {2, 10});
            control<QToolButton>(d, "del_da")->click();
            // Taken back from the block, 2 and 10 return to their numeric places in the list.
            QCOMPARE(entries(d, "listaparagrafi"), (QStringList{"1", "2", "4", "9", "10"}));
            // The dialog keeps its size and place whichever mode hides the second block.
            const QRect frame = d->geometry();
            const QSize hint = d->sizeHint();
            for (const char *mode : {"shufflealone", "moveblocktoblock", "shuffleblockinbook",
                                     "shuffleandchange", "changeblock"}) {
                choose(d, mode);
                // Lets the layout changes of the new mode take effect before geometry and size
                // hint are compared.
                QApplication::processEvents();
                QCOMPARE(d->geometry(), frame);
                QCOMPARE(d->sizeHint(), hint);
            }
            d->reject();
        });
        form->parts().shuffle->shuffle();
    }
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstRenumbering::blockOperationCanBeUndone()
{
    auto form = startOn({"1|<2>", "2|<3>", "3|<1>", "4|<4>"});
    Book &book = MainFormFixture::book(*form);
    form->parts().session->apply();
    const QString before = describe(book);
    onDialog(form.get(), [](Tformshuffle *d) {
        choose(d, "radio2");
        choose(d, "shufflealone");
        // All four paragraphs form the block, so the whole book is shuffled through the block
        // path.
        select(d, "listaparagrafi", {1, 2, 3, 4});
        control<QToolButton>(d, "ins_da")->click();
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    QCOMPARE(m_dialogs->texts(), QStringList{kDone});
    QVERIFY(action(form.get(), "Undoshuffle1")->isEnabled());
    form->parts().shuffle->undoShuffle();
    QCOMPARE(describe(book), before);
    // The book was unmodified before the shuffle, so after undo it is unmodified again.
    QVERIFY(!form->parts().document->isModified());
}

void TstRenumbering::savingDisablesUndo()
{
    auto form = startOn({"1|<2>", "2|<1>"});
    onDialog(form.get(), [](Tformshuffle *d) {
        choose(d, "radio3");
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    const QString copy = shuffle::undoCopyPath(form->parts().document->path());
    QVERIFY(QFile::exists(copy));
    // Saving the book removes the undo copy and disables the undo action.
    form->parts().files->save();
    QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    QVERIFY(!QFile::exists(copy));
}

void TstRenumbering::undoThatCannotReadItsCopyKeepsTheBook()
{
    auto form = startOn({"1|<2>", "2|<3>", "3|<1>"});
    // Without the history of steps the copy on disk is the only way back.
    form->parts().document->setHistoryLimit(0);
    Book &book = MainFormFixture::book(*form);
    onDialog(form.get(), [](Tformshuffle *d) {
        choose(d, "radio3");
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    const QString renumbered = describe(book);
    const QString copy = shuffle::undoCopyPath(form->parts().document->path());
    // Overwrites the undo copy with content its reader rejects.
    writeBytes(copy, "HEADER3\r\nRFX:x\r\nT\r\nV\r\nA\r\nS:<:>:\r\nEND_HEADER\r\nuno\r\n");
    m_dialogs->clear();
    form->parts().shuffle->undoShuffle();
    // The failed undo leaves the book as it was after renumbering.
    QCOMPARE(describe(book), renumbered);
    // Two messages: the confirmation question, then the error beginning with the fixed prefix and
    // quoting the reader's complaint.
    QCOMPARE(m_dialogs->texts().size(), 2);
    QVERIFY(
        m_dialogs->texts().last().startsWith(QStringLiteral("Impossibile annullare lo shuffle: ")));
    QVERIFY(m_dialogs->texts().last().contains(QStringLiteral("'uno' is not a valid integer")));
    QVERIFY(form->parts().document->isModified());
}

void TstRenumbering::neverSavedBookKeepsItsCopyInTheStateFolder()
{
    auto form = start();
    QVERIFY(showActive(form.get()));
    // Starts paragraph 1 in a window with no book file, then types a link to 2 into it.
    typeNumber(form.get(), QStringLiteral("1"), true);
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    QTest::keyClicks(edit, "vai al <2>");
    form->parts().session->apply();
    // The book holds two paragraphs once the edit is applied.
    QCOMPARE(MainFormFixture::book(*form).listaParagrafi.count(), 2);
    QVERIFY(form->parts().document->path().isEmpty());
    onDialog(form.get(), [](Tformshuffle *d) {
        choose(d, "radio3");
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    QCOMPARE(m_dialogs->texts(), (QStringList{kFixStart, kDone}));
    // With no book path, the undo copy is placed under the test's home folder.
    const QString copy = shuffle::undoCopyPath(QString());
    QVERIFY(copy.startsWith(TestEnv::current().home()));
    QVERIFY(QFile::exists(copy));
    form->parts().shuffle->undoShuffle();
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("vai al <2>"));
    QVERIFY(form->parts().document->path().isEmpty());
    QVERIFY(!QFile::exists(copy));
}

void TstRenumbering::largeBookShowsProgress()
{
    // Exactly as many paragraphs as the size from which progress is shown.
    const int n = ShuffleCommand::kProgressFrom;
    QStringList paragraphs;
    // A ring: each paragraph k links to k % n + 1, so the last links back to 1.
    for (int k = 1; k <= n; ++k)
        paragraphs << QStringLiteral("%1|vai al <%2>").arg(k).arg(k % n + 1);
    auto form = startOn(paragraphs);
    // Stays -1 until the progress dialog is first seen visible, then keeps the value it showed at
    // that moment.
    int seenAt = -1;
    QTimer watch;
    // A zero-interval timer checks on every turn of the event loop while the shuffle runs.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, form.get(), [&] {
        auto *progress = form->findChild<QProgressDialog *>(QStringLiteral("shuffleprogress"));
        if (progress && progress->isVisible() && seenAt < 0)
            seenAt = progress->value();
    });
    onDialog(form.get(), [&watch](Tformshuffle *d) {
        choose(d, "radio3");
        // Started only just before the shuffle, so no check runs before there is any work to
        // watch.
        watch.start();
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    watch.stop();
    QVERIFY(seenAt >= 0);
    QCOMPARE(m_dialogs->texts(), (QStringList{kFixStart, kDone}));
    // The progress dialog no longer exists once the shuffle is over.
    QVERIFY(!form->findChild<QProgressDialog *>(QStringLiteral("shuffleprogress")));
    // Every paragraph still leads to the next content round the ring.
    const Book &book = MainFormFixture::book(*form);
    for (int i = 0; i < n; ++i) {
        const TParagrafo *p = book.listaParagrafi.at(i);
        const TParagrafo *next = book.listaParagrafi.byKey(QString::number(p->link_a[0]));
        // The title numbers, read after the "T", must still follow the ring: Tk leads to T(k % n +
        // 1).
        QCOMPARE(next->titolo.mid(1).toInt(), p->titolo.mid(1).toInt() % n + 1);
    }
}

void TstRenumbering::startQuestion_data()
{
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<bool>("wholeBook");
    // The answers queued for the question. An empty list leaves the default, yes.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("fixedAfter");
    const QStringList ring{"1|vai al <2>", "2|vai al <3>", "3|vai al <4>",
                           "4|vai al <5>", "5|vai al <6>", "6|vai al <1>"};
    QTest::newRow("yes, the default") << ring << true << QList<bool>{} << true << true;
    QTest::newRow("no") << ring << true << QList<bool>{false} << true << false;
    QTest::newRow("block operation") << ring << false << QList<bool>{} << false << false;
}

void TstRenumbering::startQuestion()
{
    QFETCH(QStringList, paragraphs);
    QFETCH(bool, wholeBook);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, fixedAfter);
    auto form = startOn(paragraphs);
    Book &book = MainFormFixture::book(*form);
    // Kept to show that undo restores the modified state as it was before.
    const bool wasModified = form->parts().document->isModified();
    m_dialogs->answers = answers;
    onDialog(form.get(), [wholeBook](Tformshuffle *d) {
        if (wholeBook) {
            choose(d, "radio3");
        } else {
            choose(d, "radio2");
            choose(d, "changeblock");
            select(d, "listaparagrafi", {2});
            control<QToolButton>(d, "ins_da")->click();
            select(d, "listaparagrafi", {5});
            control<QToolButton>(d, "ins_a")->click();
        }
        d->startShuffle();
    });
    form->parts().shuffle->shuffle();
    const QStringList expected = asked ? QStringList{kFixStart, kDone} : QStringList{kDone};
    QCOMPARE(m_dialogs->texts(), expected);
    QCOMPARE(paragraph(book, 1)->fisso, fixedAfter);
    // A fixed paragraph 1 keeps its content.
    if (fixedAfter)
        QCOMPARE(paragraph(book, 1)->titolo, QStringLiteral("T1"));
    QVERIFY(form->parts().document->isModified());
    // Undo gives back the book as it was, without the new flag.
    m_dialogs->clear();
    form->parts().shuffle->undoShuffle();
    // Undo removes the fixed flag that the yes answer had set.
    QVERIFY(!paragraph(book, 1)->fisso);
    QCOMPARE(paragraph(book, 1)->titolo, QStringLiteral("T1"));
    QCOMPARE(form->parts().document->isModified(), wasModified);

    // With paragraph 1 fixed the question is not asked again.
    if (fixedAfter) {
        // The flag is set directly, so the next whole-book shuffle starts without the question and
        // paragraph 1 stays T1.
        paragraph(book, 1)->fisso = true;
        m_dialogs->clear();
        onDialog(form.get(), [](Tformshuffle *d) {
            choose(d, "radio3");
            d->startShuffle();
        });
        form->parts().shuffle->shuffle();
        QCOMPARE(m_dialogs->texts(), QStringList{kDone});
        QCOMPARE(paragraph(book, 1)->titolo, QStringLiteral("T1"));
    }
}

RAMIFEX_WIDGET_TEST_MAIN(TstRenumbering)
#include "tst_renumbering.moc"
