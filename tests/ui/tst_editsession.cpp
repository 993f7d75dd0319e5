// The paragraph being edited, without a window: what each operation leaves in the book and in the
// session, and the signals the views follow.

#include "bookbuilder.h"
#include "core/document/bookdocument.h"
#include "core/model/bookfile.h"
#include "fakedialogs.h"
#include "testenv.h"
#include "ui/session/editsession.h"

#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace {

using Act = std::function<void(EditSession &, FakeUserDialogs &)>;

/** What the views were told while an operation ran. */
struct Heard
{
    // Each number carried by a currentChanged emission, in the order emitted; compared with the
    // "told" column.
    QList<qint32> current;
    // Keys carried by applied emissions, in order; one is expected for each paragraph stored into
    // the book.
    QStringList applied;
    // Keys carried by visited emissions; rows that reach a paragraph the book lacks, or refuse a
    // move, expect none.
    QStringList visited;
    int loaded = 0;
};

// Collects every paragraph's numero and sorts them ascending, so comparing with the "book" column
// ignores the order listaParagrafi keeps.
QList<qint32> numbersOf(const Book &book)
{
    QList<qint32> numbers;
    for (int i = 0; i < book.listaParagrafi.count(); ++i)
        numbers << book.listaParagrafi.at(i)->numero;
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

// Registers the std::function alias with the meta-type system so QTest::addColumn<Act> and QFETCH
// can carry an operation as row data.
Q_DECLARE_METATYPE(Act)

class TstEditSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and before each data row, so every row starts from the same
    // saved four-paragraph book and an unmodified session.
    void init();
    void operations_data();
    void operations();
    void historyAndBack();
    void deletedParagraphIsNotStoredAgain();
    void bookAsTypedLeavesTheBook();

private:
    /** Opens the three-paragraph book in a fresh document and session, showing paragraph 1. */
    void open();

    // Replies queued in answers are what the session's confirmations receive; shown records each
    // message displayed.
    FakeUserDialogs m_dialogs;
    // Declared before m_session, so at destruction the session, destroyed first in reverse
    // declaration order, never outlives the document it was given.
    std::unique_ptr<BookDocument> m_doc;
    std::unique_ptr<EditSession> m_session;
    // Path of the saved book; open() reopens this same file, which lets a test start over with
    // another document.
    QString m_path;
};

void TstEditSession::init()
{
    // Drops messages and unanswered replies a previous test left, so each row sees only its own.
    m_dialogs.shown.clear();
    m_dialogs.answers.clear();
    Book book;
    // Paragraph 1 links to 2 and 3 and paragraph 3 back to 1, while nothing links to 4. So 4 can
    // be deleted and 2 cannot, and with 1 to 4 taken the first free number is 5.
    BookBuilder::addParagraph(book, 1, QStringLiteral("Go to <2> or <3>."), QStringLiteral("One"));
    BookBuilder::addParagraph(book, 2, QStringLiteral("Two."), QStringLiteral("Two"));
    BookBuilder::addParagraph(book, 3, QStringLiteral("Back to <1>."));
    BookBuilder::addParagraph(book, 4, QStringLiteral("An end nothing leads to."));
    m_path = TestEnv::current().makeDir(QStringLiteral("books")) + QStringLiteral("/three.rfx");
    // QVERIFY returns from init() on failure, so open() is never reached with a book that was not
    // written.
    QVERIFY(SalvaLibro(book, m_path, SaveOptions()).ok);
    open();
}

void TstEditSession::open()
{
    // The old session goes first, so it is gone before the document it points to is replaced on
    // the next line.
    m_session.reset();
    m_doc = std::make_unique<BookDocument>();
    // The session is made before the file is opened, and the checks below show that the open alone
    // leaves it holding paragraph 1 with its title.
    m_session = std::make_unique<EditSession>(m_doc.get());
    QVERIFY(m_doc->open(m_path, {}).ok());
    QCOMPARE(m_session->current(), 1);
    QCOMPARE(m_session->title(), QStringLiteral("One"));
    QVERIFY(!m_doc->isModified());
}

void TstEditSession::operations_data()
{
    // After the operation: the paragraph held, the currentChanged values, the applied and visited
    // keys, the sorted numbers in the book, the editor's plain text and whether the document is
    // marked modified.
    QTest::addColumn<Act>("act");
    QTest::addColumn<qint32>("current");
    QTest::addColumn<QList<qint32>>("told");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QStringList>("visited");
    QTest::addColumn<QList<qint32>>("book");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modified");

    const QList<qint32> all{1, 2, 3, 4};
    // Leaving paragraph 1 applies it first (applied "1") even unchanged, which is why the document
    // stays unmodified.
    QTest::newRow("go to a paragraph: applied first, told once, traced")
        << Act([](EditSession &s, FakeUserDialogs &) { s.goTo(QStringLiteral("2")); }) << 2
        << QList<qint32>{2} << QStringList{"1"} << QStringList{"2"} << all << "Two." << false;
    // Number 7 exists nowhere, so the editor is empty, nothing is visited and the book keeps 1 to
    // 4 until an apply.
    QTest::newRow("a number no paragraph has starts a new one, stored at the next apply")
        << Act([](EditSession &s, FakeUserDialogs &) { s.goTo(QStringLiteral("7")); }) << 7
        << QList<qint32>{7} << QStringList{"1"} << QStringList{} << all << "" << false;
    // The typed text of 1 is stored on the way out, which marks the document modified, while the
    // editor then shows paragraph 3's own text.
    QTest::newRow("what was typed goes into the book before the move")
        << Act([](EditSession &s, FakeUserDialogs &) {
               s.textDocument()->setPlainText(QStringLiteral("Changed <3>."));
               s.goTo(QStringLiteral("3"));
           })
        << 3 << QList<qint32>{3} << QStringList{"1"} << QStringList{"3"} << all << "Back to <1>."
        << true;
    QTest::newRow("a new paragraph under the first free number")
        << Act([](EditSession &s, FakeUserDialogs &) { s.startNew(); }) << 5 << QList<qint32>{5}
        << QStringList{"1"} << QStringList{} << all << "" << false;
    // currentChanged reports 5 twice, once from startNew and once from apply. The <6> target in
    // the typed text adds paragraph 6 too, so the book becomes 1 to 6.
    QTest::newRow("the new paragraph is stored by apply, with its targets")
        << Act([](EditSession &s, FakeUserDialogs &) {
               s.startNew();
               s.textDocument()->setPlainText(QStringLiteral("On to <6>."));
               s.apply();
           })
        << 5 << QList<qint32>{5, 5} << QStringList{"1", "5"} << QStringList{}
        << QList<qint32>{1, 2, 3, 4, 5, 6} << "On to <6>." << true;
    // The queued true confirms the deletion. Paragraph 4 is applied before it goes, and the
    // session then falls back to 1, giving told {4, 1}.
    QTest::newRow("deleting the paragraph held shows the first")
        << Act([](EditSession &s, FakeUserDialogs &d) {
               s.goTo(QStringLiteral("4"));
               d.answers << true;
               s.deleteCurrent();
           })
        << 1 << QList<qint32>{4, 1} << QStringList{"1", "4"} << QStringList{"4"}
        << QList<qint32>{1, 2, 3} << "Go to <2> or <3>." << true;
    // No reply is queued and paragraph 1 links to 2, so the refusal comes without a confirmation.
    // Paragraph 2 is still applied, but the book and the modified flag are untouched.
    QTest::newRow("a paragraph other paragraphs link to is not deleted")
        << Act([](EditSession &s, FakeUserDialogs &) {
               s.goTo(QStringLiteral("2"));
               s.deleteCurrent();
           })
        << 2 << QList<qint32>{2} << QStringList{"1", "2"} << QStringList{"2"} << all << "Two."
        << false;
    // The reply false leaves paragraph 1 held, with no currentChanged and no visit.
    QTest::newRow("No keeps the paragraph") << Act([](EditSession &s, FakeUserDialogs &d) {
        d.answers << false;
        s.deleteCurrent();
    }) << 1 << QList<qint32>{} << QStringList{"1"}
                                            << QStringList{} << all << "Go to <2> or <3>." << false;
    QTest::newRow("a link followed")
        << Act([](EditSession &s, FakeUserDialogs &) { s.followLink(QStringLiteral("3")); }) << 3
        << QList<qint32>{3} << QStringList{"1"} << QStringList{"3"} << all << "Back to <1>."
        << false;
    // Typing 3 in the number field of paragraph 1 and refusing to replace paragraph 3 keeps 1 and
    // reports it once more.
    QTest::newRow("a number typed over another paragraph, not replaced: back to the one held")
        << Act([](EditSession &s, FakeUserDialogs &d) {
               s.setTypedKey(QStringLiteral("3"));
               d.answers << false;
               s.apply();
           })
        << 1 << QList<qint32>{1} << QStringList{"1"} << QStringList{} << all << "Go to <2> or <3>."
        << false;
    // 1200 is refused before anything is applied, yet currentChanged repeats 1. The last check in
    // operations() shows the field back to "1".
    QTest::newRow("a number out of range is refused") << Act([](EditSession &s, FakeUserDialogs &) {
        s.setTypedKey(QStringLiteral("1200"));
        s.enterNumber();
    }) << 1 << QList<qint32>{1} << QStringList{} << QStringList{}
                                                      << all << "Go to <2> or <3>." << false;
    // Unlike goTo, Enter applies the paragraph it reaches as well, giving applied {"1", "2"}.
    QTest::newRow("Enter in the number field goes there")
        << Act([](EditSession &s, FakeUserDialogs &) {
               s.setTypedKey(QStringLiteral("2"));
               s.enterNumber();
           })
        << 2 << QList<qint32>{2} << QStringList{"1", "2"} << QStringList{"2"} << all << "Two."
        << false;
}

void TstEditSession::operations()
{
    QFETCH(Act, act);
    Heard heard;
    // The lambdas capture heard by reference. They are tied to this row's session, which the next
    // init() destroys, so no later row's emissions reach a heard that no longer exists.
    connect(m_session.get(), &EditSession::currentChanged, this,
            [&heard](qint32 n) { heard.current << n; });
    connect(m_session.get(), &EditSession::applied, this,
            [&heard](const QString &key) { heard.applied << key; });
    connect(m_session.get(), &EditSession::visited, this,
            [&heard](const QString &key) { heard.visited << key; });
    connect(m_session.get(), &EditSession::loaded, this, [&heard] { ++heard.loaded; });

    act(*m_session, m_dialogs);

    QTEST(m_session->current(), "current");
    QTEST(heard.current, "told");
    QTEST(heard.applied, "applied");
    QTEST(heard.visited, "visited");
    QTEST(numbersOf(m_doc->book()), "book");
    QTEST(m_session->textDocument()->toPlainText(), "text");
    QTEST(m_doc->isModified(), "modified");
    // Whatever the row did, the number field ends up showing the number of the paragraph held.
    QCOMPARE(m_session->typedKey(), QString::number(m_session->current()));
}

void TstEditSession::historyAndBack()
{
    // Two moves give a history of 1, 2, 3. Back returns to 2 and forward returns to 3.
    m_session->goTo(QStringLiteral("2"));
    m_session->goTo(QStringLiteral("3"));
    QVERIFY(m_session->canGoBack());
    m_session->historyBack();
    QCOMPARE(m_session->current(), 2);
    QVERIFY(m_session->canGoForward());
    m_session->historyForward();
    QCOMPARE(m_session->current(), 3);

    // F12 goes back along the last link only.
    m_session->goTo(QStringLiteral("1"));
    // goBack returns along the link just followed, to 1, and not along the history.
    m_session->followLink(QStringLiteral("2"));
    m_session->goBack();
    QCOMPARE(m_session->current(), 1);

    // Another book: nothing to go back to.
    open();
    QVERIFY(!m_session->canGoBack() && !m_session->canGoForward());
}

void TstEditSession::deletedParagraphIsNotStoredAgain()
{
    // The paragraph held goes from under the session (the grid's deletion): the next apply must
    // not bring it back from the working copy.
    m_session->goTo(QStringLiteral("4"));
    // Removing paragraph 4 through the document, not the session, moves the session to 1. The
    // apply and the move that follow must leave the book at 1, 2, 3.
    m_doc->deleteParagraphs({QStringLiteral("4")});
    QCOMPARE(m_session->current(), 1);
    m_session->apply();
    m_session->goTo(QStringLiteral("3"));
    QCOMPARE(numbersOf(m_doc->book()), (QList<qint32>{1, 2, 3}));
}

void TstEditSession::bookAsTypedLeavesTheBook()
{
    m_session->textDocument()->setPlainText(QStringLiteral("Typed <2>."));
    // The first field becomes libro_titolo and the third libro_autore, as the checks below show.
    m_session->setHeader({QStringLiteral("Title"), QStringLiteral("2"), QStringLiteral("Me")});
    // The returned Book carries the typed text and header, while the document's own book keeps the
    // saved text of paragraph 1.
    const std::unique_ptr<Book> typed = m_session->bookAsTyped();
    QCOMPARE(typed->listaParagrafi.byKey(QStringLiteral("1"))->testo, QStringLiteral("Typed <2>."));
    QCOMPARE(typed->libro_titolo, QStringLiteral("Title"));
    QCOMPARE(m_doc->book().listaParagrafi.byKey(QStringLiteral("1"))->testo,
             QStringLiteral("Go to <2> or <3>."));
    // The header as typed reaches the book with the pending edits of a save.
    m_doc->applyPendingEdits(true);
    QCOMPARE(m_doc->book().libro_autore, QStringLiteral("Me"));
}

RAMIFEX_TEST_MAIN(TstEditSession)
#include "tst_editsession.moc"
