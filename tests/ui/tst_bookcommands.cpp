// What the main window does with the book as a whole: open, close, save, save as, a dropped
// file, closing the window, and the questions asked before changes are lost.

#include "mainformfixture.h"

#include "editor/paragraphedit.h"
#include "model/bookfile.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QtTest>
#include <QUrl>

using namespace MainFormFixture;

namespace {
const QString kLoseChanges =
    QStringLiteral("Tutte le modifiche non salvate andranno perse. Continuare?");
const QString kClose = QStringLiteral("La creazione cancellerà i dati precedenti. Continuare?");
const QString kQuit =
    QStringLiteral("Tutte le modifiche non salvate andranno perdute! Continuare?");

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** Reads a book file as the program does, without the window. */
bool readBook(Book &book, const QString &path)
{
    return CaricaLibro(book, path, LoadOptions()).ok();
}
} // namespace

class TstBookCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void openAndCloseAskFirst_data();
    void openAndCloseAskFirst();
    void saveBacksUpOnlyTheBookItWrites_data();
    void saveBacksUpOnlyTheBookItWrites();
    void firstSaveAfterReset_data();
    void firstSaveAfterReset();
    void droppedFiles_data();
    void droppedFiles();
    void closingTheWindow_data();
    void closingTheWindow();
    void unchangedBookSurvivesSaveAsAndReopen();
    void failedSaveKeepsTheBookModified_data();
    void failedSaveKeepsTheBookModified();

private:
    /** Starts the window on a book of paragraphs 1 and 2, as after a shuffle (undo enabled). */
    std::unique_ptr<TmainForm> startOnBook(const QString &path);
    static void typeInEditor(TmainForm *form)
    {
        auto *edit = control<ParagraphEdit>(form, "paragrafoedit");
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, "x");
    }

    FakeUserDialogs *m_dialogs = nullptr;
};

void TstBookCommands::init()
{
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

std::unique_ptr<TmainForm> TstBookCommands::startOnBook(const QString &path)
{
    auto form = start({path});
    if (!showActive(form.get()))
        qWarning("window not active");
    action(form.get(), "Undoshuffle1")->setEnabled(true);
    return form;
}

void TstBookCommands::openAndCloseAskFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("chosen"); // whether the open dialog picks a file
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("outcome"); // kept, emptied or replaced

    QTest::newRow("close without changes, No")
        << "Chiudi1" << false << QList<bool>{false} << true << QStringList{kClose} << "kept";
    QTest::newRow("close without changes, Yes")
        << "Chiudi1" << false << QList<bool>{true} << true << QStringList{kClose} << "emptied";
    QTest::newRow("close with changes, Yes")
        << "Chiudi1" << true << QList<bool>{true} << true << QStringList{kClose} << "emptied";
    QTest::newRow("open without changes")
        << "Carica1" << false << QList<bool>{} << true << QStringList{} << "replaced";
    QTest::newRow("open cancelled in the dialog")
        << "Carica1" << false << QList<bool>{} << false << QStringList{} << "kept";
    QTest::newRow("open with changes, No")
        << "Carica1" << true << QList<bool>{false} << true << QStringList{kLoseChanges} << "kept";
    QTest::newRow("open with changes, Yes") << "Carica1" << true << QList<bool>{true} << true
                                            << QStringList{kLoseChanges} << "replaced";
}

void TstBookCommands::openAndCloseAskFirst()
{
    QFETCH(QString, command);
    QFETCH(bool, modified);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, chosen);
    QFETCH(QStringList, asked);
    QFETCH(QString, outcome);
    const QString first = writeSimpleBook("first.rfx", {"1|uno", "2|due"});
    const QString second = writeSimpleBook("second.rfx", {"5|cinque"});
    auto form = startOnBook(first);
    if (modified)
        typeInEditor(form.get());
    QCOMPARE(form->modificato(), modified);
    m_dialogs->answers = answers;
    if (chosen)
        m_dialogs->openPaths = {second};
    action(form.get(), command.toLatin1().constData())->trigger();

    QCOMPARE(m_dialogs->texts(), asked);
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    QAction *undo = action(form.get(), "Undoshuffle1");
    if (outcome == "kept") {
        QCOMPARE(form->book().m_filename, first);
        QCOMPARE(bookNumbers(form->book()), (QList<qint32>{1, 2}));
        QCOMPARE(form->modificato(), modified);
        QVERIFY(undo->isEnabled());
    } else if (outcome == "emptied") {
        QVERIFY(form->book().m_filename.isEmpty());
        QVERIFY(form->book().listaParagrafi.isEmpty());
        QCOMPARE(form->gridModel()->rowCount(), 0);
        QVERIFY(edit->toPlainText().isEmpty());
        QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
        QVERIFY(!form->modificato());
        QVERIFY(!undo->isEnabled());
        QVERIFY(!action(form.get(), "Salvaconnome1")->isEnabled());
        QVERIFY(!form->bookPictureOpen());
        QCOMPARE(form->sideBarText(), QStringLiteral("Benvenuti in Ramifex!"));
    } else {
        QCOMPARE(form->book().m_filename, second);
        QCOMPARE(bookNumbers(form->book()), QList<qint32>{5});
        QCOMPARE(gridNumbers(*form), QList<qint32>{5});
        QCOMPARE(edit->toPlainText(), QStringLiteral("cinque"));
        QVERIFY(!form->modificato());
        QVERIFY(!undo->isEnabled());
        QVERIFY(form->bookPictureOpen());
    }
    const bool pastTheQuestion = command == "Carica1" && (answers.isEmpty() || answers.first());
    QCOMPARE(m_dialogs->openAsked, pastTheQuestion ? 1 : 0);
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
    const QString copy = dir + "/copia.rfx";
    const QByteArray original = contents(path);
    auto form = startOnBook(path);
    typeInEditor(form.get());
    m_dialogs->savePaths = {copy};
    action(form.get(), command.toLatin1().constData())->trigger();

    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!form->modificato());
    QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    const bool saveAs = command == "Salvaconnome1";
    const QString written = saveAs ? copy : path;
    QCOMPARE(form->book().m_filename, written);
    QCOMPARE(m_dialogs->saveAsked, saveAs ? 1 : 0);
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
    QCOMPARE(paragraph(saved, 1)->testo, QStringLiteral("unox"));
}

void TstBookCommands::firstSaveAfterReset_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("cancelled") << ""
                               << "";
    QTest::newRow("name without extension") << "nuovo"
                                            << "nuovo.rfx";
    QTest::newRow("name with extension") << "nuovo.rfx"
                                         << "nuovo.rfx";
}

void TstBookCommands::firstSaveAfterReset()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    const QString dir =
        TestEnv::current().makeDir("first-save-" + QString::fromLatin1(QTest::currentDataTag()));
    auto form = startOnBook(writeSimpleBook("first.rfx", {"1|uno", "2|due"}));
    action(form.get(), "Chiudi1")->trigger();
    QVERIFY(form->book().listaParagrafi.isEmpty());
    action(form.get(), "Undoshuffle1")->setEnabled(true);
    if (!chosen.isEmpty())
        m_dialogs->savePaths = {dir + '/' + chosen};
    action(form.get(), "Salva1")->trigger();

    QCOMPARE(m_dialogs->saveAsked, 1);
    QCOMPARE(bookNumbers(form->book()), QList<qint32>{1}); // applied from the empty editor
    QVERIFY(paragraph(form->book(), 1)->testo.isEmpty());
    QCOMPARE(gridNumbers(*form), QList<qint32>{1});
    QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    if (written.isEmpty()) {
        QVERIFY(QDir(dir).isEmpty());
        QVERIFY(form->book().m_filename.isEmpty());
        QVERIFY(!form->bookPictureOpen());
    } else {
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{written});
        QCOMPARE(form->book().m_filename, dir + '/' + written);
        QVERIFY(form->bookPictureOpen());
        Book saved;
        QVERIFY(readBook(saved, dir + '/' + written));
        QCOMPARE(bookNumbers(saved), QList<qint32>{1});
        QVERIFY(paragraph(saved, 1)->testo.isEmpty());
    }
}

void TstBookCommands::droppedFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    QTest::newRow("one book") << QStringList{"second.rfx"} << false << QList<bool>{} << false
                              << true;
    QTest::newRow("upper-case extension")
        << QStringList{"BOOK.RFX"} << false << QList<bool>{} << false << false;
    QTest::newRow("two books") << QStringList{"second.rfx", "third.rfx"} << false << QList<bool>{}
                               << false << false;
    QTest::newRow("with changes, No")
        << QStringList{"second.rfx"} << true << QList<bool>{false} << true << false;
    QTest::newRow("with changes, Yes")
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
    for (const QString &f :
         {QStringLiteral("second.rfx"), QStringLiteral("third.rfx"), QStringLiteral("BOOK.RFX")}) {
        const QString path = writeSimpleBook(f, {"5|cinque"});
        if (files.contains(f))
            urls << QUrl::fromLocalFile(path);
    }
    auto form = startOnBook(first);
    if (modified)
        typeInEditor(form.get());
    m_dialogs->answers = answers;

    QMimeData mime;
    mime.setUrls(urls);
    QWidget *viewport = control<ParagraphEdit>(form.get(), "paragrafoedit")->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);

    QCOMPARE(m_dialogs->texts(), asked ? QStringList{kLoseChanges} : QStringList{});
    if (opened) {
        QCOMPARE(form->book().m_filename, TestEnv::current().root() + "/second.rfx");
        QCOMPARE(bookNumbers(form->book()), QList<qint32>{5});
        QCOMPARE(gridNumbers(*form), QList<qint32>{5});
        QVERIFY(!form->modificato());
        QVERIFY(!action(form.get(), "Undoshuffle1")->isEnabled());
    } else {
        QCOMPARE(form->book().m_filename, first);
        QCOMPARE(bookNumbers(form->book()), (QList<qint32>{1, 2}));
        QVERIFY(action(form.get(), "Undoshuffle1")->isEnabled());
    }
}

void TstBookCommands::closingTheWindow_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no changes") << false << QList<bool>{} << true;
    QTest::newRow("changes, No") << true << QList<bool>{false} << false;
    QTest::newRow("changes, Yes") << true << QList<bool>{true} << true;
}

void TstBookCommands::closingTheWindow()
{
    QFETCH(bool, modified);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, closes);
    const QString path = writeSimpleBook("closing.rfx", {"1|uno", "2|due"});
    const QString undo = path + ".undo";
    QFile(undo).open(QIODevice::WriteOnly);
    const QString config = TestEnv::current().home() + "/config.ini";
    const QByteArray configBefore = contents(config);
    auto form = startOnBook(path);
    if (modified)
        typeInEditor(form.get());
    m_dialogs->answers = answers;

    QCOMPARE(form->close(), closes);
    QCOMPARE(m_dialogs->texts(), modified ? QStringList{kQuit} : QStringList{});
    if (closes) {
        QVERIFY(!QFile::exists(undo));
        QVERIFY(contents(config).contains(("lastfile=" + path).toUtf8()));
    } else {
        QVERIFY(form->isVisible());
        QVERIFY(form->modificato());
        QCOMPARE(bookNumbers(form->book()), (QList<qint32>{1, 2}));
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
    QVERIFY(original.listaParagrafi.count() > 5);

    const QString copy = TestEnv::current().root() + "/roundtrip.rfx";
    QFile::remove(copy);
    auto form = startOnBook(example);
    m_dialogs->savePaths = {copy};
    action(form.get(), "Salvaconnome1")->trigger();
    QVERIFY(m_dialogs->texts().isEmpty());
    m_dialogs->openPaths = {copy};
    action(form.get(), "Carica1")->trigger();
    QCOMPARE(form->book().m_filename, copy);

    const Book &reopened = form->book();
    QCOMPARE(reopened.libro_titolo, original.libro_titolo);
    QCOMPARE(reopened.libro_versione, original.libro_versione);
    QCOMPARE(reopened.libro_autore, original.libro_autore);
    QCOMPARE(bookNumbers(reopened), bookNumbers(original));
    for (int i = 0; i < original.listaParagrafi.count(); ++i) {
        const TParagrafo *a = original.listaParagrafi.at(i);
        const TParagrafo *b = reopened.listaParagrafi.at(i);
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
        target = TestEnv::current().root() + "/missing/book.rfx";
        m_dialogs->savePaths = {target};
    }
    action(form.get(), command.toLatin1().constData())->trigger();

    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Error);
    QVERIFY2(m_dialogs->shown.first().text.startsWith(target + ": "),
             qPrintable(m_dialogs->shown.first().text));
    QVERIFY(!QFile::exists(target));
    QVERIFY(form->modificato());
    QCOMPARE(form->windowTitle(), form->expectedCaption());
    QVERIFY(form->windowTitle().endsWith("  -  file modificato"));
    QVERIFY(action(form.get(), "Salva1")->isEnabled());
    QCOMPARE(form->book().m_filename, path);
}

RAMIFEX_WIDGET_TEST_MAIN(TstBookCommands)
#include "tst_bookcommands.moc"
