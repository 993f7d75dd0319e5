// Recovery copies of the open book: written while it is modified, gone once it is saved or given
// up, and offered at the next start when the program did not end normally.

#include "mainformfixture.h"

#include "core/model/bookfile.h"
#include "core/recovery/recoverystore.h"
#include "ui/editor/paragraphedit.h"
#include "ui/recovery/autosave.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace MainFormFixture;

namespace {

// These are the beginnings of the program's messages, matched against the texts the fake dialogs
// record. They cover the question after an unclean end, the one for a copy kept by a clean end,
// the note that the book file is newer, the delete question and the save question.
const QString kRecoverStart =
    QStringLiteral("Ramifex non è stato chiuso correttamente. Recuperare le modifiche al libro\n");
const QString kKeptStart = QStringLiteral(
    "Ramifex è stato chiuso correttamente, ma è rimasta una copia di recupero. Recuperare le "
    "modifiche al libro\n");
const QString kNewerBook =
    QStringLiteral("Il file del libro è stato modificato dopo questa copia, alle ");
const QString kDeleteCopy = QStringLiteral("Eliminare la copia di recupero?");
const QString kSaveChanges = QStringLiteral("Il libro è stato modificato. Salvare le modifiche?");

QString recoveryDir()
{
    // Copies live in a folder under the isolated home, which init() wipes before each test.
    return TestEnv::current().home() + QStringLiteral("/recovery");
}

/** The files of the recovery folder but the locks. */
QStringList copies()
{
    // Each copy is a pair, a book file and a JSON description, so one copy counts as two entries.
    // Sorting by name keeps the comparisons stable.
    return QDir(recoveryDir())
        .entryList({QStringLiteral("*.rfx"), QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

void writeConfigWith(const QByteArray &extra)
{
    // USE_SPLASH=0 is always set so starts show no splash screen; `extra` adds lines in the same
    // CR LF form.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\n" + extra);
}

/**
 * A copy left by a run that ended without closing (its lock left behind, as a crash leaves it),
 * or with `crashed` false kept by a run that ended normally: one paragraph holding `text`.
 */
RecoveryStore::Files leaveCopy(const QString &bookPath, const QString &text,
                               const QDateTime &time = QDateTime::currentDateTimeUtc(),
                               bool crashed = true)
{
    // The book has a single paragraph numbered 1, stored under the key "1".
    Book book;
    auto p = std::make_unique<TParagrafo>();
    p->numero = 1;
    p->testo = text;
    book.listaParagrafi.append(QStringLiteral("1"), std::move(p));
    RecoveryStore::Files files;
    {
        // The block bounds the store's life, so its lock is released before any lock is written
        // back by hand.
        RecoveryStore earlier(recoveryDir());
        files = earlier.prepare(bookPath);
        RecoveryStore::writeCopy(book, SaveOptions(), files, bookPath, time);
    } // a run that ends lets go of its lock
    // With `crashed` set, a lock named after the copy's id is recreated, so the copy looks as if
    // its run never ended. Without it, the copy looks kept by a clean end.
    if (crashed)
        writeBytes(recoveryDir() + "/" + files.id + ".lock",
                   "99999999\nramifex\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    return files;
}

/** Text typed at the end of the paragraph in the editor, not applied. */
void typeInEditor(TmainForm *form, const QString &text)
{
    auto *edit = control<ParagraphEdit>(form, "paragrafoedit");
    // The caret goes to the end first, so the typed text follows the paragraph: "uno <2>" plus "x"
    // gives "uno <2>x".
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, text);
}

void writeCopyNow(TmainForm *form)
{
    // The wait makes sure the write has finished before the recovery folder is inspected.
    form->parts().autosave->writeNow();
    form->parts().autosave->waitForWrite();
}

} // namespace

class TstAutosave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copiesOnlyWhileModified_data();
    void copiesOnlyWhileModified();
    void timerWritesTheCopy();
    void copyHoldsTheTypedTextAndLeavesTheEditorAlone();
    void copyGoesWithTheChanges_data();
    void copyGoesWithTheChanges();
    void leftCopyIsRecovered();
    void declinedCopy_data();
    void declinedCopy();
    void unreadableCopyIsReportedAndKept_data();
    void unreadableCopyIsReportedAndKept();
    void severalCopiesNewestFirst();
    void copyIsOfferedAsWhatItIs_data();
    void copyIsOfferedAsWhatItIs();
    void keptCopyOutlivesTheWindow();
    void realProgramKilledIsRecovered();
    void realProgramEndedBySignalKeepsTheWork_data();
    void realProgramEndedBySignalKeepsTheWork();
    void realProgramKeptCopyNeverReplacesNewerWork();

private:
    std::unique_ptr<TmainForm> startOnBook();

    FakeUserDialogs *m_dialogs = nullptr;
    QString m_book;
};

void TstAutosave::init()
{
    // Each test gets a new fake dialogs object and an emptied recovery folder, so recorded texts,
    // answers and copies do not carry over to the next test.
    delete m_dialogs;
    m_dialogs = new FakeUserDialogs;
    QDir(recoveryDir()).removeRecursively();
    writeConfig();
    // The first paragraph, "uno <2>", links to the second. Several tests look for that text to
    // tell the saved book from a copy.
    m_book = writeSimpleBook(QStringLiteral("libro.rfx"),
                             {QStringLiteral("1|uno <2>"), QStringLiteral("2|due")});
}

void TstAutosave::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

std::unique_ptr<TmainForm> TstAutosave::startOnBook()
{
    auto form = start({m_book});
    // An inactive window only produces a warning, and the test goes on.
    if (!showActive(form.get()))
        qWarning("window not active");
    return form;
}

void TstAutosave::copiesOnlyWhileModified_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("copies");
    // With no setting the default interval applies, and 0 turns copies off.
    QTest::newRow("default") << QByteArray() << true;
    QTest::newRow("every 5 seconds") << QByteArray("AUTOSAVE_SECONDS=5\r\n") << true;
    QTest::newRow("off") << QByteArray("AUTOSAVE_SECONDS=0\r\n") << false;
}

void TstAutosave::copiesOnlyWhileModified()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, copies);
    writeConfigWith(setting);
    auto form = startOnBook();
    QTimer *timer = form->parts().autosave->timer();
    // The timer runs only while the book is modified, so it is idle right after opening, and a
    // forced write of an unmodified book leaves nothing.
    QVERIFY(!timer->isActive());
    writeCopyNow(form.get());
    QCOMPARE(::copies(), QStringList()); // unmodified: nothing to keep

    typeInEditor(form.get(), QStringLiteral("x"));
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(timer->isActive(), copies);
    // The interval is the setting in milliseconds: AUTOSAVE_SECONDS=5 gives 5000.
    if (copies)
        QCOMPARE(timer->interval(), form->settings().get().config.autosave_seconds * 1000);
    writeCopyNow(form.get());
    // Even a forced write leaves nothing when copies are off. Otherwise it leaves one copy, which
    // is two files.
    QCOMPARE(::copies().size(), copies ? 2 : 0);
}

void TstAutosave::timerWritesTheCopy()
{
    writeConfigWith("AUTOSAVE_SECONDS=1\r\n");
    auto form = startOnBook();
    // With a one-second interval the copy should come within the five-second wait. The signal's
    // first argument reports whether the write succeeded.
    QSignalSpy written(form->parts().autosave, &Autosave::copyWritten);
    typeInEditor(form.get(), QStringLiteral("x"));
    QVERIFY(written.wait(5000));
    QCOMPARE(written.first().first().toBool(), true);
    QCOMPARE(::copies().size(), 2);
}

void TstAutosave::copyHoldsTheTypedTextAndLeavesTheEditorAlone()
{
    auto form = startOnBook();
    typeInEditor(form.get(), QStringLiteral(" vai al <7>"));
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    // Moving the caret one step left takes it away from the end, so its position shows whether
    // writing the copy moved it.
    edit->moveCursor(QTextCursor::Left);
    const int caret = edit->textCursor().position();
    const int rows = form->parts().grid->model()->rowCount();
    const QString caption = form->windowTitle();

    writeCopyNow(form.get());

    // The book and the editor are as the author left them.
    QCOMPARE(edit->textCursor().position(), caret);
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("uno <2>"));
    QCOMPARE(MainFormFixture::book(*form).listaParagrafi.count(), 2);
    QCOMPARE(form->parts().grid->model()->rowCount(), rows);
    QCOMPARE(form->parts().document->path(), m_book);
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(form->windowTitle(), caption);
    QVERIFY(edit->document()->isUndoAvailable());

    // The copy holds the editor's unapplied text, and its link to 7 adds a paragraph 7 to the
    // copy's numbers, while the open book keeps its two paragraphs.
    const RecoveryStore::Files files = form->parts().autosave->store().current();
    Book copy;
    QVERIFY(CaricaLibro(copy, files.book, LoadOptions()).ok());
    QCOMPARE(paragraph(copy, 1)->testo, QStringLiteral("uno <2> vai al <7>"));
    QCOMPARE(bookNumbers(copy), (QList<qint32>{1, 2, 7}));
    QFile description(files.description);
    QVERIFY(description.open(QIODevice::ReadOnly));
    // The description records the book's path and an ISO time with milliseconds.
    const QJsonObject info = QJsonDocument::fromJson(description.readAll()).object();
    QCOMPARE(info.value("book").toString(), m_book);
    QVERIFY(QDateTime::fromString(info.value("time").toString(), Qt::ISODateWithMs).isValid());
    QCOMPARE(readBytes(m_book).contains("vai al"), false); // the book file is not touched
}

void TstAutosave::copyGoesWithTheChanges_data()
{
    using Choice = UserDialogs::SaveChoice;
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<UserDialogs::SaveChoice>>("choices");
    QTest::addColumn<bool>("kept");
    // Only a cancelled close or quit keeps the copy. Saving, or closing with Save or Discard,
    // removes both files and the lock.
    QTest::newRow("saved") << "save" << QList<Choice>{} << false;
    QTest::newRow("closed, saving") << "close" << QList<Choice>{Choice::Save} << false;
    QTest::newRow("closed, not saving") << "close" << QList<Choice>{Choice::Discard} << false;
    QTest::newRow("closed, cancelled") << "close" << QList<Choice>{Choice::Cancel} << true;
    QTest::newRow("window closed, not saving") << "quit" << QList<Choice>{Choice::Discard} << false;
    QTest::newRow("window closed, cancelled") << "quit" << QList<Choice>{Choice::Cancel} << true;
}

void TstAutosave::copyGoesWithTheChanges()
{
    QFETCH(QString, how);
    QFETCH(QList<UserDialogs::SaveChoice>, choices);
    QFETCH(bool, kept);
    auto form = startOnBook();
    typeInEditor(form.get(), QStringLiteral("x"));
    writeCopyNow(form.get());
    QCOMPARE(copies().size(), 2);

    // The fake dialogs answer the save question with the queued choices.
    m_dialogs->saveChoices = choices;
    if (how == "save") {
        action(form.get(), "Salva1")->trigger();
        QVERIFY(readBytes(m_book).contains("uno <2>x"));
        // A save also leaves the previous file as a .bak beside the book.
        QVERIFY(QFileInfo::exists(m_book + ".bak"));
    } else if (how == "close") {
        action(form.get(), "Chiudi1")->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList{kSaveChanges});
    } else {
        form->close();
        QCOMPARE(m_dialogs->texts(), QStringList{kSaveChanges});
        // The form is destroyed only after a Discard, as the program would end then. A cancelled
        // quit keeps the window, and with it the copy.
        if (!kept)
            form.reset(); // the program ends
    }
    QCOMPARE(copies().size(), kept ? 2 : 0);
    // The lock is named after the id RecoveryStore::baseId() gives for the book path, and it
    // exists exactly while the copy is kept.
    QCOMPARE(QFileInfo::exists(recoveryDir() + "/" + RecoveryStore::baseId(m_book) + ".lock"),
             kept);
}

void TstAutosave::leftCopyIsRecovered()
{
    const QString last =
        writeSimpleBook(QStringLiteral("ultimo.rfx"), {QStringLiteral("1|ultimo")});
    // lastfile points at another book, so finding m_book open shows that the recovered copy was
    // chosen over the last file.
    writeConfigWith("lastfile=" + last.toUtf8() + "\r\n");
    const RecoveryStore::Files files = leaveCopy(m_book, QStringLiteral("testo recuperato"));

    // No answers are queued, so the question gets its default reply, which here recovers the copy.
    auto form = start();
    QCOMPARE(m_dialogs->shown.size(), 1);
    const QString question = m_dialogs->shown.first().text;
    // The path stands on a line of its own, where nothing cuts it after its leading "/".
    QVERIFY2(question.startsWith(kRecoverStart + m_book + "\nfatte alle "), qPrintable(question));
    // The question ends with the copy's time in hours and minutes, for example "fatte alle
    // 14:05?".
    QVERIFY2(QRegularExpression("\nfatte alle \\d\\d:\\d\\d\\?$").match(question).hasMatch(),
             qPrintable(question));

    QCOMPARE(form->parts().document->path(), m_book);
    QVERIFY(form->parts().document->isModified());
    QCOMPARE(form->windowTitle(), form->expectedCaption());
    QVERIFY(form->isWindowModified());
    QCOMPARE(form->sideBarText(), m_book);
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("testo recuperato"));
    QVERIFY(action(form.get(), "Salva1")->isEnabled());
    // The copy is this run's copy now, until the book is saved.
    QCOMPARE(form->parts().autosave->store().current().id, files.id);
    QVERIFY(form->parts().autosave->timer()->isActive());
    QCOMPARE(copies().size(), 2);

    action(form.get(), "Salva1")->trigger();
    QVERIFY(readBytes(m_book).contains("testo recuperato"));
    // The save writes the recovered text into the book, keeps the old text in .bak and removes the
    // copy.
    QVERIFY(readBytes(m_book + ".bak").contains("uno <2>"));
    QCOMPARE(copies(), QStringList());
}

void TstAutosave::declinedCopy_data()
{
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("No, keep it") << false;
    QTest::newRow("No, delete it") << true;
}

void TstAutosave::declinedCopy()
{
    QFETCH(bool, deleteIt);
    writeConfigWith("lastfile=" + m_book.toUtf8() + "\r\n");
    // An empty book path makes a copy of a book never saved, which the question shows as "(libro
    // mai salvato)".
    leaveCopy(QString(), QStringLiteral("mai salvato"));
    // The first answer declines recovery, and the second answers the delete question.
    m_dialogs->answers = {false, deleteIt};

    auto form = start();
    QCOMPARE(m_dialogs->texts().size(), 2);
    QVERIFY(m_dialogs->texts()[0].startsWith(kRecoverStart + "(libro mai salvato)\nfatte alle "));
    QCOMPARE(m_dialogs->texts()[1], kDeleteCopy);
    QVERIFY(m_dialogs->shown[1].defaultNo); // Enter keeps the rescued text
    // The last book opens as usual.
    QCOMPARE(form->parts().document->path(), m_book);
    QVERIFY(!form->parts().document->isModified());
    QCOMPARE(copies().size(), deleteIt ? 0 : 2);
    form.reset();
    QCOMPARE(copies().size(), deleteIt ? 0 : 2); // a kept copy outlives the run

    // Offered again at the next start.
    m_dialogs->clear();
    // At the next start a kept copy is offered again, giving two dialogs, while a deleted one
    // gives none.
    m_dialogs->answers = {false, false};
    form = start();
    QCOMPARE(m_dialogs->texts().size(), deleteIt ? 0 : 2);
}

void TstAutosave::unreadableCopyIsReportedAndKept_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<QString>("message");
    // Each row spoils one half of a hand-made pair named rotto: either the JSON description, or
    // the book behind a valid description. The row also gives the start of the expected error
    // text.
    QTest::newRow("broken description") << QByteArray("{ broken") << QByteArray("HEADER3\r\n")
                                        << "Impossibile leggere la copia di recupero";
    QTest::newRow("broken copy") << QByteArray(R"({"book": "", "time": "2026-01-01T10:00:00Z"})")
                                 << QByteArray("HEADER3\r\nRFX:x\r\n")
                                 << "Errore nel caricare il libro";
}

void TstAutosave::unreadableCopyIsReportedAndKept()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, book);
    QFETCH(QString, message);
    QDir().mkpath(recoveryDir());
    writeBytes(recoveryDir() + "/rotto.json", description);
    writeBytes(recoveryDir() + "/rotto.rfx", book);
    // Yes is queued so that, when the question is reached, loading the broken copy is attempted.
    m_dialogs->answers = {true};

    auto form = start();
    bool reported = false;
    for (const FakeUserDialogs::Shown &s : m_dialogs->shown)
        reported |= s.icon == UserDialogs::Icon::Error && s.text.startsWith(message) &&
                    s.text.contains("rotto.rfx");
    QVERIFY2(reported, qPrintable(m_dialogs->texts().join('\n')));
    QVERIFY(!form->parts().document->isModified());
    form.reset();
    // The unreadable pair stays byte for byte as it was, and no lock for it outlives the run.
    QCOMPARE(readBytes(recoveryDir() + "/rotto.json"), description);
    QCOMPARE(readBytes(recoveryDir() + "/rotto.rfx"), book);
    QVERIFY(!QFileInfo::exists(recoveryDir() + "/rotto.lock"));
}

void TstAutosave::severalCopiesNewestFirst()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Copies two hours, one minute and one hour old are left in that order, so the order of the
    // offers must come from their times.
    leaveCopy(QStringLiteral("/libri/vecchio.rfx"), "a", now.addSecs(-7200));
    leaveCopy(QStringLiteral("/libri/nuovo.rfx"), "b", now.addSecs(-60));
    leaveCopy(QStringLiteral("/libri/medio.rfx"), "c", now.addSecs(-3600));
    // The answers are No and then No to deleting for the newest copy, followed by Yes for the
    // middle one.
    m_dialogs->answers = {false, false, true};

    auto form = start();
    const QStringList texts = m_dialogs->texts();
    QCOMPARE(texts.size(), 3);
    QVERIFY(texts[0].startsWith(kRecoverStart + "/libri/nuovo.rfx\n"));
    QCOMPARE(texts[1], kDeleteCopy);
    QVERIFY(texts[2].startsWith(kRecoverStart + "/libri/medio.rfx\n"));
    // The second one is recovered; the oldest waits for the next start.
    QCOMPARE(form->parts().document->path(), QStringLiteral("/libri/medio.rfx"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("c"));
    form.reset();
    m_dialogs->clear();
    // The newest and the oldest copies remain, each offered with its delete question, which makes
    // four dialogs in all.
    m_dialogs->answers = {false, false, false, false};
    form = start();
    QCOMPARE(m_dialogs->texts().size(), 4);
    // Both were kept by a run that ended normally, and are offered as such.
    QVERIFY(m_dialogs->texts()[0].startsWith(kKeptStart + "/libri/nuovo.rfx\n"));
    QVERIFY(m_dialogs->texts()[2].startsWith(kKeptStart + "/libri/vecchio.rfx\n"));
}

void TstAutosave::copyIsOfferedAsWhatItIs_data()
{
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<bool>("savedSince");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("recovered");
    QTest::newRow("crashed, Yes") << true << false << QList<bool>{true} << true;
    QTest::newRow("kept, Yes") << false << false << QList<bool>{true} << true;
    QTest::newRow("crashed, book saved since, Yes") << true << true << QList<bool>{true} << true;
    QTest::newRow("kept, book saved since, Enter, Enter")
        << false << true << QList<bool>{} << false;
}

void TstAutosave::copyIsOfferedAsWhatItIs()
{
    QFETCH(bool, crashed);
    QFETCH(bool, savedSince);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, recovered);
    writeConfigWith("lastfile=" + m_book.toUtf8() + "\r\n");
    // The copy is two minutes old. With savedSince, the book's modification time moves to one
    // minute after the copy, which is still a minute in the past.
    const QDateTime copyTime = QDateTime::currentDateTimeUtc().addSecs(-120);
    leaveCopy(m_book, QStringLiteral("copia"), copyTime, crashed);
    if (savedSince) {
        QFile book(m_book);
        QVERIFY(book.open(QIODevice::ReadWrite));
        QVERIFY(book.setFileTime(copyTime.addSecs(60), QFileDevice::FileModificationTime));
    }
    // These are the book's bytes before the start, used later to tell whether a save replaced
    // them.
    const QByteArray saved = readBytes(m_book);
    // An empty answer list leaves each question to its default button, as Enter would.
    m_dialogs->answers = answers;

    auto form = start();
    const FakeUserDialogs::Shown question = m_dialogs->shown.value(0);
    QVERIFY2(question.text.startsWith((crashed ? kRecoverStart : kKeptStart) + m_book),
             qPrintable(question.text));
    QCOMPARE(question.text.contains(kNewerBook), savedSince);
    // When the book is newer than the copy, the question says so and defaults to No.
    QCOMPARE(question.defaultNo, savedSince);
    // A recovery asks only once, while declining adds the delete question.
    QCOMPARE(m_dialogs->texts().size(), recovered ? 1 : 2);
    QCOMPARE(form->parts().document->isModified(), recovered);
    if (!recovered) {
        QCOMPARE(form->parts().document->path(), m_book); // the saved book opens as usual
        QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("uno <2>"));
        QCOMPARE(copies().size(), 2);
        return;
    }
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo, QStringLiteral("copia"));
    // Over a newer book file the copy opens as a new book: a save asks for a name.
    QCOMPARE(form->parts().document->path(), savedSince ? QString() : m_book);
    action(form.get(), "Salva1")->trigger();
    // Only over a newer book does the save ask for a name, and only then is the book file left as
    // it was.
    QCOMPARE(m_dialogs->saveAsked, savedSince ? 1 : 0);
    QCOMPARE(readBytes(m_book) == saved, savedSince);
}

void TstAutosave::keptCopyOutlivesTheWindow()
{
    writeConfigWith("AUTOSAVE_SECONDS=0\r\n"); // no copies of its own: the signal's is written
    auto form = startOnBook();
    typeInEditor(form.get(), QStringLiteral(" tenuto"));
    // keepForNextStart() writes the copy even with no timer running, and takes a lock whose first
    // line is this process's id.
    QVERIFY(form->parts().autosave->keepForNextStart());
    QCOMPARE(copies().size(), 2);
    const QStringList locks = QDir(recoveryDir()).entryList({QStringLiteral("*.lock")});
    QCOMPARE(locks.size(), 1);
    const QByteArray owner = readBytes(recoveryDir() + "/" + locks.first());
    QVERIFY(owner.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    // Whatever follows on the way out, the copy and its lock stay as a crash leaves them.
    action(form.get(), "Salva1")->trigger();
    QVERIFY(!form->parts().document->isModified());
    form.reset();
    QCOMPARE(copies().size(), 2);
    QCOMPARE(readBytes(recoveryDir() + "/" + locks.first()), owner);
    for (const QString &name : copies())
        if (name.endsWith(".rfx"))
            QVERIFY(readBytes(recoveryDir() + "/" + name).contains(" tenuto"));
}

namespace {

/**
 * An X display of its own, so that keys can be typed into the real program with xdotool, and the
 * real program started on it.
 */
class RealDisplay
{
public:
    RealDisplay()
    {
        // The tools are looked up on PATH, and the tests that need them skip when either one is
        // missing.
        m_xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    }
    ~RealDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    bool available() const { return !m_xvfb.isEmpty() && !m_xdotool.isEmpty(); }
    /** Starts the server; false when it gave no display number. */
    bool start()
    {
        // -displayfd 1 makes Xvfb pick a free display and print its number, followed by a newline,
        // on standard output. -noreset stops the server from resetting when its last client
        // leaves.
        m_server.start(m_xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                "tcp", "-noreset"});
        if (!m_server.waitForStarted(10000))
            return false;
        QByteArray number;
        QDeadlineTimer deadline(20000);
        // Output is gathered for up to 20 seconds, until a whole line has arrived.
        while (!number.contains('\n') && !deadline.hasExpired()) {
            m_server.waitForReadyRead(1000);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        m_env = QProcessEnvironment::systemEnvironment();
        // The number becomes DISPLAY, so "5\n" gives ":5", and xcb is forced so the real program
        // draws on this server.
        m_env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    QString xdo(const QStringList &arguments) const
    {
        QProcess tool;
        // xdotool gets the same environment, so it talks to this display.
        tool.setProcessEnvironment(m_env);
        tool.start(m_xdotool, arguments);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    /** The first visible window whose title matches `name`, or empty. */
    QString window(const QString &name) const
    {
        // Only the first id is kept when several windows match.
        return xdo({"search", "--onlyvisible", "--name", name}).section('\n', 0, 0);
    }
    /** Clicks the middle of the window, where the paragraph editor is. */
    void clickMiddle(const QString &id) const
    {
        xdo({"windowfocus", "--sync", id});
        const QString geometry = xdo({"getwindowgeometry", "--shell", id});
        // The --shell output holds lines such as WIDTH=800 and HEIGHT=600, and halving them gives
        // the point 400, 300 within the window.
        const int width = geometry.section("WIDTH=", 1).section('\n', 0, 0).toInt();
        const int height = geometry.section("HEIGHT=", 1).section('\n', 0, 0).toInt();
        xdo({"mousemove", "--window", id, QString::number(width / 2), QString::number(height / 2),
             "click", "1"});
    }
    /** Presses `key` in the window `id`. */
    void key(const QString &id, const QString &key) const
    {
        xdo({"windowfocus", "--sync", id});
        xdo({"key", key});
    }
    void startProgram(QProcess &program, const QStringList &arguments) const
    {
        program.setProcessEnvironment(m_env);
        // The program binary is looked for beside the test binary.
        program.start(QCoreApplication::applicationDirPath() + "/ramifex", arguments);
    }

private:
    QString m_xvfb;
    QString m_xdotool;
    QProcess m_server;
    QProcessEnvironment m_env;
};

bool copyHolds(const QByteArray &text)
{
    // Either file of a copy counts, whether the book or the description.
    for (const QString &name : copies())
        if (readBytes(recoveryDir() + "/" + name).contains(text))
            return true;
    return false;
}

} // namespace

void TstAutosave::realProgramKilledIsRecovered()
{
    RealDisplay display;
    if (!display.available())
        QSKIP("needs Xvfb and xdotool (scripts/install-deps.sh)");
    QVERIFY(display.start());
    auto window = [&](const QString &name) { return display.window(name); };

    writeConfigWith("AUTOSAVE_SECONDS=1\r\n");
    QProcess program;
    display.startProgram(program, {m_book});
    QVERIFY(program.waitForStarted(10000));
    QString main;
    // The main window's title starts with "Ramifex", two spaces and a dash, and the check retries
    // until that window appears.
    QTRY_VERIFY_WITH_TIMEOUT(!(main = window("^Ramifex  -")).isEmpty(), 30000);
    display.clickMiddle(main);
    display.xdo({"type", "--delay", "20", "QWERTYZ"});
    // With a one-second interval the typed text soon reaches a copy. SIGKILL then ends the program
    // with no chance to tidy up, as a crash would.
    QTRY_VERIFY_WITH_TIMEOUT(copyHolds("QWERTYZ"), 20000);
    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QVERIFY(!readBytes(m_book).contains("QWERTYZ"));

    // The next start asks first; Yes, then a save writes the recovered text into the book.
    display.startProgram(program, {});
    QVERIFY(program.waitForStarted(10000));
    QString question;
    // With no book argument, the first window titled exactly "Ramifex" is the recovery question,
    // and Return accepts it. The recovered book's title then ends in "*" because it is modified.
    QTRY_VERIFY_WITH_TIMEOUT(!(question = window("^Ramifex$")).isEmpty(), 30000);
    display.key(question, "Return");
    QTRY_VERIFY_WITH_TIMEOUT(!(main = window("^Ramifex  -.*\\*$")).isEmpty(), 30000);
    display.key(main, "ctrl+s");
    QTRY_VERIFY_WITH_TIMEOUT(readBytes(m_book).contains("QWERTYZ"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(copies(), QStringList(), 10000); // saved: the copy goes
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    // SIGTERM at this point ends the program with a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

void TstAutosave::realProgramKeptCopyNeverReplacesNewerWork()
{
    RealDisplay display;
    if (!display.available())
        QSKIP("needs Xvfb and xdotool (scripts/install-deps.sh)");
    QVERIFY(display.start());
    auto window = [&](const QString &name) { return display.window(name); };
    // The next message box: a window titled "Ramifex" other than `previous`.
    auto nextBox = [&](const QString &previous) {
        // Message boxes share the same title, so the second one is told apart from the first by
        // its window id.
        const QString id = window("^Ramifex$");
        return id == previous ? QString() : id;
    };

    writeConfigWith("AUTOSAVE_SECONDS=1\r\n");
    QProcess program;
    display.startProgram(program, {m_book});
    QVERIFY(program.waitForStarted(10000));
    QString main;
    QTRY_VERIFY_WITH_TIMEOUT(!(main = window("^Ramifex  -")).isEmpty(), 30000);
    display.clickMiddle(main);
    display.xdo({"type", "--delay", "20", " KILLTEST"});
    QTRY_VERIFY_WITH_TIMEOUT(copyHolds("KILLTEST"), 20000);
    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(10000));

    // No to recovering (Escape), then Enter on "delete the copy?": it is kept.
    display.startProgram(program, {m_book});
    QVERIFY(program.waitForStarted(10000));
    QString box;
    QTRY_VERIFY_WITH_TIMEOUT(!(box = window("^Ramifex$")).isEmpty(), 30000);
    // Escape answers No to recovery, and Return then takes the delete question's default, which
    // keeps the copy.
    display.key(box, "Escape");
    QString second;
    QTRY_VERIFY_WITH_TIMEOUT(!(second = nextBox(box)).isEmpty(), 20000);
    display.key(second, "Return");
    QTRY_VERIFY_WITH_TIMEOUT(!(main = window("^Ramifex  -")).isEmpty(), 30000);
    QVERIFY(copyHolds("KILLTEST"));
    // Newer work, saved; then the program ends normally.
    display.clickMiddle(main);
    display.xdo({"type", "--delay", "20", " NEWER"});
    display.key(main, "ctrl+s");
    QTRY_VERIFY_WITH_TIMEOUT(readBytes(m_book).contains("NEWER"), 20000);
    display.key(main, "ctrl+q");
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(copyHolds("KILLTEST"));

    // The kept copy is offered again: Enter, Enter, then a save keeps the newer work.
    display.startProgram(program, {m_book});
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!(box = window("^Ramifex$")).isEmpty(), 30000);
    // The book file is now newer than the copy, so both questions default to No. Pressing Return
    // twice declines and keeps the copy, and ctrl+s then saves the newer work.
    display.key(box, "Return");
    QTRY_VERIFY_WITH_TIMEOUT(!(second = nextBox(box)).isEmpty(), 20000);
    display.key(second, "Return");
    QTRY_VERIFY_WITH_TIMEOUT(!(main = window("^Ramifex  -")).isEmpty(), 30000);
    display.key(main, "ctrl+s");
    display.key(main, "ctrl+q");
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(readBytes(m_book).contains("NEWER"));
    QVERIFY(!readBytes(m_book).contains("KILLTEST"));
    QVERIFY(copyHolds("KILLTEST")); // still there for the author's word
}

void TstAutosave::realProgramEndedBySignalKeepsTheWork_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("questionShown"); // Save / Don't save / Cancel waits on the screen
    // SIGTERM arrives while typing, while SIGHUP and SIGINT arrive with the quit's save question
    // open.
    QTest::newRow("SIGTERM while typing") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP behind the save question") << int(SIGHUP) << true;
    QTest::newRow("SIGINT behind the save question") << int(SIGINT) << true;
}

void TstAutosave::realProgramEndedBySignalKeepsTheWork()
{
    QFETCH(int, signal);
    QFETCH(bool, questionShown);
    RealDisplay display;
    if (!display.available())
        QSKIP("needs Xvfb and xdotool (scripts/install-deps.sh)");
    QVERIFY(display.start());
    auto window = [&](const QString &name) { return display.window(name); };

    writeConfigWith("AUTOSAVE_SECONDS=0\r\n"); // the copy can only come from the signal
    QProcess program;
    display.startProgram(program, {m_book});
    QVERIFY(program.waitForStarted(10000));
    QString main;
    QTRY_VERIFY_WITH_TIMEOUT(!(main = window("^Ramifex  -")).isEmpty(), 30000);
    display.clickMiddle(main);
    display.xdo({"type", "--delay", "20", "SIGNALTEST"});
    // Waiting for the "*" in the title makes sure the typed text has marked the book modified
    // before the signal is sent.
    QTRY_VERIFY_WITH_TIMEOUT(!window("^Ramifex  -.*\\*$").isEmpty(), 20000);
    if (questionShown) {
        display.key(main, "ctrl+q");
        QTRY_VERIFY_WITH_TIMEOUT(!window("^Ramifex$").isEmpty(), 20000);
    }
    // Copies are off, so none exists before the signal.
    QVERIFY(copies().isEmpty());
    ::kill(pid_t(program.processId()), signal);
    // Ends by itself, asking nothing; a generous wait only tells an end from a hang.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(copyHolds("SIGNALTEST"));
    QVERIFY(!readBytes(m_book).contains("SIGNALTEST"));
    // The ending run also writes the settings, naming libro.rfx in config.ini.
    QVERIFY(readBytes(TestEnv::current().home() + "/config.ini").contains("libro.rfx"));

    // The next start offers the copy as after a crash.
    auto form = start();
    QVERIFY(!m_dialogs->shown.isEmpty());
    const QString question = m_dialogs->shown.first().text;
    QVERIFY2(question.startsWith(kRecoverStart + m_book), qPrintable(question));
    QVERIFY(paragraph(MainFormFixture::book(*form), 1)->testo.contains("SIGNALTEST"));
    QVERIFY(form->parts().document->isModified());
}

// The in-process forms use the offscreen platform, while the real program gets xcb from
// RealDisplay.
RAMIFEX_WIDGET_TEST_MAIN(TstAutosave)
#include "tst_autosave.moc"
