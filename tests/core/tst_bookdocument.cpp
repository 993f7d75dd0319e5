/*
 * Tests BookDocument, the object that owns a book, its file path, its modified flag and its
 * renumbering undo copy. Most tests build a small book with fillSmallBook and attach a SignalLog
 * only after that setup, so the log holds just the signals from the call under test. They then
 * check the paragraph order with numbers, the signal sequence, the modified flag and, through
 * bytesOf, the whole book as it would be written. File tests work in folders from TestEnv and also
 * check what lands on disk: backups, undo copies, work files and the settings file.
 */
#include "testenv.h"

#include "core/document/bookdocument.h"
#include "core/model/links.h"
#include "core/settings/apppaths.h"
#include "core/settings/inifile.h"
#include "core/shuffle/undocopy.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace {

/** Every signal of a document, in the order they came, as "name:argument". */
class SignalLog : public QObject
{
public:
    // The document is connected with the log as context, so each lambda goes away with the log. A
    // path is logged by file name only, so test folders never show in the events, and an empty
    // path logs as "path:".
    explicit SignalLog(BookDocument &doc)
    {
        connect(&doc, &BookDocument::bookReplaced, this, [this] { events << "replaced"; });
        connect(&doc, &BookDocument::paragraphChanged, this,
                [this](const QString &key) { events << "changed:" + key; });
        connect(&doc, &BookDocument::paragraphsRemoved, this,
                [this](const QStringList &keys) { events << "removed:" + keys.join(','); });
        connect(&doc, &BookDocument::modifiedChanged, this,
                [this](bool m) { events << QStringLiteral("modified:%1").arg(int(m)); });
        connect(&doc, &BookDocument::pathChanged, this,
                [this](const QString &path) { events << "path:" + QFileInfo(path).fileName(); });
        connect(&doc, &BookDocument::undoAvailableChanged, this,
                [this](bool a) { events << QStringLiteral("undo:%1").arg(int(a)); });
    }
    // Tests compare the whole list, so both the order of the signals and how often each one fires
    // matter.
    QStringList events;
};

// Builds the input as typed, with the stream being the text inside a minimal RTF group: input("2",
// "Vai al <3>.") gives the stream "{\rtf1 Vai al <3>.}". The held number and the replace
// confirmation keep their defaults; apply sets them itself when a row needs them.
ParagraphInput input(const QString &key, const QString &testo, const QString &titolo = {})
{
    ParagraphInput in;
    in.key = key;
    in.testo = testo;
    in.titolo = titolo;
    in.stream = QStringLiteral("{\\rtf1 ") + testo + QLatin1Char('}');
    return in;
}

/**
 * Paragraphs 1 "go to 2 or 3", 2 "go to 3", 3 empty target; not modified. The book lists them
 * 2, 3, 1: the targets a paragraph creates come before it.
 */
void fillSmallBook(BookDocument &doc)
{
    // Applying 1 first creates 2 and 3 as empty targets. Applying 2 then fills the paragraph that
    // already exists, while 3 stays empty.
    doc.applyParagraph(input("1", "Vai al <2> o al <3>."));
    doc.applyParagraph(input("2", "Vai al <3>."));
    // Tests start unmodified, so any "modified:1" they see comes from the call being tested.
    doc.setModified(false);
}

// Lists the keys in the book's own list order, so the small book gives "2,3,1" and an empty book
// gives "".
QString numbers(const Book &book)
{
    QStringList out;
    for (int i = 0; i < book.listaParagrafi.count(); ++i)
        out << book.listaParagrafi.keyAt(i);
    return out.join(',');
}

/** A book's text as it would be written, for comparing whole books. */
QByteArray bytesOf(const BookDocument &doc)
{
    // The book is written with the document's own save options, so these bytes can be compared
    // with a saved file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ScriviLibro(doc.book(), buffer, doc.saveOptions());
    return buffer.data();
}

} // namespace

class TstBookDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void apply_data();
    void apply();
    void everyRefusedTargetIsNamed_data();
    void everyRefusedTargetIsNamed();
    void firstFreeNumber_data();
    void firstFreeNumber();
    void openReplacesOnlyABookThatWasRead();
    void openRecoveredTakesTheBooksPathModified();
    void saveRefusesWithoutTouchingAnything_data();
    void saveRefusesWithoutTouchingAnything();
    void saveRotatesBackupsAndSaveAsTakesThePath();
    void saveReportsTheFirstUtf8Layout();
    void saveToAStreamKeepsPathAndMark();
    void deleteParagraphs_data();
    void deleteParagraphs();
    void setFlagsSignalsEachParagraph();
    void changeParagraphSignalsOnlyAChange_data();
    void changeParagraphSignalsOnlyAChange();
    void renumberAndUndo_data();
    void renumberAndUndo();
    void renumberRefusalChangesNothing();
    void closeEmptiesAndDropsTheUndoCopy();
    void profileIsKeptPerBookAndCarriedBySaveAs();
};

// The expected events leave out everything fillSmallBook emitted, because the log is attached
// after it.
void TstBookDocument::apply_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("held"); // -1: the key's own
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("links");
    QTest::addColumn<QString>("book"); // keys afterwards
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("warned"); // a link error or refused target to show

    const int applied = int(ApplyResult::Status::Applied);
    // Paragraph 3 already exists, so only 5 and 6 are created. They are signalled and listed
    // before 4, and the links string ends each target with '*'.
    QTest::newRow("new paragraph creates its missing targets")
        << "4" << -1 << "Vai al <3> o al <5> o al <6>." << false << applied << "3*5*6*"
        << "2,3,1,5,6,4" << QStringList{"changed:5", "changed:6", "changed:4", "modified:1"}
        << false;
    // Applying the text paragraph 2 already holds emits nothing and leaves the book unmodified.
    QTest::newRow("the text just loaded is no change")
        << "2" << -1 << "Vai al <3>." << false << applied << "3*"
        << "2,3,1" << QStringList{} << false;
    // Filling 3 signals 3 itself first, then 2 and 1, which both link to it.
    QTest::newRow("target filled: who links to it is shown anew")
        << "3" << -1 << "Fine." << false << applied << ""
        << "2,3,1" << QStringList{"changed:3", "changed:2", "changed:1", "modified:1"} << false;
    // Link 1000 stays in the links string but no paragraph is made for it; 4 is created and a
    // warning is due.
    QTest::newRow("target outside 1 to 999 is named, not created")
        << "2" << -1 << "Vai al <1000> o al <4>." << false << applied << "1000*4*"
        << "2,3,1,4" << QStringList{"changed:4", "changed:2", "modified:1"} << true;
    // Reading stops at <abc>, so only 3 is kept as a link, and the link error carries the warning.
    QTest::newRow("unreadable link keeps the text and the links before it")
        << "2" << -1 << "Vai al <3> o al <abc>." << false << applied << "3*"
        << "2,3,1" << QStringList{"changed:2", "modified:1"} << true;
    // Paragraph 1 is held while 2 is typed, and 2 already exists, so nothing changes until the
    // replacement is confirmed.
    QTest::newRow("typed over another paragraph asks first")
        << "2" << 1 << "Nuovo." << false << int(ApplyResult::Status::NeedsReplaceConfirmation) << ""
        << "2,3,1" << QStringList{} << false;
    QTest::newRow("typed over another paragraph, confirmed")
        << "2" << 1 << "Nuovo." << true << applied << ""
        << "2,3,1" << QStringList{"changed:2", "modified:1"} << false;
    // A typed number of 1000 is refused. In the next row the held number equals the key, 1200, so
    // it is stored.
    QTest::newRow("typed number outside 1 to 999 is refused")
        << "1000" << 1 << "Testo." << false << int(ApplyResult::Status::NumberOutOfRange) << ""
        << "2,3,1" << QStringList{} << false;
    QTest::newRow("a number from the file outside 1 to 999 is kept under it")
        << "1200" << 1200 << "Testo." << false << applied << ""
        << "2,3,1,1200" << QStringList{"changed:1200", "modified:1"} << false;
    // This is the only status that is not applied and still comes with an empty message.
    QTest::newRow("empty key stores nothing")
        << "" << -1 << "Testo." << false << int(ApplyResult::Status::NothingToApply) << ""
        << "2,3,1" << QStringList{} << false;
}

void TstBookDocument::apply()
{
    QFETCH(QString, key);
    QFETCH(int, held);
    QFETCH(QString, text);
    QFETCH(bool, confirmed);
    QFETCH(int, status);
    QFETCH(QString, links);
    QFETCH(QString, book);
    QFETCH(QStringList, events);
    QFETCH(bool, warned);

    BookDocument doc;
    fillSmallBook(doc);
    const QByteArray before = bytesOf(doc);
    SignalLog log(doc);
    ParagraphInput in = input(key, text);
    if (held >= 0)
        in.heldNumero = held;
    in.replaceConfirmed = confirmed;
    const ApplyResult result = doc.applyParagraph(in);

    QCOMPARE(int(result.status), status);
    QCOMPARE(numbers(doc.book()), book);
    QCOMPARE(log.events, events);
    // The modified flag is expected to be on exactly when the expected events include
    // "modified:1".
    QCOMPARE(doc.isModified(), events.contains("modified:1"));
    // Whatever is not applied must leave the written book identical, byte for byte.
    if (result.status != ApplyResult::Status::Applied) {
        QCOMPARE(bytesOf(doc), before);
        QCOMPARE(result.message.isEmpty(), status == int(ApplyResult::Status::NothingToApply));
        return;
    }
    QCOMPARE(result.links, links);
    // The paragraph is looked up under the key the result reports, and its stored text and links
    // must match what was applied.
    const TParagrafo *p = doc.book().listaParagrafi.byKey(result.key);
    QVERIFY(p);
    QCOMPARE(p->testo, text);
    QCOMPARE(p->link, links);
    // Either a link error or a refused target counts as a warning to show.
    QCOMPARE(!result.linkError.isEmpty() || !result.refusedTargets.isEmpty(), warned);
}

void TstBookDocument::everyRefusedTargetIsNamed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("named"); // the links named, as written
    QTest::newRow("two out of range")
        << "Vai al <1000>, al <4> o al <0>." << QStringList{"<1000>", "<0>"};
    // "<-1>" is written twice but named once, in the order it first appears.
    QTest::newRow("each once, as first written")
        << "<-1> <0x0> <-1> <1500>" << QStringList{"<-1>", "<0x0>", "<1500>"};
    // 1 and 999 are inside the range, so both bounds are accepted.
    QTest::newRow("none") << "Vai al <999> o al <1>." << QStringList{};
}

// Each message is built from one link exactly as written. The refusals are also recomputed from
// the stored links string, and they must match the list the apply returned.
void TstBookDocument::everyRefusedTargetIsNamed()
{
    QFETCH(QString, text);
    QFETCH(QStringList, named);
    BookDocument doc;
    fillSmallBook(doc);
    const ApplyResult result = doc.applyParagraph(input("2", text));
    QStringList expected;
    for (const QString &link : std::as_const(named))
        expected << "Il link " + link +
                        " porta a un numero fuori da 1 a 999: il paragrafo non viene creato.";
    QCOMPARE(result.refusedTargets, expected);
    QCOMPARE(doc.refusedTargets(result.links), expected);
}

// Checks the lowest number from 1 up that is neither in the book nor in taken. For "1,2,4" with
// {3}: 1 and 2 are in the book, 3 is taken and 4 is in the book, so the answer is 5.
void TstBookDocument::firstFreeNumber_data()
{
    QTest::addColumn<QString>("book"); // paragraph numbers
    QTest::addColumn<QList<qint32>>("taken");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("empty book") << "" << QList<qint32>{} << 1;
    QTest::newRow("gap") << "1,2,4" << QList<qint32>{} << 3;
    QTest::newRow("no gap") << "1,2,3" << QList<qint32>{} << 4;
    QTest::newRow("gap taken") << "1,2,4" << QList<qint32>{3} << 5;
    QTest::newRow("past the end, taken") << "1,2,3" << QList<qint32>{4, 5, 7} << 6;
    QTest::newRow("empty book, taken") << "" << QList<qint32>{1, 2} << 3;
}

void TstBookDocument::firstFreeNumber()
{
    QFETCH(QString, book);
    QFETCH(QList<qint32>, taken);
    QFETCH(qint32, expected);
    BookDocument doc;
    // SkipEmptyParts turns "" into an empty book, and the text "x" has no links, so no extra
    // targets are created.
    for (const QString &key : book.split(',', Qt::SkipEmptyParts))
        doc.applyParagraph(input(key, "x"));
    QCOMPARE(doc.primoLibero(QSet<qint32>(taken.begin(), taken.end())), expected);
}

void TstBookDocument::openReplacesOnlyABookThatWasRead()
{
    const QString dir = TestEnv::current().makeDir("open");
    BookDocument writer;
    fillSmallBook(writer);
    QVERIFY(writer.saveAs(dir + "/a.rfx").ok());
    // A file whose content is not a book, used next to a path that does not exist.
    writeBytes(dir + "/bad.rfx", "not a book\r\n");

    BookDocument doc;
    // Gives the document a typed, modified book that a failed open must leave alone.
    doc.applyParagraph(input("7", "Typed."));
    SignalLog log(doc);
    // A file that cannot be read and a missing file must both leave the book, the modified flag
    // and the signals untouched.
    for (const QString &bad : {dir + "/bad.rfx", dir + "/missing.rfx"}) {
        const LoadResult result = doc.open(bad);
        QVERIFY(!result.ok());
        QVERIFY(!result.message.isEmpty());
        QCOMPARE(numbers(doc.book()), QStringLiteral("7"));
        QVERIFY(doc.isModified());
    }
    QVERIFY(log.events.isEmpty());

    // A successful open signals the replacement first, then the path, then the cleared modified
    // flag.
    QVERIFY(doc.open(dir + "/a.rfx").ok());
    QCOMPARE(numbers(doc.book()), QStringLiteral("1,2,3"));
    QCOMPARE(doc.path(), dir + "/a.rfx");
    // A book written with plain ASCII text is read back as not UTF-8.
    QVERIFY(!doc.isUtf8());
    QCOMPARE(log.events, (QStringList{"replaced", "path:a.rfx", "modified:0"}));
}

void TstBookDocument::openRecoveredTakesTheBooksPathModified()
{
    const QString dir = TestEnv::current().makeDir("recovered");
    BookDocument writer;
    fillSmallBook(writer);
    QVERIFY(writer.saveAs(dir + "/copy.rfx").ok());
    BookDocument doc;
    SignalLog log(doc);
    // The content is read from one file, but the document takes the other path and stays modified.
    QVERIFY(doc.openRecovered(dir + "/copy.rfx", dir + "/book.rfx").ok());
    QCOMPARE(doc.path(), dir + "/book.rfx");
    QVERIFY(doc.isModified());
    QCOMPARE(log.events, (QStringList{"replaced", "path:book.rfx", "modified:1"}));
}

void TstBookDocument::saveRefusesWithoutTouchingAnything_data()
{
    // "ok" keeps the folder, "gone" removes it and "ro" leaves it without write permission.
    QTest::addColumn<QString>("where"); // the folder, or "" for a book never saved
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("status");
    QTest::newRow("empty book") << "ok" << true << int(SaveOutcome::Status::NothingToSave);
    QTest::newRow("never saved") << "" << false << int(SaveOutcome::Status::NeedsPath);
    QTest::newRow("folder gone") << "gone" << false << int(SaveOutcome::Status::Failed);
    QTest::newRow("read-only folder") << "ro" << false << int(SaveOutcome::Status::Refused);
}

void TstBookDocument::saveRefusesWithoutTouchingAnything()
{
    QFETCH(QString, where);
    QFETCH(bool, empty);
    QFETCH(int, status);
    // Permission bits do not stop the root user, so this row cannot fail the save there.
    if (where == "ro" && geteuid() == 0)
        QSKIP("root writes in any folder");
    // Each row gets its own folder, so one row's files or permissions never reach another.
    const QString dir = TestEnv::current().makeDir("refused-" + QString(QTest::currentDataTag()));
    BookDocument doc;
    if (!empty)
        fillSmallBook(doc);
    // The flag is set so that save has work to do even for the book that was never saved.
    doc.setModified(true);
    if (!where.isEmpty()) {
        const QString path = dir + "/book.rfx";
        // The book's own place was good once; now it is not.
        BookDocument first;
        fillSmallBook(first);
        QVERIFY(first.saveAs(path).ok());
        QVERIFY(doc.open(path).ok());
        if (empty)
            doc.deleteParagraphs({"1", "2", "3"});
        // Opening clears the modified flag, so it is set again after the deletions.
        doc.setModified(true);
        if (where == "gone")
            QVERIFY(QDir(dir).removeRecursively());
        if (where == "ro")
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QString path = doc.path();
    SignalLog log(doc);
    const SaveOutcome outcome = doc.save();
    // Write permission comes back before any check, because a failing QCOMPARE returns early and
    // would leave the folder undeletable.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(int(outcome.status), status);
    // Only the book with no path is refused without a message.
    QCOMPARE(outcome.message.isEmpty(), status == int(SaveOutcome::Status::NeedsPath));
    QVERIFY(doc.isModified());
    QCOMPARE(doc.path(), path);
    QVERIFY(log.events.isEmpty());
    // A save that is refused must not have made a backup either.
    if (!path.isEmpty())
        QVERIFY(!QFile::exists(path + ".bak"));
}

void TstBookDocument::saveRotatesBackupsAndSaveAsTakesThePath()
{
    const QString dir = TestEnv::current().makeDir("save");
    BookDocument doc;
    fillSmallBook(doc);
    doc.setModified(true);
    SignalLog log(doc);
    QVERIFY(doc.saveAs(dir + "/book.rfx").ok());
    // Save as emits the new path and the cleared flag, and no replacement signal.
    QCOMPARE(log.events, (QStringList{"path:book.rfx", "modified:0"}));
    QVERIFY(!QFile::exists(dir + "/book.rfx.bak")); // save as makes no backup
    const QByteArray first = readBytes(dir + "/book.rfx");

    log.events.clear();
    doc.applyParagraph(input("3", "Fine."));
    const SaveOutcome saved = doc.save();
    QVERIFY(saved.ok());
    QVERIFY(!saved.switchedToUtf8);
    // The backup holds exactly what the file had before this save, which here is the first save
    // as.
    QCOMPARE(readBytes(dir + "/book.rfx.bak"), first);
    QCOMPARE(readBytes(dir + "/book.rfx"), bytesOf(doc));
    // Only the last two events are checked; the apply before them also emitted signals about
    // paragraph changes.
    QCOMPARE(log.events.mid(log.events.size() - 2), (QStringList{"modified:1", "modified:0"}));
}

void TstBookDocument::saveReportsTheFirstUtf8Layout()
{
    const QString dir = TestEnv::current().makeDir("utf8");
    BookDocument doc;
    fillSmallBook(doc);
    QVERIFY(doc.saveAs(dir + "/book.rfx").ok());
    // Non-ASCII text makes the book need UTF-8, so the notice is due before the next save.
    doc.applyParagraph(input("3", QStringLiteral("Ω")));
    QVERIFY(doc.utf8NoticeDue());
    QVERIFY(doc.save().switchedToUtf8);
    QVERIFY(doc.isUtf8());
    QVERIFY(!doc.utf8NoticeDue());
    doc.setModified(true);
    // After the first UTF-8 save, later saves no longer report the switch.
    QVERIFY(!doc.save().switchedToUtf8); // told once

    // A fresh document reading the file finds the UTF-8 layout.
    BookDocument reader;
    QVERIFY(reader.open(dir + "/book.rfx").ok());
    QVERIFY(reader.isUtf8());
}

void TstBookDocument::saveToAStreamKeepsPathAndMark()
{
    // A device takes the bytes; the book is still unsaved where it lives, and autosave, the
    // caption and the save command must not hear otherwise.
    const QString dir = TestEnv::current().makeDir("stream");
    BookDocument doc;
    fillSmallBook(doc);
    QVERIFY(doc.saveAs(dir + "/book.rfx").ok());
    doc.setModified(true);
    SignalLog log(doc);
    // A save as to a device still succeeds.
    QVERIFY(doc.saveAs(QStringLiteral("/dev/null")).ok());
    QCOMPARE(doc.path(), dir + "/book.rfx");
    QVERIFY(doc.isModified());
    QVERIFY(log.events.isEmpty());
}

void TstBookDocument::deleteParagraphs_data()
{
    QTest::addColumn<QStringList>("keys");
    // goOn is what the callback answers when a paragraph that other paragraphs link to comes up.
    QTest::addColumn<bool>("goOn"); // the answer after a refusal
    QTest::addColumn<QString>("book");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("refused");

    // 1 -> 2 -> 3, 4 and 5 stand alone.
    QTest::newRow("one nobody links to") << QStringList{"4"} << false << "2,3,1,5"
                                         << QStringList{"modified:1", "removed:4"} << false;
    // 4 is removed, then 3, which 2 links to, raises a question. The answer is no, so 5 is kept
    // and a refusal is reported.
    QTest::newRow("linked one stops the rest") << QStringList{"4", "3", "5"} << false << "2,3,1,5"
                                               << QStringList{"modified:1", "removed:4"} << true;
    // Answering yes skips 3 and removes 5 as well, and both keys come in a single removal signal.
    QTest::newRow("linked one skipped when the author goes on")
        << QStringList{"4", "3", "5"} << true << "2,3,1" << QStringList{"modified:1", "removed:4,5"}
        << false;
    // 1 links to 2, but 1 is removed with it, so nothing is asked and 3 stays with 4 and 5.
    QTest::newRow("a chain goes whole: its own links do not keep it")
        << QStringList{"2", "1"} << false << "3,4,5" << QStringList{"modified:1", "removed:2,1"}
        << false;
    // A key that is not in the book removes nothing and emits nothing.
    QTest::newRow("unknown key") << QStringList{"9"} << false << "2,3,1,4,5" << QStringList{}
                                 << false;
}

void TstBookDocument::deleteParagraphs()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, goOn);
    QFETCH(QString, book);
    QFETCH(QStringList, events);
    QFETCH(bool, refused);

    BookDocument doc;
    fillSmallBook(doc);
    // 4 and 5 have no links and nobody links to them.
    doc.applyParagraph(input("4", "Quattro."));
    doc.applyParagraph(input("5", "Cinque."));
    doc.setModified(false);
    // Paragraph 4 has no refusal, while 3, linked from 1 and 2, has one.
    QVERIFY(doc.deletionRefusal("4").isEmpty());
    QVERIFY(!doc.deletionRefusal("3").isEmpty());
    SignalLog log(doc);
    QStringList asked;
    // The callback gets the question text, and its answer decides whether deletion goes on.
    const DeleteOutcome outcome = doc.deleteParagraphs(keys, [&](const QString &question) {
        asked << question;
        return goOn;
    });
    QCOMPARE(numbers(doc.book()), book);
    QCOMPARE(log.events, events);
    QCOMPARE(!outcome.refusal.isEmpty(), refused);
    // The question comes exactly once when 3 is among the keys, and never otherwise.
    QCOMPARE(asked.size(), keys.contains("3") ? 1 : 0);
}

void TstBookDocument::setFlagsSignalsEachParagraph()
{
    BookDocument doc;
    fillSmallBook(doc);
    // -1 leaves a flag as it is, 1 sets it and 0 clears it. This first call sets only the second
    // flag on paragraph 2.
    doc.setFlags({"2"}, -1, 1, -1);
    doc.setModified(false);
    SignalLog log(doc);
    // Key 8 does not exist and emits nothing, and the modified signal comes once, after the
    // paragraph signals.
    doc.setFlags({"1", "2", "8"}, 1, -1, 0);
    QCOMPARE(log.events, (QStringList{"changed:1", "changed:2", "modified:1"}));
    const TParagrafo *two = doc.book().listaParagrafi.byKey("2");
    QVERIFY(two->fisso && two->morte && !two->finale);
    // Paragraph 3 was not named, so its flags stay unchanged.
    QVERIFY(!doc.book().listaParagrafi.byKey("3")->fisso);
}

void TstBookDocument::changeParagraphSignalsOnlyAChange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("a change") << "2" << true << true << QStringList{"changed:2", "modified:1"};
    QTest::newRow("nothing changed") << "2" << false << true << QStringList{};
    // A missing paragraph returns false and emits nothing.
    QTest::newRow("no such paragraph") << "8" << true << false << QStringList{};
}

void TstBookDocument::changeParagraphSignalsOnlyAChange()
{
    QFETCH(QString, key);
    QFETCH(bool, changes);
    QFETCH(bool, found);
    QFETCH(QStringList, events);
    BookDocument doc;
    fillSmallBook(doc);
    SignalLog log(doc);
    // The callback edits the paragraph in place and returns whether it changed anything; only true
    // brings signals and the modified flag.
    const bool done = doc.changeParagraph(key, [changes](TParagrafo &p) {
        if (changes)
            p.note = QStringLiteral("da rivedere");
        return changes;
    });
    // The result tells whether the paragraph was found, not whether it changed: the row "nothing
    // changed" still expects true.
    QCOMPARE(done, found);
    QCOMPARE(log.events, events);
    QCOMPARE(doc.isModified(), !events.isEmpty());
}

void TstBookDocument::renumberAndUndo_data()
{
    // saved gives the book a path, modified is the flag before renumbering, block swaps two blocks
    // instead of the whole book, and elsewhere runs the work through the request's run hook.
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("block");
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("saved book, whole") << true << false << false << false;
    QTest::newRow("saved book with changes, block") << true << true << true << false;
    QTest::newRow("never saved, whole") << false << true << false << false;
    QTest::newRow("saved book, whole, on a worker") << true << false << false << true;
    QTest::newRow("saved book, block, on a worker") << true << false << true << true;
}

void TstBookDocument::renumberAndUndo()
{
    QFETCH(bool, saved);
    QFETCH(bool, modified);
    QFETCH(bool, block);
    QFETCH(bool, elsewhere);
    const QString dir = TestEnv::current().makeDir(QString("renumber-") + QTest::currentDataTag());
    // Each paragraph links back to the one before: the book stays in the order a reader sorts.
    const auto fill = [](BookDocument &d) {
        // Paragraph n links to n - 1, which already exists, so applying it never creates new
        // targets.
        for (int n = 1; n <= 12; ++n)
            d.applyParagraph(
                input(QString::number(n), n == 1 ? QStringLiteral("Inizio.")
                                                 : QStringLiteral("Vai al <%1>.").arg(n - 1)));
    };
    BookDocument doc;
    fill(doc);
    if (saved)
        QVERIFY(doc.saveAs(dir + "/book.rfx").ok());
    doc.setModified(modified);
    const QByteArray before = bytesOf(doc);
    // The undo copy's path is taken from the book's path before renumbering; for the never-saved
    // book that path is empty.
    const QString undo = shuffle::undoCopyPath(doc.path());

    SignalLog log(doc);
    RenumberRequest request;
    // A fixed seed gives the document and its twin the same renumbering.
    request.seed = 7;
    if (block) {
        request.block = shuffle::BlockMode::Scambia;
        request.firstBlock = {1, 2, 3};
        request.secondBlock = {7, 8, 9};
    }
    // The same renumbering worked here, as the command line does it.
    BookDocument twin;
    fill(twin);
    RenumberRequest here = request;
    // The twin keeps no undo copy and no work files, yet must end up byte for byte the same, so
    // these options must not change the book.
    here.keepUndo = false;
    here.workFiles = false;
    QVERIFY(twin.renumber(here).ok);
    bool ranElsewhere = false;
    if (elsewhere) {
        // The hook runs the work on a QThread and waits for it, so renumber returns only after the
        // work is done; ranElsewhere shows the hook was used.
        request.run = [&ranElsewhere](const std::function<void()> &work) {
            std::unique_ptr<QThread> worker(QThread::create(work));
            worker->start();
            worker->wait();
            ranElsewhere = true;
        };
    }
    const RenumberOutcome outcome = doc.renumber(request);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(ranElsewhere, elsewhere);
    QVERIFY(bytesOf(doc) != before);
    QCOMPARE(bytesOf(doc), bytesOf(twin));
    QVERIFY(doc.canUndoRenumbering());
    // The undo copy exists, with no ".new" file left beside it and no shuffle.txt work file.
    QVERIFY(QFile::exists(undo));
    QVERIFY(!QFile::exists(undo + ".new"));
    QVERIFY(!QFile::exists(shuffle::workFilePrefix(doc.path()) + "shuffle.txt"));
    // The undo signal comes before the replacement, and "modified:1" follows only when the book
    // was not already modified.
    QStringList expected{"undo:1", "replaced"};
    if (!modified)
        expected << "modified:1";
    QCOMPARE(log.events, expected);
    QCOMPARE(doc.lastReplacement(), BookDocument::Replacement::Renumbered);
    // Every link still leads to the next paragraph's content.
    const ListaParagrafi &lista = doc.book().listaParagrafi;
    // link_a[0] is the first link and 0 means none, so each first link must lead to a paragraph
    // that exists.
    for (int i = 0; i < lista.count(); ++i)
        QVERIFY(lista.at(i)->link_a[0] == 0 || lista.find(lista.at(i)->link_a[0]) >= 0);

    log.events.clear();
    // Undoing restores the bytes, the modified flag and the path, and the last replacement still
    // reads as Renumbered.
    QVERIFY(doc.undoRenumbering().ok());
    QCOMPARE(doc.lastReplacement(), BookDocument::Replacement::Renumbered);
    QCOMPARE(bytesOf(doc), before);
    QCOMPARE(doc.isModified(), modified);
    QCOMPARE(doc.path(), saved ? dir + "/book.rfx" : QString());
    QVERIFY(!doc.canUndoRenumbering());
    QVERIFY(!QFile::exists(undo));
    // On undo the order is the replacement, then the cleared flag if the book had been unmodified,
    // then "undo:0".
    expected = QStringList{"replaced"};
    if (!modified)
        expected << "modified:0";
    expected << "undo:0";
    QCOMPARE(log.events, expected);
}

void TstBookDocument::renumberRefusalChangesNothing()
{
    BookDocument doc;
    fillSmallBook(doc);
    // Paragraph 5 leaves 4 missing, so renumbering is refused and the message names 4.
    doc.applyParagraph(input("5", "Un buco prima di me."));
    const QByteArray before = bytesOf(doc);
    SignalLog log(doc);
    const RenumberOutcome outcome = doc.renumber(RenumberRequest());
    QVERIFY(!outcome.ok);
    QVERIFY(outcome.message.contains("4"));
    QCOMPARE(bytesOf(doc), before);
    QVERIFY(log.events.isEmpty());
    QVERIFY(!doc.canUndoRenumbering());
    // A refused renumbering of a book with no path leaves no ".new" file at that empty path's undo
    // copy.
    QVERIFY(!QFile::exists(shuffle::undoCopyPath(QString()) + ".new"));

    BookDocument empty;
    // An empty book is refused too, with a message.
    QVERIFY(!empty.renumber(RenumberRequest()).message.isEmpty());
}

void TstBookDocument::closeEmptiesAndDropsTheUndoCopy()
{
    const QString dir = TestEnv::current().makeDir("close");
    BookDocument doc;
    fillSmallBook(doc);
    QVERIFY(doc.saveAs(dir + "/book.rfx").ok());
    // The numbers 1, 2 and 3 leave no gap, so the default request succeeds and writes an undo
    // copy.
    QVERIFY(doc.renumber(RenumberRequest()).ok);
    const QString undo = shuffle::undoCopyPath(doc.path());
    QVERIFY(QFile::exists(undo));
    SignalLog log(doc);
    doc.close();
    QVERIFY(doc.book().listaParagrafi.isEmpty());
    QVERIFY(!QFile::exists(undo));
    // Closing drops undo first, then replaces the book, clears the path and clears the flag.
    QCOMPARE(log.events, (QStringList{"undo:0", "replaced", "path:", "modified:0"}));
    QCOMPARE(doc.lastReplacement(), BookDocument::Replacement::OtherBook);

    // A document that ends takes its undo copy with it.
    {
        BookDocument other;
        // The same book path gives the same undo copy path, so undo names the file this document
        // makes.
        QVERIFY(other.open(dir + "/book.rfx").ok());
        QVERIFY(other.renumber(RenumberRequest()).ok);
        QVERIFY(QFile::exists(undo));
    }
    QVERIFY(!QFile::exists(undo));
}

void TstBookDocument::profileIsKeptPerBookAndCarriedBySaveAs()
{
    const QString dir = TestEnv::current().makeDir("profile");
    const QString settings = AppPaths::configFile();
    // Known lines are written to the settings file so the end of the test can check they are still
    // there, byte for byte.
    writeBytes(settings, "[General]\r\nGRAPHVIZ=C:\\Programmi\\Gr\xe0phviz\r\n");
    BookDocument doc;
    fillSmallBook(doc);
    // The language is held until save as gives the book a place.
    doc.setLanguage("it_IT"); // kept in memory until the book has a place
    const QUuid id = doc.identity();
    QVERIFY(!id.isNull());
    QVERIFY(doc.saveAs(dir + "/a.rfx").ok());

    BookDocument reader;
    QVERIFY(reader.open(dir + "/a.rfx").ok());
    // A second document that opens the file gets the same identity and language.
    QCOMPARE(reader.profile().id, id);
    QCOMPARE(reader.profile().language, QStringLiteral("it_IT"));
    QCOMPARE(reader.identity(), id); // stable

    QVERIFY(doc.saveAs(dir + "/b.rfx").ok());
    // After save as to b.rfx, the language change goes to b's profile only; reopening a.rfx still
    // gives it_IT.
    doc.setLanguage("es_ES");
    BookDocument second;
    QVERIFY(second.open(dir + "/b.rfx").ok());
    QCOMPARE(second.profile().id, id);
    QCOMPARE(second.profile().language, QStringLiteral("es_ES"));
    QVERIFY(reader.open(dir + "/a.rfx").ok());
    QCOMPARE(reader.profile().language, QStringLiteral("it_IT"));

    // A book without a profile has none, and the settings' own lines stay byte for byte.
    BookDocument plain;
    fillSmallBook(plain);
    QVERIFY(plain.saveAs(dir + "/c.rfx").ok());
    QVERIFY(reader.open(dir + "/c.rfx").ok());
    QVERIFY(reader.profile().id.isNull());
    // Only the start of the file is checked, so lines added after it are allowed.
    QVERIFY(readBytes(settings).startsWith("[General]\r\nGRAPHVIZ=C:\\Programmi\\Gr\xe0phviz\r\n"));
}

RAMIFEX_TEST_MAIN(TstBookDocument)
#include "tst_bookdocument.moc"
