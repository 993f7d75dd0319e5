// What the main window does with the book as a whole: open, close, save, save as, a dropped
// file, closing the window, and the questions asked before changes are lost.

#include "mainformfixture.h"

#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "ui/editor/paragraphedit.h"

#include <QDir>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTableView>
#include <QtTest>
#include <QUrl>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace MainFormFixture;

namespace {
// The exact question the fake dialogs record when a modified book is about to be lost; rows
// compare the recorded texts against it word for word, so any change to the window's wording must
// be made here too.
const QString kSaveChanges = QStringLiteral("Il libro è stato modificato. Salvare le modifiche?");
using Choice = UserDialogs::SaveChoice;

// Returns the raw bytes of a file, or an empty array when it cannot be opened, so a missing file
// and an empty one compare the same; backups are checked byte for byte through this.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** Reads a book file as the program does, without the window. */
bool readBook(Book &book, const QString &path)
{
    // Loads with default options and reports only success; the parsed book comes back through the
    // reference, so callers check the bool before reading paragraphs.
    return CaricaLibro(book, path, LoadOptions()).ok();
}
} // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows its namesake
// reads with QFETCH; init runs before every case and every row, so no case sees another's dialog
// answers or settings.
class TstBookCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh fake dialog object drops the texts, queued answers and counters of the previous row,
    // and rewriting the configuration keeps remembered state from leaking between cases.
    void init();
    void openAndCloseAskFirst_data();
    void openAndCloseAskFirst();
    void saveBacksUpOnlyTheBookItWrites_data();
    void saveBacksUpOnlyTheBookItWrites();
    void firstSaveAfterReset_data();
    void firstSaveAfterReset();
    void droppedFiles_data();
    void droppedFiles();
    void failedOpenKeepsTheOpenBook_data();
    void failedOpenKeepsTheOpenBook();
    void linkErrorsAskedOnceOnOpen();
    void failedSaveLeavesEveryBackup_data();
    void failedSaveLeavesEveryBackup();
    void charactersBeyondTheCodePageSurvive();
    void layoutNoteIsToldOnceForGood();
    void closingTheWindow_data();
    void closingTheWindow();
    void unchangedBookSurvivesSaveAsAndReopen();
    void failedSaveKeepsTheBookModified_data();
    void failedSaveKeepsTheBookModified();
    void backupThatCannotBeMadeIsAsked();
    void saveAsOntoTheBookItselfKeepsItsBackup();

private:
    /** Starts the window on a book of paragraphs 1 and 2, as after a shuffle (undo enabled). */
    /** Starts on the book at `path`, with an undo copy of a renumbering when `undo`. */
    std::unique_ptr<TmainForm> startOnBook(const QString &path, bool undo = true);
    // Clicks an "x" at the end of the paragraph editor, so the document turns modified the way
    // real typing does it; with the usual first paragraph "uno" the text becomes "unox", which the
    // checks on disk look for.
    static void typeInEditor(TmainForm *form)
    {
        auto *edit = control<ParagraphEdit>(form, "paragrafoedit");
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, "x");
    }

    // The grid row is looked up by paragraph number through the model's rowOfNumero, not by
    // position; ClearAndSelect with Rows replaces any earlier selection with that whole row, which
    // moves the editor and number field to the paragraph.
    static void selectRowOf(TmainForm *form, qint32 numero)
    {
        auto *grid = control<QTableView>(form, "bookGrid");
        grid->selectionModel()->setCurrentIndex(
            form->parts().grid->model()->index(form->parts().grid->model()->rowOfNumero(numero), 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Owned here: created and deleted in init, null only before the first case.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstBookCommands::init()
{
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

std::unique_ptr<TmainForm> TstBookCommands::startOnBook(const QString &path, bool undo)
{
    auto form = start({path});
    // A window that fails to become active only warns, so the case still runs and fails on its own
    // checks if focus matters.
    if (!showActive(form.get()))
        qWarning("window not active");
    // A renumbering that moves nothing (1 stays, the rest is one paragraph at most) leaves an
    // undo copy of a short book: what follows must take "Undo shuffle" away with it.
    RenumberRequest renumber;
    // Paragraph 1 is kept fixed and no work files are written, so on a book of one or two
    // paragraphs the renumbering leaves the numbers as they were.
    renumber.alsoFixed = {1};
    renumber.workFiles = false;
    // Only short books get the undo copy: for a two-paragraph book like first.rfx it is made,
    // while a longer book, such as the example of more than five paragraphs, starts with "Undo
    // shuffle" off.
    if (undo && MainFormFixture::book(*form).listaParagrafi.count() <= 2) {
        if (!form->parts().document->renumber(renumber).ok)
            qWarning("no undo copy");
        // The renumbering marks the document modified; clearing it makes every case start
        // unmodified, and rows that want changes type them afterwards.
        form->parts().document->setModified(false);
    }
    return form;
}

// One row per command and situation: answers feeds yes/no questions, choice the three-way save
// question, and outcome names which group of checks the case applies.
void TstBookCommands::openAndCloseAskFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("choice");  // the answer to Save / Don't save / Cancel, -1 none
    QTest::addColumn<bool>("chosen"); // whether the open dialog picks a file
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("outcome"); // kept, emptied or replaced
    const int save = int(Choice::Save), discard = int(Choice::Discard),
              cancel = int(Choice::Cancel);

    // Nothing would be lost: no question, so a No the author might give never keeps the book.
    QTest::newRow("close without changes, No not asked")
        << "Chiudi1" << false << QList<bool>{false} << -1 << true << QStringList{} << "emptied";
    // Both unchanged-close rows queue an answer that is never asked for; the empty list of asked
    // texts proves no question came, and the book is emptied whatever that answer was.
    QTest::newRow("close without changes, Yes not asked")
        << "Chiudi1" << false << QList<bool>{true} << -1 << true << QStringList{} << "emptied";
    QTest::newRow("close with changes, don't save")
        << "Chiudi1" << true << QList<bool>{} << discard << true << QStringList{kSaveChanges}
        << "emptied";
    QTest::newRow("close with changes, cancel") << "Chiudi1" << true << QList<bool>{} << cancel
                                                << true << QStringList{kSaveChanges} << "kept";
    QTest::newRow("close with changes, save") << "Chiudi1" << true << QList<bool>{} << save << true
                                              << QStringList{kSaveChanges} << "emptied";
    QTest::newRow("open without changes")
        << "Carica1" << false << QList<bool>{} << -1 << true << QStringList{} << "replaced";
    QTest::newRow("open cancelled in the dialog")
        << "Carica1" << false << QList<bool>{} << -1 << false << QStringList{} << "kept";
    QTest::newRow("open with changes, cancel") << "Carica1" << true << QList<bool>{} << cancel
                                               << true << QStringList{kSaveChanges} << "kept";
    QTest::newRow("open with changes, don't save")
        << "Carica1" << true << QList<bool>{} << discard << true << QStringList{kSaveChanges}
        << "replaced";
    QTest::newRow("open with changes, save") << "Carica1" << true << QList<bool>{} << save << true
                                             << QStringList{kSaveChanges} << "replaced";
}

// Builds two books, starts on the first, optionally modifies it, primes the fake dialogs, triggers
// the command by its action name and then checks the recorded questions, the file on disk and the
// window against the expected outcome.
void TstBookCommands::openAndCloseAskFirst()
{
    QFETCH(QString, command);
    QFETCH(bool, modified);
    QFETCH(QList<bool>, answers);
    QFETCH(int, choice);
    QFETCH(bool, chosen);
    QFETCH(QStringList, asked);
    QFETCH(QString, outcome);
    const QString first = writeSimpleBook("first.rfx", {"1|uno", "2|due"});
    const QString second = writeSimpleBook("second.rfx", {"5|cinque"});
    auto form = startOnBook(first);
    if (modified)
        typeInEditor(form.get());
    QCOMPARE(form->parts().document->isModified(), modified);
    m_dialogs->answers = answers;
    // A choice of -1 queues no three-way answer, for rows where the question must not be asked.
    if (choice >= 0)
        m_dialogs->saveChoices = {Choice(choice)};
    // With nothing queued the open dialog picks no file, as when the author cancels it.
    if (chosen)
        m_dialogs->openPaths = {second};
    // Actions are found by object name, so the command string must match the window's action names
    // exactly.
    action(form.get(), command.toLatin1().constData())->trigger();

    QCOMPARE(m_dialogs->texts(), asked);
    Book onDisk; // Save writes the typed text before going on; the other answers write nothing
    // Only the Save answer writes first.rfx before going on, so paragraph 1 reads "unox" exactly
    // in the Save rows and "uno" in all the others, including the rows where nothing was typed.
    QVERIFY(readBook(onDisk, first));
    QCOMPARE(paragraph(onDisk, 1)->testo,
             choice == int(Choice::Save) ? QStringLiteral("unox") : QStringLiteral("uno"));
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    QAction *undo = action(form.get(), "Undoshuffle1");
    // Kept: path, paragraphs, modified flag and the undo copy all stay as they were before the
    // command.
    if (outcome == "kept") {
        QCOMPARE(form->parts().document->path(), first);
        QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2}));
        QCOMPARE(form->parts().document->isModified(), modified);
        QVERIFY(undo->isEnabled());
    } else if (outcome == "emptied") {
        QVERIFY(form->parts().document->path().isEmpty());
        QVERIFY(MainFormFixture::book(*form).listaParagrafi.isEmpty());
        QCOMPARE(form->parts().grid->model()->rowCount(), 0);
        QVERIFY(edit->toPlainText().isEmpty());
        QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
        QVERIFY(!form->parts().document->isModified());
        QVERIFY(!undo->isEnabled());
        QVERIFY(!action(form.get(), "Salvaconnome1")->isEnabled());
        QVERIFY(!form->bookPictureOpen());
        QCOMPARE(form->sideBarText(), QStringLiteral("Benvenuti in Ramifex!"));
    } else {
        QCOMPARE(form->parts().document->path(), second);
        QCOMPARE(bookNumbers(MainFormFixture::book(*form)), QList<qint32>{5});
        QCOMPARE(gridNumbers(*form), QList<qint32>{5});
        QCOMPARE(edit->toPlainText(), QStringLiteral("cinque"));
        QVERIFY(!form->parts().document->isModified());
        QVERIFY(!undo->isEnabled());
        QVERIFY(form->bookPictureOpen());
    }
    // Only Carica1 shows the open dialog, and not once the save question was cancelled; "open
    // cancelled in the dialog" still counts one, since the dialog was shown and merely returned no
    // file.
    const bool pastTheQuestion = command == "Carica1" && choice != int(Choice::Cancel);
    QCOMPARE(m_dialogs->openAsked, pastTheQuestion ? 1 : 0);
}

void TstBookCommands::failedOpenKeepsTheOpenBook_data()
{
    // The bytes written raw into bad.rfx, the yes/no answers to queue, and the ending the last
    // shown text must have.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("shown"); // the end of the last text shown
    // A book header and one paragraph numbered 4 whose text holds a good link <7> and a bad one
    // <x>.
    const QByteArray head = "HEADER3\r\nRFX:x\r\nT\r\n1\r\nA\r\nS:<:>:\r\nEND_HEADER\r\n";
    const QByteArray record = "4\r\nT4\r\n\r\nFLAGS:000\r\n\r\nBEGIN\r\nvai al <7> <x>\r\n"
                              "END\r\nBEGIN_STREAM\r\n\r\nEND_STREAM\r\n";
    // The header plus only the first 40 bytes of the record, so the file ends in the middle of a
    // paragraph.
    QTest::newRow("truncated") << head + record.left(40) << QList<bool>{}
                               << "[ Fine inattesa del file ]";
    // Bytes that are not a book at all; the check on "IHDR" makes sure none of them is copied into
    // the message shown.
    QTest::newRow("a picture") << QByteArrayLiteral(
                                      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\x08\x06"
                                      "\0\0\0\x5c\x72\xa8\x66\0\0\0\x04sBIT\x08\x08")
                               << QList<bool>{} << "[ Il file non è un libro di Ramifex ]";
    // A complete, readable book whose only fault is the <x> link; answering No to opening it
    // anyway must leave the open book in place.
    QTest::newRow("link error, No")
        << head + record << QList<bool>{false}
        << "[ Errore in un link di paragrafo al n° 4: il link <x> non è un numero ]";
}

// A failed open, whatever its cause, must not touch the book already open: the selected paragraph,
// editor text, number field, picture and undo copy are all checked afterwards.
void TstBookCommands::failedOpenKeepsTheOpenBook()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, shown);
    const QString first = writeSimpleBook("first.rfx", {"1|uno", "2|due"});
    const QString bad = TestEnv::current().root() + "/bad.rfx";
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    auto form = startOnBook(first);
    // Paragraph 2 is made current first, so the later checks on "due" and number 2 prove the
    // selection survived the failed open.
    selectRowOf(form.get(), 2);
    m_dialogs->answers = answers;
    m_dialogs->openPaths = {bad};
    action(form.get(), "Carica1")->trigger();

    QVERIFY(!m_dialogs->texts().isEmpty());
    QVERIFY2(m_dialogs->texts().last().endsWith(shown), qPrintable(m_dialogs->texts().last()));
    QVERIFY(!m_dialogs->texts().last().contains("IHDR"));
    // Only the link-error row queues an answer; its first text is the question about opening
    // anyway, and its last is the error shown after No.
    if (!answers.isEmpty())
        QCOMPARE(m_dialogs->texts().first(),
                 QStringLiteral("Errore in un link di paragrafo al n° 4: il link <x> non è un "
                                "numero. Aprire comunque il libro?"));
    QCOMPARE(form->parts().document->path(), first);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2}));
    QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2}));
    QCOMPARE(control<ParagraphEdit>(form.get(), "paragrafoedit")->toPlainText(),
             QStringLiteral("due"));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 2);
    QVERIFY(form->bookPictureOpen());
    QVERIFY(action(form.get(), "Undoshuffle1")->isEnabled());
}

void TstBookCommands::linkErrorsAskedOnceOnOpen()
{
    // Four faulty paragraphs are one question; a lone symbol is none.
    const QString first = writeSimpleBook("first.rfx", {"1|uno"});
    // Paragraphs 34 to 37 each hold a faulty link, while 38 and 4 hold text the expected message
    // does not count as faults.
    const QString bad =
        writeSimpleBook("faulty.rfx", {"1|vai al <34>", "34|<x>", "35|<y>", "36|<3 >", "37|<>",
                                       "38|Half open <12 then <4>.", "4|vai al <2"});
    auto form = startOnBook(first);
    // One Yes is enough: all four faults come in a single question, and the faulty book then
    // opens.
    m_dialogs->answers = {true};
    m_dialogs->openPaths = {bad};
    action(form.get(), "Carica1")->trigger();
    QCOMPARE(m_dialogs->texts(),
             QStringList{"Errore in un link di paragrafo al n° 34, 35, 36, 37 (34: il link <x> "
                         "non è un numero). Aprire comunque il libro?"});
    QCOMPARE(form->parts().document->path(), bad);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 4, 34, 35, 36, 37, 38}));
    // In paragraph 38 the unclosed "<12" gives no link; only <4> is a target.
    QCOMPARE(DistinctTargets(*paragraph(MainFormFixture::book(*form), 38)), QList<qint32>{4});
}

void TstBookCommands::failedSaveLeavesEveryBackup_data()
{
    QTest::addColumn<QString>("how");
    if (geteuid() != 0) // the superuser writes read-only files all the same
        QTest::newRow("read-only book") << "read-only";
    // A folder with the book's name makes writing fail for any user, so at least this row always
    // runs.
    QTest::newRow("a folder in the book's place") << "folder";
}

// Five backups are written beforehand, each holding its own suffix as text, so any move, overwrite
// or deletion during a failed save shows up as a mismatch.
void TstBookCommands::failedSaveLeavesEveryBackup()
{
    QFETCH(QString, how);
    const QString dir = TestEnv::current().makeDir("backups-" + how);
    const QString path = writeSimpleBook("backups-" + how + "/book.rfx", {"1|uno"});
    const QStringList suffixes{".bak", ".bak1", ".bak2", ".bak3", ".bak4"};
    for (const QString &suffix : suffixes) {
        QFile b(path + suffix);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(suffix.toLatin1());
    }
    auto form = startOnBook(path);
    typeInEditor(form.get());
    // Either way the save fails only after the window has opened the book, so loading itself is
    // unaffected.
    if (how == "read-only") {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    } else {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir).mkdir("book.rfx"));
    }
    // Five failing saves in a row; every one must show its own error, and none may move a backup
    // along.
    for (int attempt = 0; attempt < 5; ++attempt)
        action(form.get(), "Salva1")->trigger();

    // One error per attempt, each marked as an error and starting with the book's path followed by
    // ": ".
    QCOMPARE(m_dialogs->shown.size(), 5);
    for (const auto &s : m_dialogs->shown)
        QVERIFY2(s.icon == UserDialogs::Icon::Error && s.text.startsWith(path + ": "),
                 qPrintable(s.text));
    for (const QString &suffix : suffixes)
        QCOMPARE(contents(path + suffix), suffix.toLatin1());
    // After failing saves the typed change is still unsaved.
    QVERIFY(form->parts().document->isModified());
}

void TstBookCommands::charactersBeyondTheCodePageSurvive()
{
    const QString path = TestEnv::current().root() + "/greek.rfx";
    // Removed first so Save As writes a new file rather than one left over from an earlier run.
    QFile::remove(path);
    auto form = startOnBook(writeSimpleBook("plain.rfx", {"1|uno"}));
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    edit->selectAll();
    edit->insertPlainText(QStringLiteral("Ἐν ἀρχῇ 🐉 Ω"));
    auto *title = control<QLineEdit>(form.get(), "titololibroedit");
    title->setText(QStringLiteral("Niño Ω"));
    // One path for each of the two Save As commands below.
    m_dialogs->savePaths = {path, path};
    action(form.get(), "Salvaconnome1")->trigger();
    // The first save holding such characters tells the author once about the new format.
    QCOMPARE(m_dialogs->texts(), QStringList{"Questo libro contiene caratteri che le versioni "
                                             "precedenti di Ramifex non sanno leggere: viene "
                                             "salvato in un formato che esse non possono aprire."});
    typeInEditor(form.get());
    // A second save of the same kind in the same window adds no further text.
    action(form.get(), "Salvaconnome1")->trigger(); // told once only
    QCOMPARE(m_dialogs->texts().size(), 1);

    // Reopening the saved file must give back the Greek, the symbol and the title unchanged, and
    // loading shows nothing new.
    m_dialogs->openPaths = {path};
    action(form.get(), "Carica1")->trigger();
    QCOMPARE(form->parts().document->path(), path);
    QCOMPARE(title->text(), QStringLiteral("Niño Ω"));
    QCOMPARE(edit->toPlainText(), QStringLiteral("Ἐν ἀρχῇ 🐉 Ωx"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("Ἐν ἀρχῇ 🐉 Ωx"));
    QCOMPARE(m_dialogs->texts().size(), 1);
}

void TstBookCommands::layoutNoteIsToldOnceForGood()
{
    // Appends " Ω" to paragraph 1 and saves; each save must succeed, leaving the document
    // unmodified.
    const auto writeGreek = [](TmainForm *form) {
        auto *edit = control<ParagraphEdit>(form, "paragrafoedit");
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(QStringLiteral(" Ω"));
        action(form, "Salva1")->trigger();
        QVERIFY(!form->parts().document->isModified());
    };
    auto form = startOnBook(writeSimpleBook("note-a.rfx", {"1|uno"}));
    writeGreek(form.get());
    QCOMPARE(m_dialogs->texts().size(), 1);
    // Another book of the same run, then one after a restart: nothing more to tell.
    m_dialogs->openPaths = {writeSimpleBook("note-b.rfx", {"1|uno"})};
    action(form.get(), "Carica1")->trigger();
    writeGreek(form.get());
    // The book was just saved, so closing asks nothing and must succeed.
    QVERIFY(form->close());
    // A new window on a third book, with the same fake dialogs, whose list of texts therefore
    // still holds the first notice.
    form = startOnBook(writeSimpleBook("note-c.rfx", {"1|uno"}));
    writeGreek(form.get());
    // Three books in two windows, and the notice is counted once in total.
    QCOMPARE(m_dialogs->texts().size(), 1);
}

void TstBookCommands::saveBacksUpOnlyTheBookItWrites_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("save") << "Salva1";
    QTest::newRow("save as") << "Salvaconnome1";
}

void TstBookCommands::saveBacksUpOnlyTheBookItWrites()
{
    QFETCH(QString, command);
    const QString dir = TestEnv::current().makeDir("backup-" + command);
    const QString path = writeSimpleBook("backup-" + command + "/book.rfx", {"1|uno", "2|due"});
    // Only Save As uses this queued path; a plain Save writes over the book it has open.
    const QString copy = dir + "/copia.rfx";
    const QByteArray original = contents(path);
    auto form = startOnBook(path);
    typeInEditor(form.get());
    m_dialogs->savePaths = {copy};
    action(form.get(), command.toLatin1().constData())->trigger();

    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!form->parts().document->isModified());
    // Saving drops the undo copy made at startup.
    QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    const bool saveAs = command == "Salvaconnome1";
    const QString written = saveAs ? copy : path;
    QCOMPARE(form->parts().document->path(), written);
    // Save never asks for a path; Save As asks once.
    QCOMPARE(m_dialogs->saveAsked, saveAs ? 1 : 0);
    // A backup is made only of the file being replaced: Save backs up book.rfx, while Save As
    // leaves the original untouched and makes no backup of the new copy.
    QCOMPARE(QFile::exists(path + ".bak"), !saveAs);
    if (saveAs) {
        QCOMPARE(contents(path), original);
        QVERIFY(!QFile::exists(copy + ".bak"));
    } else {
        QCOMPARE(contents(path + ".bak"), original);
    }
    Book saved;
    QVERIFY(readBook(saved, written));
    QCOMPARE(bookNumbers(saved), (QList<qint32>{1, 2}));
    // Either way the written file holds the typed change, with both paragraphs.
    QCOMPARE(paragraph(saved, 1)->testo, QStringLiteral("unox"));
}

void TstBookCommands::firstSaveAfterReset_data()
{
    // The file name the save dialog returns, empty for a cancelled dialog, and the single file
    // expected in the folder afterwards.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("cancelled") << ""
                               << "";
    // A name without extension gets ".rfx" added.
    QTest::newRow("name without extension") << "nuovo"
                                            << "nuovo.rfx";
    QTest::newRow("name with extension") << "nuovo.rfx"
                                         << "nuovo.rfx";
}

void TstBookCommands::firstSaveAfterReset()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // A folder per data tag, so rows never see each other's files.
    const QString dir =
        TestEnv::current().makeDir("first-save-" + QString::fromLatin1(QTest::currentDataTag()));
    // Save is offered on the fresh, empty book.
    auto form = startOnBook(writeSimpleBook("first.rfx", {"1|uno", "2|due"}), false);
    action(form.get(), "Chiudi1")->trigger();
    QVERIFY(MainFormFixture::book(*form).listaParagrafi.isEmpty());
    if (!chosen.isEmpty())
        m_dialogs->savePaths = {dir + '/' + chosen};
    // With no path yet, Save has to ask for one, even for an empty book.
    action(form.get(), "Salva1")->trigger();

    QCOMPARE(m_dialogs->saveAsked, 1);
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)),
             QList<qint32>{1}); // applied from the empty editor
    QVERIFY(paragraph(MainFormFixture::book(*form), 1)->testo.isEmpty());
    QCOMPARE(gridNumbers(*form), QList<qint32>{1});
    QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    // Cancelled: no file is written, and the book stays without path or picture.
    if (written.isEmpty()) {
        QVERIFY(QDir(dir).isEmpty());
        QVERIFY(form->parts().document->path().isEmpty());
        QVERIFY(!form->bookPictureOpen());
    } else {
        // Exactly one file is written, under the expected name, and it reloads as a single empty
        // paragraph 1.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{written});
        QCOMPARE(form->parts().document->path(), dir + '/' + written);
        QVERIFY(form->bookPictureOpen());
        Book saved;
        QVERIFY(readBook(saved, dir + '/' + written));
        QCOMPARE(bookNumbers(saved), QList<qint32>{1});
        QVERIFY(paragraph(saved, 1)->testo.isEmpty());
    }
}

void TstBookCommands::droppedFiles_data()
{
    // Which of the written books are dropped, whether the open book was changed first, how the
    // save question is answered, whether it is asked, and whether the dropped book replaces the
    // open one.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    QTest::newRow("one book") << QStringList{"second.rfx"} << false << QList<bool>{} << false
                              << true;
    // The same book under an upper-case extension is not opened.
    QTest::newRow("upper-case extension")
        << QStringList{"BOOK.RFX"} << false << QList<bool>{} << false << false;
    // Two books dropped at once open neither.
    QTest::newRow("two books") << QStringList{"second.rfx", "third.rfx"} << false << QList<bool>{}
                               << false << false;
    // In these rows answers hold the three-way choice: false queues Cancel and true queues
    // Discard.
    QTest::newRow("with changes, cancel")
        << QStringList{"second.rfx"} << true << QList<bool>{false} << true << false;
    QTest::newRow("with changes, don't save")
        << QStringList{"second.rfx"} << true << QList<bool>{true} << true << true;
}

void TstBookCommands::droppedFiles()
{
    QFETCH(QStringList, files);
    QFETCH(bool, modified);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    const QString first = writeSimpleBook("first.rfx", {"1|uno", "2|due"});
    QList<QUrl> urls;
    // All three files are written for every row; only those named in the row go into the drop.
    for (const QString &f :
         {QStringLiteral("second.rfx"), QStringLiteral("third.rfx"), QStringLiteral("BOOK.RFX")}) {
        const QString path = writeSimpleBook(f, {"5|cinque"});
        if (files.contains(f))
            urls << QUrl::fromLocalFile(path);
    }
    auto form = startOnBook(first);
    if (modified)
        typeInEditor(form.get());
    for (bool yes : answers)
        m_dialogs->saveChoices << (yes ? Choice::Discard : Choice::Cancel);

    // A drag enter and then a drop are sent directly to the editor's viewport at (10, 10) with a
    // copy action, as in a real drag.
    QMimeData mime;
    mime.setUrls(urls);
    QWidget *viewport = control<ParagraphEdit>(form.get(), "paragrafoedit")->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);

    // The save question is asked only when the book was changed and one book was dropped.
    QCOMPARE(m_dialogs->texts(), asked ? QStringList{kSaveChanges} : QStringList{});
    if (opened) {
        QCOMPARE(form->parts().document->path(), TestEnv::current().root() + "/second.rfx");
        QCOMPARE(bookNumbers(MainFormFixture::book(*form)), QList<qint32>{5});
        QCOMPARE(gridNumbers(*form), QList<qint32>{5});
        QVERIFY(!form->parts().document->isModified());
        QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    } else {
        QCOMPARE(form->parts().document->path(), first);
        QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2}));
        QVERIFY(action(form.get(), "Undoshuffle1")->isEnabled());
    }
}

void TstBookCommands::closingTheWindow_data()
{
    // Whether the book was changed, the answer to the save question, whether the save is made to
    // fail, and whether the window must close.
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no changes") << false << -1 << false << true;
    QTest::newRow("changes, cancel") << true << int(Choice::Cancel) << false << false;
    QTest::newRow("changes, don't save") << true << int(Choice::Discard) << false << true;
    QTest::newRow("changes, save") << true << int(Choice::Save) << false << true;
    QTest::newRow("changes, save fails") << true << int(Choice::Save) << true << false;
}

void TstBookCommands::closingTheWindow()
{
    QFETCH(bool, modified);
    QFETCH(int, choice);
    QFETCH(bool, saveFails);
    QFETCH(bool, closes);
    const QString dir = TestEnv::current().makeDir("closing");
    const QString path = writeSimpleBook("closing/closing.rfx", {"1|uno", "2|due"});
    // An empty .undo file beside the book is created here; closing must delete it, and a refused
    // close must leave it.
    const QString undo = path + ".undo";
    QFile(undo).open(QIODevice::WriteOnly);
    // The configuration is read before starting, so a refused close can be shown to write nothing
    // to it.
    const QString config = TestEnv::current().home() + "/config.ini";
    const QByteArray configBefore = contents(config);
    auto form = startOnBook(path);
    if (modified)
        typeInEditor(form.get());
    if (choice >= 0)
        m_dialogs->saveChoices = {Choice(choice)};
    // A folder in the book's place makes the chosen Save fail, and the window must then stay open.
    if (saveFails) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir).mkdir("closing.rfx"));
    }

    // close() reports whether the window accepted the close.
    QCOMPARE(form->close(), closes);
    // value(0) gives an empty string when nothing was shown, so the unmodified row checks that no
    // question came.
    QCOMPARE(m_dialogs->texts().value(0), modified ? kSaveChanges : QString());
    if (closes) {
        QVERIFY(!QFile::exists(undo));
        // On closing the book's path is remembered as the last file.
        QVERIFY(contents(config).contains(("lastfile=" + path).toUtf8()));
        Book onDisk;
        QVERIFY(readBook(onDisk, path));
        // The book on disk holds the typed "x" only when the author chose Save.
        QCOMPARE(paragraph(onDisk, 1)->testo,
                 choice == int(Choice::Save) ? QStringLiteral("unox") : QStringLiteral("uno"));
    } else {
        QVERIFY(form->isVisible());
        QVERIFY(form->parts().document->isModified());
        QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2}));
        QCOMPARE(gridNumbers(*form), (QList<qint32>{1, 2}));
        QCOMPARE(control<ParagraphEdit>(form.get(), "paragrafoedit")->toPlainText(),
                 QStringLiteral("unox"));
        QVERIFY(QFile::exists(undo));
        QCOMPARE(contents(config), configBefore);
    }
}

void TstBookCommands::unchangedBookSurvivesSaveAsAndReopen()
{
    const QString example = TestEnv::current().root() + "/example.rfx";
    QFile::remove(example);
    QVERIFY(QFile::copy(QStringLiteral(RAMIFEX_EXAMPLES "/the-lighthouse-keeper.rfx"), example));
    Book original;
    QVERIFY(readBook(original, example));
    // More than five paragraphs, so startOnBook makes no undo copy and the window saves exactly
    // the book it loaded.
    QVERIFY(original.listaParagrafi.count() > 5);

    const QString copy = TestEnv::current().root() + "/roundtrip.rfx";
    QFile::remove(copy);
    auto form = startOnBook(example);
    m_dialogs->savePaths = {copy};
    action(form.get(), "Salvaconnome1")->trigger();
    // Save As of an unchanged example asks nothing and shows nothing.
    QVERIFY(m_dialogs->texts().isEmpty());
    m_dialogs->openPaths = {copy};
    action(form.get(), "Carica1")->trigger();
    QCOMPARE(form->parts().document->path(), copy);

    const Book &reopened = MainFormFixture::book(*form);
    QCOMPARE(reopened.libro_titolo, original.libro_titolo);
    QCOMPARE(reopened.libro_versione, original.libro_versione);
    QCOMPARE(reopened.libro_autore, original.libro_autore);
    // The same numbers in the same order, so paragraphs can be compared by position below.
    QCOMPARE(bookNumbers(reopened), bookNumbers(original));
    for (int i = 0; i < original.listaParagrafi.count(); ++i) {
        const TParagrafo *a = original.listaParagrafi.at(i);
        const TParagrafo *b = reopened.listaParagrafi.at(i);
        // Names the paragraph in the failure message, so a mismatch shows where it is.
        const QByteArray where = "paragraph " + QByteArray::number(a->numero);
        QVERIFY2(b->titolo == a->titolo, where);
        QVERIFY2(b->testo == a->testo, where);
        QVERIFY2(b->link == a->link, where);
        QVERIFY2(b->link_a == a->link_a, where);
        QVERIFY2(b->fisso == a->fisso && b->morte == a->morte && b->finale == a->finale, where);
    }
}

void TstBookCommands::failedSaveKeepsTheBookModified_data()
{
    // Save fails because the book's folder is deleted after opening; Save As fails because the
    // chosen folder does not exist.
    QTest::addColumn<QString>("command");
    QTest::newRow("save into a vanished folder") << "Salva1";
    QTest::newRow("save as into a missing folder") << "Salvaconnome1";
}

void TstBookCommands::failedSaveKeepsTheBookModified()
{
    QFETCH(QString, command);
    const QString dir = TestEnv::current().makeDir("failing-" + command);
    const QString path = writeSimpleBook("failing-" + command + "/book.rfx", {"1|uno"});
    auto form = startOnBook(path);
    typeInEditor(form.get());
    QString target = path;
    if (command == "Salva1") {
        QVERIFY(QDir(dir).removeRecursively());
    } else {
        // Save As aims at a folder that was never made.
        target = TestEnv::current().root() + "/missing/book.rfx";
        m_dialogs->savePaths = {target};
    }
    action(form.get(), command.toLatin1().constData())->trigger();

    // One error, naming the path that could not be written.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Error);
    QVERIFY2(m_dialogs->shown.first().text.startsWith(target + ": "),
             qPrintable(m_dialogs->shown.first().text));
    // The failed save leaves no file behind.
    QVERIFY(!QFile::exists(target));
    QVERIFY(form->parts().document->isModified());
    // Caption, modified mark and Save action all still show the unsaved change.
    QCOMPARE(form->windowTitle(), form->expectedCaption());
    QVERIFY(form->isWindowModified());
    QVERIFY(action(form.get(), "Salva1")->isEnabled());
    // A failed Save As keeps the book on its old path.
    QCOMPARE(form->parts().document->path(), path);
}

void TstBookCommands::backupThatCannotBeMadeIsAsked()
{
    TestEnv::current().makeDir("nobackup");
    const QString path = writeSimpleBook("nobackup/book.rfx", {"1|uno"});
    const QStringList suffixes{".bak", ".bak1", ".bak2", ".bak3", ".bak4"};
    // Five backups with their suffix as content, as in failedSaveLeavesEveryBackup.
    for (const QString &suffix : suffixes)
        writeBytes(path + suffix, suffix.toLatin1());
    auto form = startOnBook(path);
    typeInEditor(form.get());
    // The file on disk has grown past what may still be written: its copy cannot be made (a
    // file size limit stands for a full disk), while the small new book can.
    const QByteArray large(64 * 1024, 'o');
    // The book grows to 64 KiB, four times the 16 KiB limit set below, so copying it to a backup
    // cannot finish, while the one short paragraph still fits.
    writeBytes(path, large);
    rlimit was{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
    // By default going over the file size limit kills the process with SIGXFSZ; ignored, the write
    // fails instead, and the program can report it.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    small.rlim_cur = 16 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Limit and handler are put back when the scope ends, also when a failed check returns early,
    // so later cases can write freely.
    const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &was);
        ::signal(SIGXFSZ, oldHandler);
    });

    // The first answer is No: nothing may be written, the large book and every backup keep their
    // bytes, and the change stays unsaved.
    m_dialogs->answers = {false};
    action(form.get(), "Salva1")->trigger();
    QCOMPARE(m_dialogs->shown.size(), 1);
    const auto &asked = m_dialogs->shown.first();
    // The author is asked, and the question defaults to No.
    QVERIFY(asked.question && asked.defaultNo);
    QVERIFY2(asked.text.startsWith("Impossibile creare la copia di sicurezza del libro: ") &&
                 asked.text.endsWith("\nSalvare il libro senza copia di sicurezza?"),
             qPrintable(asked.text));
    QCOMPARE(contents(path), large);
    for (const QString &suffix : suffixes)
        QCOMPARE(contents(path + suffix), suffix.toLatin1());
    QVERIFY(form->parts().document->isModified());

    // Yes saves the book without any backup, and the existing backups still keep their bytes.
    m_dialogs->answers = {true};
    action(form.get(), "Salva1")->trigger();
    QCOMPARE(m_dialogs->shown.size(), 2);
    Book saved;
    QVERIFY(readBook(saved, path));
    QCOMPARE(paragraph(saved, 1)->testo, QStringLiteral("unox"));
    for (const QString &suffix : suffixes)
        QCOMPARE(contents(path + suffix), suffix.toLatin1());
    QVERIFY(!form->parts().document->isModified());
}

void TstBookCommands::saveAsOntoTheBookItselfKeepsItsBackup()
{
    TestEnv::current().makeDir("saveasself");
    const QString path = writeSimpleBook("saveasself/book.rfx", {"1|uno"});
    // A symbolic link to the book, in the same folder, under another name.
    const QString link = QFileInfo(path).absolutePath() + "/link.rfx";
    QVERIFY(QFile::link(path, link));
    const QByteArray original = contents(path);
    auto form = startOnBook(path);
    typeInEditor(form.get());
    // Chosen by another name, it is still the book: replacing it is a save, with its backup.
    m_dialogs->savePaths = {link};
    // Save As to the link is treated as saving the book itself: nothing is asked, a .bak with the
    // old bytes is made, the path stays the real one, and the link is still a link.
    action(form.get(), "Salvaconnome1")->trigger();
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(contents(path + ".bak"), original);
    QCOMPARE(form->parts().document->path(), path);
    QVERIFY(QFileInfo(link).isSymLink());
    Book saved;
    QVERIFY(readBook(saved, path));
    QCOMPARE(paragraph(saved, 1)->testo, QStringLiteral("unox"));
}

RAMIFEX_WIDGET_TEST_MAIN(TstBookCommands)
#include "tst_bookcommands.moc"
