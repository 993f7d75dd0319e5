/*
 * Tests the completer for marks typed in the paragraph editor. typedMark feeds the static parser
 * the text up to the cursor and checks whether the cursor sits in an open mark, which symbol
 * follows the @ and what prefix has been typed. The second test opens the real window on a book
 * whose first paragraph holds an item, a codeword and a score, types into another paragraph, then
 * checks the names the popup lists and the text left once Return accepts one.
 */
#include "fakedialogs.h"
#include "mainformfixture.h"
#include "testenv.h"

#include "core/document/bookdocument.h"
#include "ui/editor/markcompleter.h"
#include "ui/editor/paragraphedit.h"
#include "ui/mainwindow/mainform.h"
#include "ui/session/editsession.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>
#include <QtTest>

using namespace MainFormFixture;

class TstMarkCompleter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedMark_data();
    void typedMark();
    void offersTheBooksNamesAndClosesTheMark_data();
    void offersTheBooksNamesAndClosesTheMark();
};

void TstMarkCompleter::typedMark_data()
{
    QTest::addColumn<QString>("before"); // the block up to the cursor
    QTest::addColumn<bool>("inMark");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("an item gained") << "Take @+bra" << true << "+"
                                    << "bra";
    QTest::newRow("a condition") << "If @?brass k" << true << "?"
                                 << "brass k";
    QTest::newRow("a score") << "@stam" << true << ""
                             << "stam";
    // A bare symbol with nothing after it, a number, a closed mark or a blank after the @ all
    // count as outside a mark.
    QTest::newRow("only the symbol") << "@+" << false << ""
                                     << "";
    QTest::newRow("a number typed") << "@gold +1" << false << ""
                                    << "";
    QTest::newRow("after a closed mark") << "@+key@ then" << false << ""
                                         << "";
    QTest::newRow("a closed mark's last sign") << "@+key@" << false << ""
                                               << "";
    // An @ inside a word still opens a mark, so the part after it is the prefix.
    QTest::newRow("an address") << "mail mario@esem" << true << ""
                                << "esem";
    QTest::newRow("a blank first") << "@ key" << false << ""
                                   << "";
}

void TstMarkCompleter::typedMark()
{
    QFETCH(QString, before);
    QFETCH(bool, inMark);
    QFETCH(QString, symbol);
    QFETCH(QString, prefix);
    // The " rest" suffix keeps text after the cursor, so the parser must stop at the given
    // position rather than at the end of the string.
    const MarkCompleter::Typed t = MarkCompleter::typedMark(before + " rest", int(before.size()));
    QCOMPARE(t.inMark, inMark);
    if (inMark) {
        // A null symbol is compared as an empty string, which is why rows with no symbol expect
        // "".
        QCOMPARE(t.symbol.isNull() ? QString() : QString(t.symbol), symbol);
        QCOMPARE(t.prefix, prefix);
    }
}

void TstMarkCompleter::offersTheBooksNamesAndClosesTheMark_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("result");
    QTest::newRow("an item") << "Take @+bra" << QStringList{"brass key"} << "Take @+brass key@";
    QTest::newRow("a codeword") << "Note @*cr" << QStringList{"Crimson"} << "Note @*Crimson@";
    // Tests and scores end the completion with a space for what follows, while items and codewords
    // close the mark with @.
    QTest::newRow("any name, tested") << "If @?s" << QStringList{"stamina"} << "If @?stamina ";
    QTest::newRow("a score waits for its number") << "@st" << QStringList{"stamina"} << "@stamina ";
    QTest::newRow("nothing to offer") << "@+zz" << QStringList{} << "@+zz";
}

void TstMarkCompleter::offersTheBooksNamesAndClosesTheMark()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    QFETCH(QString, result);
    FakeUserDialogs dialogs;
    writeConfig();
    auto form = start({writeSimpleBook(
        "g.rfx",
        {"1|You find @+brass key@ and note @*Crimson@. @stamina =20@ Go to <2>.", "2|The end."})});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Paragraph 2 is edited so the names offered can only come from the marks in paragraph 1.
    form->parts().session->goTo("2");
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    edit->setFocus();
    edit->selectAll();
    // Clearing the text makes the typed string the whole block and the whole expected result.
    edit->textCursor().removeSelectedText();
    QTest::keyClicks(edit, typed);
    // The popup is looked up by name first, falling back to the QCompleter's own popup.
    auto *popup =
        edit->findChild<QAbstractItemView *>("markCompletions", Qt::FindChildrenRecursively);
    if (!popup) {
        const auto completer = edit->findChild<QCompleter *>();
        QVERIFY(completer);
        popup = completer->popup();
    }
    if (offered.isEmpty()) {
        // With nothing to offer the popup is checked at once, since no wait could prove it never
        // opens.
        QVERIFY(!popup->isVisible());
    } else {
        QTRY_VERIFY(popup->isVisible());
        QStringList shown;
        // Rows are read in model order, and QStringList comparison makes that order part of the
        // check.
        for (int row = 0; row < popup->model()->rowCount(); ++row)
            shown << popup->model()->index(row, 0).data().toString();
        QCOMPARE(shown, offered);
        QTest::keyClick(popup, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
    }
    QCOMPARE(edit->toPlainText(), result);
}

RAMIFEX_WIDGET_TEST_MAIN(TstMarkCompleter)
#include "tst_markcompleter.moc"
