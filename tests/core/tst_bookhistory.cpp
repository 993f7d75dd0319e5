/*
 * Tests a book document's undo history. Each kind of edit must undo to the exact bytes it started
 * from and redo to the exact bytes it produced. Meanwhile a Mirror, updated only through the
 * document's signals, must stay equal to the book. Every test first builds a five-paragraph
 * fixture with openFixture, which saves and reopens it so the document starts unmodified with no
 * undo steps. Edits travel through QTest data rows as Change lambdas. Other tests cover a seeded
 * random walk of edits, undos and redos checked against recorded states, the dedicated shuffle
 * undo, the clean mark after a save, dropping undone steps, history limits, and history reset on
 * open and close.
 */
#include "testenv.h"

#include "core/document/bookdocument.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "core/replace/replace.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <map>

namespace {

/** A book's text as it would be written: undone books compare byte for byte. */
QByteArray bytesOf(const BookDocument &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Uses the document's own save options, so the bytes are what save() would write; comparing
    // them compares whole books, header and fonts included.
    ScriviLibro(doc.book(), buffer, doc.saveOptions());
    return buffer.data();
}

/**
 * What a view holds when it follows only the document's signals: each paragraph's number, title,
 * text and flags by key. After any undo or redo it must equal the book.
 */
class Mirror : public QObject
{
public:
    // The rows field changes only inside these three handlers. An edit that emits the wrong
    // signal, or none, therefore leaves the mirror out of step with actual().
    explicit Mirror(BookDocument &doc) : m_doc(doc)
    {
        connect(&doc, &BookDocument::bookReplaced, this, [this] {
            // A replaced book can lack keys the old one had, so the rows are cleared before
            // refilling rather than merged.
            rows.clear();
            const ListaParagrafi &lista = m_doc.book().listaParagrafi;
            for (int i = 0; i < lista.count(); ++i)
                take(lista.keyAt(i));
        });
        connect(&doc, &BookDocument::paragraphChanged, this, [this](const QString &k) { take(k); });
        connect(&doc, &BookDocument::paragraphsRemoved, this, [this](const QStringList &keys) {
            // Each removed key drops its row; std::map::erase ignores keys that are not present.
            for (const QString &k : keys)
                rows.erase(k);
        });
    }
    // Packs the number, title, text and the three flags into one string, so any differing field
    // makes the maps unequal. For example, paragraph 4 titled "T" with text "x", fixed only, gives
    // "4|T|x|100".
    static QString row(const TParagrafo &p)
    {
        return QStringLiteral("%1|%2|%3|%4%5%6")
            .arg(p.numero)
            .arg(p.titolo, p.testo)
            .arg(int(p.fisso))
            .arg(int(p.morte))
            .arg(int(p.finale));
    }
    // The reference the mirror is compared with: rows rebuilt straight from the book's paragraph
    // list, keyed as keyAt reports them.
    std::map<QString, QString> actual() const
    {
        std::map<QString, QString> out;
        const ListaParagrafi &lista = m_doc.book().listaParagrafi;
        for (int i = 0; i < lista.count(); ++i)
            out[lista.keyAt(i)] = row(*lista.at(i));
        return out;
    }
    // Filled by the signal handlers, apart from the tests seeding it from actual() right after
    // construction. No signal fires for a book that was already open.
    std::map<QString, QString> rows;

private:
    // A key that no longer resolves writes nothing and leaves any old row alone; removing rows is
    // left to the paragraphsRemoved handler.
    void take(const QString &key)
    {
        if (const TParagrafo *p = m_doc.book().listaParagrafi.byKey(key))
            rows[ListaParagrafi::normalizeKey(key)] = row(*p);
    }
    BookDocument &m_doc;
};

// Builds an apply request with plain text and a minimal RTF stream around it; input("4", "Uno.")
// gives the stream "{\rtf1 Uno.}".
ParagraphInput input(const QString &key, const QString &testo, const QString &titolo = {})
{
    ParagraphInput in;
    in.key = key;
    in.testo = testo;
    in.titolo = titolo;
    in.stream = QStringLiteral("{\\rtf1 ") + testo + QLatin1Char('}');
    return in;
}

/** 1 → 2, 3; 2 → 3; 3 → 4; 4 and 5 plain; saved to `path` and read back, so unmodified. */
void openFixture(BookDocument &doc, const QString &path)
{
    doc.applyParagraph(input("1", "Vai al <2> o al <3>.", "Inizio"));
    doc.applyParagraph(input("2", "Vai al <3>."));
    doc.applyParagraph(input("3", "Vai al <4>."));
    doc.applyParagraph(input("4", "Quattro."));
    doc.applyParagraph(input("5", "Cinque."));
    // The header is set before the save, so it is part of the file on disk and later header edits
    // count as real changes.
    doc.setHeader(QStringLiteral("Libro"), QStringLiteral("1"), QStringLiteral("Io"));
    // Saving and then reopening leaves the document unmodified with an empty history, so a test's
    // first undo lands on the disk state.
    QVERIFY(doc.saveAs(path).ok());
    QVERIFY(doc.open(path).ok());
}

using Change = std::function<void(BookDocument &)>;

// The key must exist; the result of byKey is dereferenced directly.
QString paragraphText(const BookDocument &doc, const QString &key)
{
    return doc.book().listaParagrafi.byKey(key)->testo;
}

} // namespace

// Registers the lambda type so QTest data columns can carry it and QFETCH can read it back.
Q_DECLARE_METATYPE(Change)

class TstBookHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachStepUndoesAndRedoesExactly_data();
    void eachStepUndoesAndRedoesExactly();
    void randomStepsAndUndosEndWhereTheyStarted();
    void undoShuffleGoesBackThroughTheHistory();
    void savingMovesTheCleanState();
    void aNewStepEndsTheUndoneOnes();
    void theOldestStepsMakeRoom();
    void openingStartsANewHistoryAndTheCommandLineKeepsNone();
};

void TstBookHistory::eachStepUndoesAndRedoesExactly_data()
{
    QTest::addColumn<Change>("change");
    // Each row pairs an edit on the fixture with the exact undo label the history must show for
    // it.
    QTest::addColumn<QString>("undoName"); // in the catalogue's own language

    QTest::newRow("apply creating a target")
        << Change([](BookDocument &d) { d.applyParagraph(input("5", "Ora al <8>.")); })
        << "l'applicazione del paragrafo 5";
    QTest::newRow("apply of a new paragraph")
        << Change([](BookDocument &d) { d.applyParagraph(input("9", "Nuovo.", "T")); })
        << "l'applicazione del paragrafo 9";
    QTest::newRow("apply emptying a target others link to")
        << Change([](BookDocument &d) { d.applyParagraph(input("4", "")); })
        << "l'applicazione del paragrafo 4";
    QTest::newRow("delete of two, one linking to the other") << Change([](BookDocument &d) {
        d.deleteParagraphs({"1", "2"});
    }) << "l'eliminazione dei paragrafi 1, 2";
    // The batch stops at 3, but 5 is already gone, so a step still exists and it is named for 5
    // alone.
    QTest::newRow("delete stopped by a refusal keeps what went") << Change([](BookDocument &d) {
        d.deleteParagraphs({"5", "3"});
    }) << "l'eliminazione del paragrafo 5";
    QTest::newRow("flags") << Change([](BookDocument &d) {
        d.setFlags({"2", "4"}, 1, 1, -1);
    }) << "il cambio di stato dei paragrafi 2, 4";
    QTest::newRow("header") << Change([](BookDocument &d) {
        d.setHeader(QStringLiteral("Altro"), QStringLiteral("2"), QStringLiteral("Lei"));
    }) << "la modifica dell'intestazione";
    QTest::newRow("font rewrite") << Change([](BookDocument &d) {
        FontRewriteRequest r;
        r.name = QStringLiteral("Courier New");
        r.size = 14;
        d.rewriteFont(r);
    }) << "il cambio di font";
    QTest::newRow("change in place") << Change([](BookDocument &d) {
        d.changeParagraph(QStringLiteral("3"), [](TParagrafo &p) {
            p.note = QStringLiteral("nota");
            return true;
        });
    }) << "l'applicazione del paragrafo 3";
    // The only 3s in the fixture's texts and titles are the links in paragraphs 1 and 2, hence two
    // matches. Rewriting them to 7 must also create paragraph 7.
    QTest::newRow("replace all, a link changed and its target created")
        << Change([](BookDocument &d) {
               replace::Options o;
               o.find = QStringLiteral("3");
               o.with = QStringLiteral("7");
               o.links = true;
               o.titles = true;
               const auto matches = replace::findAll(d.book(), o, d.linkSymbols());
               QCOMPARE(matches.size(), 2);
               d.replaceAll(replace::rewrite(d.book(), matches, o, d.linkSymbols()));
               QVERIFY(d.book().listaParagrafi.find(7) >= 0);
           })
        << "la sostituzione";
    // A fixed seed makes the row deterministic from run to run.
    QTest::newRow("shuffle") << Change([](BookDocument &d) {
        RenumberRequest r;
        r.seed = 11;
        r.keepUndo = false;
        r.workFiles = false;
        QVERIFY(d.renumber(r).ok);
    }) << "lo shuffle";
}

void TstBookHistory::eachStepUndoesAndRedoesExactly()
{
    QFETCH(Change, change);
    QFETCH(QString, undoName);
    // Each data row gets its own directory, named after its tag, so the saved files of different
    // rows never collide.
    const QString path = TestEnv::current().makeDir(QTest::currentDataTag()) + "/b.rfx";
    BookDocument doc;
    openFixture(doc, path);
    Mirror mirror(doc);
    // The mirror is seeded by hand because it was created after the book was opened and saw no
    // signal.
    mirror.rows = mirror.actual();
    const QByteArray before = bytesOf(doc);

    change(doc);
    const QByteArray after = bytesOf(doc);
    // Every row must really change the bytes; otherwise the undo comparison below would pass
    // trivially.
    QVERIFY(after != before);
    QVERIFY(doc.isModified());
    QCOMPARE(doc.history().undoName(), undoName);
    QCOMPARE(mirror.rows, mirror.actual());

    // The spy starts only now, so it records the undo's notifications and not the edit's.
    QSignalSpy history(&doc, &BookDocument::historyChanged);
    QVERIFY(doc.undo());
    QCOMPARE(bytesOf(doc), before);
    QVERIFY(!doc.isModified()); // back at the state read from disk
    QCOMPARE(mirror.rows, mirror.actual());
    // After an undo, the same step is offered for redo under the same name.
    QCOMPARE(doc.history().redoName(), undoName);
    QVERIFY(!history.isEmpty());

    QVERIFY(doc.redo());
    QCOMPARE(bytesOf(doc), after);
    QVERIFY(doc.isModified());
    QCOMPARE(mirror.rows, mirror.actual());

    // Saved, the undone book is the file it was.
    QVERIFY(doc.undo());
    // save() writes back to the path openFixture opened.
    QVERIFY(doc.save().ok());
    QCOMPARE(readBytes(path), before);
}

void TstBookHistory::randomStepsAndUndosEndWhereTheyStarted()
{
    const QString path = TestEnv::current().makeDir("random") + "/b.rfx";
    BookDocument doc;
    openFixture(doc, path);
    Mirror mirror(doc);
    mirror.rows = mirror.actual();
    // A fixed seed makes the 400 rounds identical on every run, so a failure can be replayed.
    QRandomGenerator rng(20261214);
    // The book as each step left it: an undo or redo must land on one of them exactly.
    QList<QByteArray> states{bytesOf(doc)};
    // The index in states of the book's current position in the history.
    int at = 0;
    for (int round = 0; round < 400; ++round) {
        // The value of what chooses the action: 0 to 2 apply, 3 delete, 4 flags, 5 header, 6 and 7
        // undo, 8 and 9 redo. Keys run from 1 to 12, so some name paragraphs that do not exist
        // yet.
        const int what = int(rng.bounded(10));
        const QString key = QString::number(1 + rng.bounded(12));
        if (what < 3) {
            QString text = QStringLiteral("Testo %1").arg(round);
            // Adds zero to two links per text, to targets 1 to 14, so some point past the range of
            // keys in use.
            for (int l = int(rng.bounded(3)); l > 0; --l)
                text += QStringLiteral(" vai al <%1>").arg(1 + rng.bounded(14));
            doc.applyParagraph(input(key, text, QString::number(round)));
        } else if (what == 3) {
            // Two random keys, possibly equal or absent, exercise duplicate and missing entries in
            // one delete.
            doc.deleteParagraphs({key, QString::number(1 + rng.bounded(12))});
        } else if (what == 4) {
            doc.setFlags({key}, int(rng.bounded(3)) - 1, int(rng.bounded(3)) - 1, -1);
        } else if (what == 5) {
            // round % 3 cycles among three titles, so some header writes repeat the current value.
            doc.setHeader(QString::number(round % 3), QStringLiteral("v"), QStringLiteral("a"));
        } else if (what < 8) {
            if (doc.canUndo()) {
                QVERIFY(doc.undo());
                --at;
                // An undo must land exactly on the state recorded one position back.
                QCOMPARE(bytesOf(doc), states[at]);
            }
        } else if (doc.canRedo()) {
            QVERIFY(doc.redo());
            ++at;
            QCOMPARE(bytesOf(doc), states[at]);
        }
        // Only rounds 0 to 5 edit. If the bytes are unchanged, the edit counts as no step and the
        // redo tail stays. Otherwise the tail past at is cut and the new state appended: with 5
        // states and at 2, states shrinks to 3, a fourth is appended and at becomes 3.
        if (what < 6) {
            // A change that was a step ends the undone ones.
            const QByteArray now = bytesOf(doc);
            if (now != states[at]) {
                states.resize(at + 1);
                states.append(now);
                ++at;
            }
        }
        QCOMPARE(mirror.rows, mirror.actual());
    }
    // Undoing everything must return to the opened book and clear the modified mark.
    while (doc.canUndo())
        QVERIFY(doc.undo());
    QCOMPARE(bytesOf(doc), states[0]);
    QVERIFY(!doc.isModified());
    QCOMPARE(mirror.rows, mirror.actual());
}

void TstBookHistory::undoShuffleGoesBackThroughTheHistory()
{
    const QString path = TestEnv::current().makeDir("undoshuffle") + "/b.rfx";
    BookDocument doc;
    openFixture(doc, path);
    const QByteArray start = bytesOf(doc);
    RenumberRequest r;
    r.seed = 5;
    QVERIFY(doc.renumber(r).ok);
    const QByteArray shuffled = bytesOf(doc);
    QVERIFY(doc.canUndoRenumbering());
    doc.applyParagraph(input("5", "Dopo lo shuffle."));
    const QByteArray edited = bytesOf(doc);

    // undoRenumbering rewinds past the later edit as well, straight to the book as it was before
    // the shuffle.
    QVERIFY(doc.undoRenumbering().ok());
    QCOMPARE(bytesOf(doc), start);
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.canUndoRenumbering());
    // Nothing it undid is lost.
    QVERIFY(doc.redo());
    QCOMPARE(bytesOf(doc), shuffled);
    QVERIFY(doc.redo());
    QCOMPARE(bytesOf(doc), edited);

    // Undone by hand, the renumbering leaves nothing for "Undo shuffle"; a new step then ends it
    // for good, and its copy with it.
    QVERIFY(doc.renumber(r).ok);
    QVERIFY(doc.undo());
    QVERIFY(!doc.canUndoRenumbering());
    QVERIFY(doc.redo());
    QVERIFY(doc.canUndoRenumbering());
    QVERIFY(doc.undo());
    doc.applyParagraph(input("4", "Altro ramo."));
    QVERIFY(!doc.canUndoRenumbering());
    QVERIFY(!doc.canRedo());

    // A save still disables it.
    QVERIFY(doc.renumber(r).ok);
    QVERIFY(doc.canUndoRenumbering());
    QVERIFY(doc.save().ok());
    QVERIFY(!doc.canUndoRenumbering());
    // The save ends only the shuffle undo; the ordinary undo history survives it.
    QVERIFY(doc.canUndo());
}

void TstBookHistory::savingMovesTheCleanState()
{
    const QString path = TestEnv::current().makeDir("clean") + "/b.rfx";
    BookDocument doc;
    openFixture(doc, path);
    doc.applyParagraph(input("4", "Uno."));
    doc.applyParagraph(input("4", "Due."));
    // The save marks the state after two edits as clean, so the state that was opened becomes an
    // ordinary modified one.
    QVERIFY(doc.save().ok());
    QVERIFY(!doc.isModified());
    QVERIFY(doc.undo());
    QVERIFY(doc.isModified());
    QVERIFY(doc.undo());
    QVERIFY(doc.isModified()); // the book read at first is no longer the one on disk
    QVERIFY(doc.redo());
    QVERIFY(doc.redo());
    // Back at the saved state the mark clears again, and the book's bytes equal the file's.
    QVERIFY(!doc.isModified());
    QCOMPARE(bytesOf(doc), readBytes(path));
}

void TstBookHistory::theOldestStepsMakeRoom()
{
    const QString path = TestEnv::current().makeDir("room") + "/b.rfx";
    BookDocument doc;
    openFixture(doc, path);
    const QByteArray start = bytesOf(doc);
    // With a limit of 3, only the last three of the five edits stay undoable.
    doc.setHistoryLimit(3);
    for (int n = 0; n < 5; ++n)
        doc.applyParagraph(input("4", QStringLiteral("Testo %1.").arg(n)));
    QCOMPARE(doc.history().count(), 3);
    // A step holds the texts it replaced: past the memory allowed, only the newest is kept.
    doc.setHistoryMemoryLimit(1);
    QCOMPARE(doc.history().count(), 1);
    QVERIFY(doc.undo());
    QVERIFY(!doc.canUndo());
    // The one kept step is the edit to "Testo 4.", so undoing it restores "Testo 3.", not the text
    // that was opened.
    QCOMPARE(paragraphText(doc, "4"), QStringLiteral("Testo 3."));
    // The state read from disk is gone from the history: the book stays marked.
    QVERIFY(doc.isModified());
    QVERIFY(bytesOf(doc) != start);
}

void TstBookHistory::aNewStepEndsTheUndoneOnes()
{
    const QString path = TestEnv::current().makeDir("branch") + "/b.rfx";
    BookDocument doc;
    openFixture(doc, path);
    doc.applyParagraph(input("4", "Uno."));
    QVERIFY(doc.undo());
    QVERIFY(doc.canRedo());
    // Applying what is already stored is no step and ends nothing.
    doc.applyParagraph(input("5", "Cinque."));
    QVERIFY(doc.canRedo());
    // A real change drops the pending redo of "Uno.", leaving this edit as the only step.
    doc.applyParagraph(input("5", "Cinque!"));
    QVERIFY(!doc.canRedo());
    QCOMPARE(doc.history().count(), 1);
    QVERIFY(doc.isModified());
    QVERIFY(doc.undo());
    // Undoing it reaches the opened state, which is still the clean one.
    QVERIFY(!doc.isModified());
}

void TstBookHistory::openingStartsANewHistoryAndTheCommandLineKeepsNone()
{
    const QString path = TestEnv::current().makeDir("open") + "/b.rfx";
    BookDocument doc;
    openFixture(doc, path);
    doc.applyParagraph(input("4", "Uno."));
    QVERIFY(doc.canUndo());
    // Reopening the same file clears the history, even with steps pending.
    QVERIFY(doc.open(path).ok());
    QVERIFY(!doc.canUndo());
    doc.applyParagraph(input("4", "Uno."));
    // close clears both undo and redo.
    doc.close();
    QVERIFY(!doc.canUndo() && !doc.canRedo());

    BookDocument cli;
    // A limit of 0, set before opening, keeps no steps at all: edits still apply, but nothing can
    // be undone.
    cli.setHistoryLimit(0);
    openFixture(cli, path);
    cli.applyParagraph(input("4", "Uno."));
    QVERIFY(!cli.canUndo());
    QVERIFY(!cli.undo());
}

RAMIFEX_TEST_MAIN(TstBookHistory)
#include "tst_bookhistory.moc"
