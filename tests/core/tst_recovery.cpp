/*
 * Tests a directory of recovery copies. A RecoveryStore prepares a copy for the open book: a book
 * file, a JSON description and its own lock. A static writeCopy fills the copy, and the store
 * holds one copy at a time until discard removes it. A later store's claimLeftovers takes the
 * copies whose owners released or lost their locks and reports them newest first, with the owner's
 * death, a newer book file or a read problem; each can then be released, removed or adopted. The
 * helpers play an earlier run by writing and abandoning copies, forging dead locks and setting
 * file times. The file also tests copyBook and applyTyped, which build a separate book from the
 * typed text.
 */
#include "testenv.h"

#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/recovery/recoverystore.h"
#include "core/recovery/snapshot.h"
#include "core/rtf/rtfdocument.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QtTest>

namespace {

// Appends a paragraph keyed by its number as a string, with no formatted stream. The book's list
// takes ownership, so the returned pointer is valid only while the book holds it.
TParagrafo *add(Book &book, qint32 n, const QString &testo)
{
    auto p = std::make_unique<TParagrafo>();
    p->numero = n;
    p->testo = testo;
    TParagrafo *raw = p.get();
    book.listaParagrafi.append(QString::number(n), std::move(p));
    return raw;
}

// One paragraph with one run of default format holding text.
rtf::Document plain(const QString &text)
{
    rtf::Document doc;
    rtf::Paragraph para;
    rtf::Run run;
    run.text = text;
    para.runs.append(run);
    doc.paragraphs.append(para);
    return doc;
}

/** Writes a copy the way an earlier run would have, and lets go of its lock. */
RecoveryStore::Files leaveCopy(const QString &dir, const QString &bookPath, const QDateTime &time,
                               const QString &text = QStringLiteral("testo"))
{
    // The store earlier is destroyed on return, which gives up its lock;
    // copyIsWrittenAndFoundAgain checks that no lock file is left. A failed write only warns, so
    // the calling test fails at its own checks.
    Book book;
    book.libro_titolo = QStringLiteral("Libro");
    add(book, 1, text);
    RecoveryStore earlier(dir);
    const RecoveryStore::Files files = earlier.prepare(bookPath);
    const auto result = RecoveryStore::writeCopy(book, SaveOptions(), files, bookPath, time);
    if (!result.ok)
        qWarning() << result.error;
    return files;
}

/** The lock of a process that no longer exists, as a crash leaves it. */
void leaveDeadLock(const QString &dir, const QString &id)
{
    // The lock is named after the copy's id, so the store takes it as that copy's lock. It carries
    // this machine's host name.
    writeBytes(dir + "/" + id + ".lock",
               "99999999\nramifex\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

void setModified(const QString &path, const QDateTime &time)
{
    // The file is opened because QFile::setFileTime needs an open file. A failure only warns.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(time, QFileDevice::FileModificationTime))
        qWarning() << "cannot set the time of" << path;
}

QStringList filesIn(const QString &dir)
{
    // File names only, sorted, used to count what a store left in its directory.
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TstRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copySharesNothingWithTheBook();
    void typedParagraphIsApplied_data();
    void typedParagraphIsApplied();
    void copyIsWrittenAndFoundAgain();
    void oneCopyPerBook();
    void copiesOfRunningInstancesAreLeftAlone();
    void staleLockIsTakenOver();
    void leftoverTellsHowItWasLeft_data();
    void leftoverTellsHowItWasLeft();
    void leftoversNewestFirstAndUnreadableReported();
    void releaseKeepsRemoveDeletes();
    void keptCopyIsNotOverwritten();
    void failedWriteIsReported();
};

// Changing the copy must leave the book untouched. The typed text "nuovo <3>" adds a paragraph 3
// to the copy, taking it from 2 paragraphs to 3, while the book keeps 2.
void TstRecovery::copySharesNothingWithTheBook()
{
    Book book;
    book.libro_titolo = QStringLiteral("Titolo");
    add(book, 1, QStringLiteral("uno <2>"));
    add(book, 2, QStringLiteral("due"));
    std::unique_ptr<Book> copy = copyBook(book);
    TypedParagraph typed;
    typed.key = QStringLiteral("2");
    typed.numero = 2;
    typed.content = plain(QStringLiteral("nuovo <3>"));
    applyTyped(*copy, typed, LinkSymbols());

    QCOMPARE(book.listaParagrafi.count(), 2);
    QCOMPARE(book.listaParagrafi.at(1)->testo, QStringLiteral("due"));
    QCOMPARE(book.libro_titolo, QStringLiteral("Titolo"));
    QCOMPARE(copy->listaParagrafi.count(), 3);
    // The typed paragraph leaves libro_titolo unset, and applyTyped copies it over the copy's
    // title.
    QVERIFY(copy->libro_titolo.isEmpty()); // the header as typed
    QCOMPARE(copy->listaParagrafi.byKey(QStringLiteral("2"))->testo, QStringLiteral("nuovo <3>"));
}

// keys is the expected key order of the copy afterwards, and links the expected link field of the
// typed paragraph.
void TstRecovery::typedParagraphIsApplied_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("links");

    // Linking to 5 creates paragraph 5 after 1 and 2.
    QTest::newRow("existing paragraph") << "1"
                                        << "vai al <5>"
                                        << "Inizio" << QStringList{"1", "2", "5"} << "5*";
    QTest::newRow("new paragraph") << "7"
                                   << "nuovo"
                                   << "" << QStringList{"1", "2", "7"} << "";
    // A number the book lacks, typed with no text, adds nothing.
    QTest::newRow("empty new paragraph is not added") << "9"
                                                      << ""
                                                      << "" << QStringList{"1", "2"} << "";
    // An empty key has toInt() equal to 0, and nothing is added.
    QTest::newRow("no number") << ""
                               << "perso"
                               << "" << QStringList{"1", "2"} << "";
    // "<x>" is not a readable link: the text is stored, no paragraph is created and the link field
    // stays empty.
    QTest::newRow("link error keeps the text") << "1"
                                               << "vai al <x>"
                                               << "" << QStringList{"1", "2"} << "";
}

void TstRecovery::typedParagraphIsApplied()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, titolo);
    QFETCH(QStringList, keys);
    QFETCH(QString, links);

    Book book;
    add(book, 1, QStringLiteral("uno"));
    add(book, 2, QStringLiteral("due"));
    TypedParagraph typed;
    typed.key = key;
    typed.numero = key.toInt();
    typed.titolo = titolo;
    typed.content = plain(text);
    typed.libro_titolo = QStringLiteral("Titolo scritto");
    std::unique_ptr<Book> copy = copyBook(book);
    applyTyped(*copy, typed, LinkSymbols());

    QStringList got;
    for (int i = 0; i < copy->listaParagrafi.count(); ++i)
        got << copy->listaParagrafi.keyAt(i);
    QCOMPARE(got, keys);
    // The typed book title is applied in every row, even when no paragraph is stored.
    QCOMPARE(copy->libro_titolo, QStringLiteral("Titolo scritto"));
    // The paragraph is checked only in rows where it must exist. Its stream is RTF written from
    // the typed content.
    if (!key.isEmpty() && keys.contains(key)) {
        const TParagrafo *p = copy->listaParagrafi.byKey(key);
        QCOMPARE(p->testo, text);
        QCOMPARE(p->titolo, titolo);
        QCOMPARE(p->link, links);
        QVERIFY(p->stream.startsWith(QStringLiteral("{\\rtf")));
    }
}

// The copy's time is set 60 seconds in the past and must come back to the millisecond. The book
// path needs no file on disk.
void TstRecovery::copyIsWrittenAndFoundAgain()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("written"));
    const QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QString bookPath = QStringLiteral("/libri/il faro.rfx");
    const RecoveryStore::Files files = leaveCopy(dir, bookPath, time, QStringLiteral("àèì €"));
    QVERIFY(QFileInfo::exists(files.book));
    // The writing store is gone and its lock with it.
    QVERIFY(!QFileInfo::exists(dir + "/" + files.id + ".lock"));

    RecoveryStore next(dir);
    const QList<RecoveryStore::Found> found = next.claimLeftovers();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].problem, QString());
    QCOMPARE(found[0].bookPath, bookPath);
    QCOMPARE(found[0].time.toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
    // Claiming locks the copy for the new store.
    QVERIFY(QFileInfo::exists(dir + "/" + files.id + ".lock")); // claimed

    Book book;
    QVERIFY(CaricaLibro(book, found[0].files.book, LoadOptions()).ok());
    QCOMPARE(book.libro_titolo, QStringLiteral("Libro"));
    // Text outside Latin-1 survives the save and load of the copy.
    QCOMPARE(book.listaParagrafi.at(0)->testo, QStringLiteral("àèì €"));
}

void TstRecovery::oneCopyPerBook()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("one"));
    RecoveryStore store(dir);
    Book book;
    add(book, 1, QStringLiteral("a"));
    const RecoveryStore::Files first = store.prepare(QStringLiteral("/a.rfx"));
    QVERIFY(RecoveryStore::writeCopy(book, SaveOptions(), first, "/a.rfx",
                                     QDateTime::currentDateTimeUtc())
                .ok);
    // Preparing again for the same book returns the same files, and a second write replaces the
    // first, so the count stays at 3.
    QCOMPARE(store.prepare(QStringLiteral("/a.rfx")).book, first.book);
    QVERIFY(RecoveryStore::writeCopy(book, SaveOptions(), first, "/a.rfx",
                                     QDateTime::currentDateTimeUtc())
                .ok);
    QCOMPARE(filesIn(dir).size(), 3); // book, description, lock

    // Another book in the same run: the first copy goes.
    const RecoveryStore::Files other = store.prepare(QStringLiteral("/b.rfx"));
    QVERIFY(other.id != first.id);
    QVERIFY(!QFileInfo::exists(first.book));
    QVERIFY(!QFileInfo::exists(first.description));

    // discard removes this store's files, its lock included, leaving the directory empty.
    store.discard();
    QCOMPARE(filesIn(dir), QStringList());
}

// A live store's lock keeps its copy from being claimed. Another store preparing for the same path
// gets its own id, and its discard leaves the other copy in place.
void TstRecovery::copiesOfRunningInstancesAreLeftAlone()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("running"));
    RecoveryStore other(dir); // another instance, still running, with its copy
    Book book;
    add(book, 1, QStringLiteral("a"));
    const RecoveryStore::Files theirs = other.prepare(QStringLiteral("/a.rfx"));
    QVERIFY(RecoveryStore::writeCopy(book, SaveOptions(), theirs, "/a.rfx",
                                     QDateTime::currentDateTimeUtc())
                .ok);

    RecoveryStore mine(dir);
    QVERIFY(mine.claimLeftovers().isEmpty());
    const RecoveryStore::Files own = mine.prepare(QStringLiteral("/a.rfx"));
    QVERIFY(!own.id.isEmpty());
    QVERIFY(own.id != theirs.id);
    mine.discard();
    QVERIFY(QFileInfo::exists(theirs.book));
}

// A leftover copy whose lock file is present but stale is still claimed.
void TstRecovery::staleLockIsTakenOver()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("stale"));
    const RecoveryStore::Files files = leaveCopy(dir, "/a.rfx", QDateTime::currentDateTimeUtc());
    // The lock of a process that no longer exists, as a crash leaves it.
    writeBytes(dir + "/" + files.id + ".lock",
               "99999999\nramifex\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    RecoveryStore next(dir);
    QCOMPARE(next.claimLeftovers().size(), 1);
}

// crashed adds a dead lock. book is the state of the book file afterwards, and newer says whether
// the store must report the book as changed since the copy.
void TstRecovery::leftoverTellsHowItWasLeft_data()
{
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<QString>("book");
    QTest::addColumn<bool>("newer");
    QTest::newRow("crashed, book as it was") << true << "as it was" << false;
    QTest::newRow("kept, book as it was") << false << "as it was" << false;
    QTest::newRow("crashed, book saved since") << true << "saved since" << true;
    QTest::newRow("kept, book saved since") << false << "saved since" << true;
    QTest::newRow("kept, book file gone") << false << "gone" << false;
    QTest::newRow("old description, book saved since") << false << "old, saved since" << true;
    QTest::newRow("old description, book saved before") << false << "old, saved before" << false;
}

void TstRecovery::leftoverTellsHowItWasLeft()
{
    QFETCH(bool, crashed);
    QFETCH(QString, book);
    QFETCH(bool, newer);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("how") + QTest::currentDataTag());
    const QString bookPath =
        TestEnv::current().makeDir(QStringLiteral("books") + QTest::currentDataTag()) +
        "/libro.rfx";
    const QDateTime copyTime = QDateTime::currentDateTimeUtc().addSecs(-600);
    // The book file exists with a time 600 seconds before the copy, which is 1200 seconds before
    // now.
    writeBytes(bookPath, "HEADER3\r\n");
    setModified(bookPath, copyTime.addSecs(-600));
    const RecoveryStore::Files files = leaveCopy(dir, bookPath, copyTime);
    if (crashed)
        leaveDeadLock(dir, files.id);
    // Without bookTime, the store compares the book's file time with the copy's time. In "old,
    // saved since", copyTime + 300 is later and counts as newer; in "old, saved before", copyTime
    // − 600 does not.
    if (book.startsWith("old")) {
        // Written before copies recorded the book file's own time.
        QJsonObject info = QJsonDocument::fromJson(readBytes(files.description)).object();
        info.remove("bookTime");
        writeBytes(files.description, QJsonDocument(info).toJson());
    }
    // Saved 300 seconds after the copy, which is still 300 seconds before now.
    if (book.endsWith("saved since"))
        setModified(bookPath, copyTime.addSecs(300));
    if (book == "gone")
        QFile::remove(bookPath);

    RecoveryStore next(dir);
    const QList<RecoveryStore::Found> found = next.claimLeftovers();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].ownerDied, crashed);
    QCOMPARE(found[0].bookChanged.isValid(), newer);
    if (newer)
        QCOMPARE(found[0].bookChanged.toSecsSinceEpoch(), copyTime.addSecs(300).toSecsSinceEpoch());
}

// Three good copies, made 60, 600 and 3600 seconds ago, must come back as /new.rfx, the copy with
// no book path, then /old.rfx. Two broken sets are reported with a problem.
void TstRecovery::leftoversNewestFirstAndUnreadableReported()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("several"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    leaveCopy(dir, "/old.rfx", now.addSecs(-3600));
    leaveCopy(dir, "/new.rfx", now.addSecs(-60));
    // A copy with an empty book path, as for a book never saved, is still listed.
    leaveCopy(dir, QString(), now.addSecs(-600));
    // "broken" has a description that is not JSON, and "lonely" has a book file with no
    // description. Both are reported by id, the file name without its suffix.
    writeBytes(dir + "/broken.json", "{ not json");
    writeBytes(dir + "/broken.rfx", "HEADER3\r\n");
    writeBytes(dir + "/lonely.rfx", "HEADER3\r\n");

    RecoveryStore store(dir);
    const QList<RecoveryStore::Found> found = store.claimLeftovers();
    QStringList readable;
    QStringList unreadable;
    for (const auto &f : found) {
        if (f.problem.isEmpty())
            readable << f.bookPath;
        else
            unreadable << f.files.id;
    }
    QCOMPARE(readable, (QStringList{"/new.rfx", QString(), "/old.rfx"}));
    // Sorted, because the order of the unreadable entries is not asserted.
    unreadable.sort();
    QCOMPARE(unreadable, (QStringList{"broken", "lonely"}));
}

// Claims two copies, with /a.rfx newer than /b.rfx by five seconds, so found[0] is /a.rfx. It
// releases that one and removes /b.rfx. After the store is destroyed, a new store finds only
// /a.rfx. The three files are its book, its description and the new store's lock.
void TstRecovery::releaseKeepsRemoveDeletes()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("release"));
    leaveCopy(dir, "/a.rfx", QDateTime::currentDateTimeUtc());
    leaveCopy(dir, "/b.rfx", QDateTime::currentDateTimeUtc().addSecs(-5));
    {
        RecoveryStore store(dir);
        const QList<RecoveryStore::Found> found = store.claimLeftovers();
        QCOMPARE(found.size(), 2);
        store.release(found[0]);
        QVERIFY(store.remove(found[1]));
    }
    RecoveryStore again(dir);
    const QList<RecoveryStore::Found> left = again.claimLeftovers();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].bookPath, QStringLiteral("/a.rfx"));
    QCOMPARE(filesIn(dir).size(), 3);
}

// A released copy is not reused: preparing for the same path afterwards yields a new id. store
// stays alive, yet later can claim the kept copy because release gave it up.
void TstRecovery::keptCopyIsNotOverwritten()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("kept"));
    const RecoveryStore::Files kept = leaveCopy(dir, "/a.rfx", QDateTime::currentDateTimeUtc());
    const QByteArray before = readBytes(kept.book);
    RecoveryStore store(dir);
    const QList<RecoveryStore::Found> found = store.claimLeftovers();
    store.release(found[0]); // the author said: keep it
    const RecoveryStore::Files mine = store.prepare(QStringLiteral("/a.rfx"));
    QVERIFY(!mine.id.isEmpty());
    QVERIFY(mine.id != kept.id);

    // Adopting a recovered copy makes it this run's copy of that book.
    RecoveryStore later(dir);
    const QList<RecoveryStore::Found> again = later.claimLeftovers();
    QCOMPARE(again.size(), 1);
    // Once adopted, the copy becomes later's copy for /a.rfx. prepare returns its id without
    // rewriting its bytes.
    later.adopt(again[0]);
    QCOMPARE(later.prepare(QStringLiteral("/a.rfx")).id, kept.id);
    QCOMPARE(readBytes(kept.book), before);
}

void TstRecovery::failedWriteIsReported()
{
    const QString dir = TestEnv::current().makeDir(QStringLiteral("failed"));
    // The fields are the id, the book file and the description, in that order, inside a folder
    // that does not exist.
    RecoveryStore::Files files{QStringLiteral("x"), dir + "/no/such/folder/x.rfx",
                               dir + "/no/such/folder/x.json"};
    Book book;
    add(book, 1, QStringLiteral("a"));
    // The write must fail and say why, rather than create the folders.
    const auto result = RecoveryStore::writeCopy(book, SaveOptions(), files, QString(),
                                                 QDateTime::currentDateTimeUtc());
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
}

RAMIFEX_TEST_MAIN(TstRecovery)
#include "tst_recovery.moc"
