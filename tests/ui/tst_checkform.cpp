// The book check window: opened from the menu beside the open editor, its findings and figures,
// a double-click going to the paragraph, "Aggiorna", and a game's name chosen lighting its
// paragraphs on the map.

#include "mainformfixture.h"

#include "ui/check/checkfindingsmodel.h"
#include "ui/check/checkform.h"
#include "ui/check/paragraphfiguresmodel.h"
#include "ui/editor/paragraphedit.h"
#include "ui/map/mapdock.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

namespace {

/** A book from entries "number[F]|text", F marking a final paragraph. */
QString writeBookWithFlags(const QString &name, const QStringList &paragraphs)
{
    // Each entry adds eleven lines after the header: the number, a title made of "T" and the
    // number, an empty line, the flags line, another empty line, the text between BEGIN and END,
    // and an empty stream between BEGIN_STREAM and END_STREAM.
    QStringList lines{"HEADER3", "RFX:test", "Libro", "1", "Autore", "S:<:>:", "END_HEADER"};
    for (const QString &p : paragraphs) {
        // For "2F|fine, o torna al <1>" the part before the first '|' is "2F", so final is true
        // and the number becomes "2". The text is taken from field 1 to the end, so a '|' inside
        // the text is kept.
        QString number = p.section(QLatin1Char('|'), 0, 0);
        const bool final = number.endsWith(QLatin1Char('F'));
        number.remove(QLatin1Char('F'));
        lines << number << "T" + number << QString()
              << (final ? QStringLiteral("FLAGS:001") : QStringLiteral("FLAGS:000")) << QString()
              << "BEGIN" << p.section(QLatin1Char('|'), 1) << "END"
              << "BEGIN_STREAM" << QString() << "END_STREAM";
    }
    return writeBook(name, lines);
}

/**
 * 2 is final but links back to 1; 3 is reached by nobody and leads nowhere; 4 is missing; 5
 * links to itself.
 */
QString bookWithFindings(const QString &name)
{
    // The book holds 1, 2, 3 and 5, and only 2 carries FLAGS:001. The constants below are the rows
    // this book yields, in the order the window first lists them.
    return writeBookWithFlags(name, {"1|vai al <2> o al <5>", "2F|fine, o torna al <1>",
                                     "3|una stanza chiusa", "5|resta al <5>"});
}

// Each constant is a row as rows() renders it: the paragraph number, a space, then the message.
const QString kEndingWithLinks = QStringLiteral("2 Paragrafo mortale o finale con dei link");
const QString kUnreachable = QStringLiteral("3 Nessun percorso dall'inizio porta qui");
const QString kDeadEnd = QStringLiteral("3 Nessun link, e il paragrafo non è mortale né finale");
const QString kHole =
    QStringLiteral("4 Numero senza paragrafo: lo shuffle rifiuta i libri con buchi");
const QString kSelfLink = QStringLiteral("5 Il paragrafo rimanda a se stesso");

/** Each row as "paragraph message". */
QStringList rows(const TcheckForm *form)
{
    // This reads the model, not the view. The sorting checks below expect its order to change
    // after sortByColumn on the view, so sorting reorders the model's own rows.
    QStringList out;
    const CheckFindingsModel *model = form->findingsModel();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, CheckFindingsModel::ColParagraph).data().toString() +
                   QLatin1Char(' ') +
                   model->index(row, CheckFindingsModel::ColMessage).data().toString();
    return out;
}

void doubleClick(QTableView *view, int row)
{
    // The point is taken in column 1 of the given row. The view scrolls first so that visualRect
    // gives a point inside the viewport.
    const QModelIndex index = view->model()->index(row, 1);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // A double-click counts on the row the press was on.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Qt Test runs init before and cleanup after every slot, so each case starts with new fake dialogs
// and a freshly written configuration.
class TstCheckForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuShowsFindingsWithoutBlocking();
    void figuresPage();
    void sortingByEveryColumn();
    void figuresHeadersShowWhole_data();
    void figuresHeadersShowWhole();
    void doubleClickAppliesAndGoesToTheParagraph();
    void doubleClickOnAHoleOpensItsNumber();
    void refreshChecksTheEditedText();
    void closingTheBookEmptiesTheWindow();
    void followsTheBookWithoutRefresh();
    void gameFindingsFollowTheText();
    void choosingANameLightsItsParagraphsOnTheMap();
    void toolbarButtonAndShortcut();

private:
    // Made in init and deleted in cleanup. Cases queue answers in it and read back the texts it
    // was asked to show. An empty texts() means no message reached the user.
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstCheckForm::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstCheckForm::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

void TstCheckForm::menuShowsFindingsWithoutBlocking()
{
    // The check window is opened by triggering the menu action found by its object name. It then
    // exists as a child of the main form named "checkForm".
    auto form = start({bookWithFindings("findings.rfx")});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>(QStringLiteral("checkForm"));
    QVERIFY(check);
    QVERIFY(check->isVisible());
    QVERIFY(!check->isModal());
    QVERIFY(!QApplication::activeModalWidget()); // the author goes on writing
    QCOMPARE(check->windowTitle(), QStringLiteral("Verifica libro"));
    // Rows come in paragraph order. For paragraph 3 the unreachable finding comes before the dead
    // end.
    QCOMPARE(rows(check),
             (QStringList{kEndingWithLinks, kUnreachable, kDeadEnd, kHole, kSelfLink}));
    // The five findings split into 0 errors, 4 warnings and 1 note.
    QCOMPARE(control<QLabel>(check, "riassuntolabel")->text(),
             QStringLiteral("Errori: 0, Avvisi: 4, Note: 1"));
    // The severity cell of row 0 must carry an icon in DecorationRole.
    const QModelIndex picture = check->findingsModel()->index(0, CheckFindingsModel::ColSeverity);
    QVERIFY(!picture.data(Qt::DecorationRole).value<QIcon>().isNull());

    // A second use brings the same window back.
    action(form.get(), "Verificalibro1")->trigger();
    // findChildren counts every TcheckForm under the form. Exactly one means the second trigger
    // reused the first window.
    QCOMPARE(form->findChildren<TcheckForm *>().size(), 1);
    // Neither opening showed a message through the fake dialogs.
    QVERIFY(m_dialogs->texts().isEmpty());
}

// Worked figures for bookWithFindings. Words: 6 + 5 + 3 + 3 = 17. Links: 1→2, 1→5, 2→1 and 5→5, so
// 4. Final: only 2. Dead end and unreachable: only 3. The path figure is 1 here and reads
// "nessuno" once no final can be reached.
void TstCheckForm::figuresPage()
{
    auto form = start({bookWithFindings("figures.rfx")});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    const QList<std::pair<const char *, const char *>> values{
        {"paragrafivalue", "4"},       {"parolevalue", "17"}, {"linkvalue", "4"},
        {"finalivalue", "1"},          {"mortalivalue", "0"}, {"vicolivalue", "1"},
        {"irraggiungibilivalue", "1"}, {"percorsovalue", "1"}};
    for (const auto &[name, value] : values)
        QCOMPARE(control<QLabel>(check, name)->text(), QLatin1String(value));
    const ParagraphFiguresModel *figures = check->figuresModel();
    QCOMPARE(figures->rowCount(), 4);
    // Column 3 counts incoming links.
    QCOMPARE(figures->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Link in entrata"));
    // Rows follow paragraph order 1, 2, 3, 5, so row 3 is paragraph 5. Its two incoming links are
    // the one from 1 and its own, so a self-link counts.
    QCOMPARE(figures->index(3, ParagraphFiguresModel::ColNumero).data().toInt(), 5);
    QCOMPARE(figures->index(3, ParagraphFiguresModel::ColLinksIn).data().toInt(), 2);
}

void TstCheckForm::sortingByEveryColumn()
{
    auto form = start({bookWithFindings("sorting.rfx")});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    QTableView *view = check->findingsView();
    // Ascending severity puts the finding on 2 after the four others.
    view->sortByColumn(CheckFindingsModel::ColSeverity, Qt::AscendingOrder);
    QCOMPARE(rows(check), (QStringList{kUnreachable, kDeadEnd, kHole, kSelfLink,
                                       kEndingWithLinks})); // ties keep the paragraph order
    // Descending paragraph order gives 5, 4, 3, 3, 2. The two findings on 3 keep unreachable
    // before dead end, so equal keys keep their previous order.
    view->sortByColumn(CheckFindingsModel::ColParagraph, Qt::DescendingOrder);
    QCOMPARE(rows(check),
             (QStringList{kSelfLink, kHole, kUnreachable, kDeadEnd, kEndingWithLinks}));
    // Messages are compared as text: "Il…" < "Nessun l…" < "Nessun p…" < "Numero…" < "Paragrafo…".
    view->sortByColumn(CheckFindingsModel::ColMessage, Qt::AscendingOrder);
    QCOMPARE(rows(check),
             (QStringList{kSelfLink, kDeadEnd, kUnreachable, kHole, kEndingWithLinks}));

    QTableView *figures = check->figuresView();
    // The word counts are 6, 5, 3 and 3 for paragraphs 1, 2, 3 and 5, so a descending sort brings
    // 1 to the top.
    figures->sortByColumn(ParagraphFiguresModel::ColWords, Qt::DescendingOrder);
    QCOMPARE(check->figuresModel()->figuresAt(0).numero, 1); // six words
}

void TstCheckForm::figuresHeadersShowWhole_data()
{
    // Rows 0, 1 and 2 select the Italian, English and Spanish language files through LANGUAGE in
    // the configuration.
    QTest::addColumn<int>("language");
    QTest::newRow("ita") << 0;
    QTest::newRow("eng") << 1;
    QTest::newRow("esp") << 2;
}

void TstCheckForm::figuresHeadersShowWhole()
{
    QFETCH(int, language);
    // The configuration is written again after init's default so the form starts in the chosen
    // language. Lines end with CRLF, as the file is read.
    writeConfig("[General]\r\nUSE_SPLASH=0\r\nLANGUAGE=" + QByteArray::number(language) + "\r\n");
    auto form = start({bookWithFindings("headers.rfx")});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    QHeaderView *header = check->figuresView()->horizontalHeader();
    // In every language, each column but the last must be at least as wide as its header's size
    // hint. On failure the message names the header text.
    for (int c = 0; c + 1 < header->count(); ++c) // the last one stretches
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                 qPrintable(check->figuresModel()->headerData(c, Qt::Horizontal).toString()));
}

void TstCheckForm::doubleClickAppliesAndGoesToTheParagraph()
{
    auto form = start({bookWithFindings("goto.rfx")});
    // The form must be shown and active so the mouse events sent to the views are delivered.
    QVERIFY(showActive(form.get()));
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    QVERIFY(QTest::qWaitForWindowExposed(check));
    // Paragraph 1 is being edited when the author double-clicks a finding about 3.
    control<ParagraphEdit>(form.get(), "paragrafoedit")->setPlainText("vai al <2> o al <3>");
    // Row 1 is kUnreachable, a finding about paragraph 3.
    doubleClick(check->findingsView(), 1);
    // The number field moves to 3 and the editor loads paragraph 3's text.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 3);
    QCOMPARE(control<ParagraphEdit>(form.get(), "paragrafoedit")->toPlainText(),
             QStringLiteral("una stanza chiusa"));
    // The edit made to 1 before the double-click was applied to the book, not lost.
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("vai al <2> o al <3>"));
    // The figures page goes there too.
    doubleClick(check->figuresView(), 1);
    // In the figures table row 1 is paragraph 2, since rows follow 1, 2, 3, 5.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 2);
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstCheckForm::doubleClickOnAHoleOpensItsNumber()
{
    // The book has 1 and 3 but no 2, so 2 is a hole.
    auto form = start({writeSimpleBook("hole.rfx", {"1|vai al <3>", "3|fine"})});
    QVERIFY(showActive(form.get()));
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    QVERIFY(QTest::qWaitForWindowExposed(check));
    QCOMPARE(rows(check).first(),
             QStringLiteral("2 Numero senza paragrafo: lo shuffle rifiuta i libri con buchi"));
    doubleClick(check->findingsView(), 0);
    // Going to a hole shows its number with an empty editor.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 2);
    QVERIFY(control<ParagraphEdit>(form.get(), "paragrafoedit")->toPlainText().isEmpty());
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)),
             (QList<qint32>{1, 3})); // nothing written yet
}

void TstCheckForm::refreshChecksTheEditedText()
{
    auto form = start({bookWithFindings("refresh.rfx")});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    // The five findings of bookWithFindings before any edit.
    QCOMPARE(check->findingsModel()->rowCount(), 5);
    // While the window stays open the author sends 1 to 3 instead of 2: no ending is reachable.
    control<ParagraphEdit>(form.get(), "paragrafoedit")->setPlainText("vai al <3> o al <5>");
    // "Aggiorna" first applies the editor's text to paragraph 1, as the next compare shows, and
    // only then checks again.
    control<QPushButton>(check, "aggiornabtn")->click();
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("vai al <3> o al <5>"));
    // 2 now has no incoming link, which adds an unreachable row for 2. 3 is reached from 1, so its
    // unreachable row goes. The book-wide finding has an empty paragraph column, so its row starts
    // with a space, and it comes last.
    QCOMPARE(rows(check), (QStringList{"2 Nessun percorso dall'inizio porta qui", kEndingWithLinks,
                                       kDeadEnd, kHole, kSelfLink,
                                       " Nessun paragrafo finale è raggiungibile dall'inizio"}));
    // "nessuno" is what the path figure shows when no final paragraph can be reached.
    QCOMPARE(control<QLabel>(check, "percorsovalue")->text(), QStringLiteral("nessuno"));
}

void TstCheckForm::closingTheBookEmptiesTheWindow()
{
    auto form = start({bookWithFindings("close.rfx")});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    QVERIFY(check->findingsModel()->rowCount() > 0);
    // Closing the book empties both tables but leaves the window in place.
    action(form.get(), "Chiudi1")->trigger();
    QCOMPARE(check->findingsModel()->rowCount(), 0);
    QCOMPARE(check->figuresModel()->rowCount(), 0);
    // With no book open, the check action is disabled.
    QVERIFY(!action(form.get(), "Verificalibro1")->isEnabled());

    // Opening another book brings its findings.
    QVERIFY(form->parts().files->openPath(writeSimpleBook("other.rfx", {"1|vai al <2>", "2|"})));
    QCOMPARE(rows(check).first(),
             QStringLiteral("2 Nessun link, e il paragrafo non è mortale né finale"));
}

void TstCheckForm::followsTheBookWithoutRefresh()
{
    // 2 and 3 both have empty texts, so each starts as a dead end.
    auto form = start({writeSimpleBook("live.rfx", {"1|vai al <2>", "2|", "3|"})});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    const auto has = [check](qint32 numero) {
        return rows(check).contains(QString::number(numero) +
                                    QStringLiteral(" Nessun link, e il paragrafo non è mortale né "
                                                   "finale"));
    };
    QVERIFY(has(2) && has(3));

    // A flag change: paragraph 2 is meant to end the book.
    form->parts().session->goTo("2");
    form->parts().grid->setFlagsOfSelected(-1, -1, 1);
    // QTRY_VERIFY spins the event loop until the condition holds or times out, so the window's
    // update may arrive after the call returns.
    QTRY_VERIFY(!has(2));
    // An apply: paragraph 3 gets its way on.
    form->parts().session->goTo("3");
    form->parts().editor->textEdit()->setPlainText("torna al <1>");
    form->parts().session->apply();
    QTRY_VERIFY(!has(3));
    // A deletion: the paragraph and its findings go.
    form->parts().editor->textEdit()->clear();
    form->parts().session->apply();
    QTRY_VERIFY(has(3));
    // The queued true answers the confirmation that deleteCurrent asks for.
    m_dialogs->answers << true;
    form->parts().session->deleteCurrent();
    QTRY_VERIFY(!has(3));
    // Only 1 and 2 remain in the book.
    QCOMPARE(bookNumbers(MainFormFixture::book(*form)), (QList<qint32>{1, 2}));
}

void TstCheckForm::gameFindingsFollowTheText()
{
    // 12 carries FLAGS:001, so it is the only final paragraph.
    auto form = start({writeBookWithFlags(
        "game.rfx", {"1|go to <2>", "2|turn to <12>, or back to <1>", "12F|won"})});
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    // The three rows expected once the link to 12 checks a key that no paragraph gives.
    const QStringList missingKey{"2 Condizione mai vera sul link al 12: @?brass key@",
                                 "2 Controllato ma mai dato: brass key",
                                 "12 Nessuno stato di gioco arriva qui; i link che portano qui "
                                 "chiedono: dal 2 @?brass key@"};
    // Keeps only the rows listed in missingKey, in the window's order. QTRY_COMPARE compares the
    // result with missingKey, so that order must match too.
    const auto missing = [&] {
        QStringList found;
        for (const QString &row : rows(check))
            if (missingKey.contains(row))
                found << row;
        return found;
    };
    QVERIFY(missing().isEmpty());
    QVERIFY(!control<QLabel>(check, "riassuntolabel")
                 ->text()
                 .contains(QStringLiteral("Stati di gioco:"))); // no game yet

    // The way to 12 now asks for a key that no paragraph gives.
    form->parts().session->goTo("2");
    // The @?…@ condition is placed before the link to 12 in paragraph 2.
    form->parts().editor->textEdit()->setPlainText("@?brass key@ turn to <12>, or back to <1>");
    form->parts().session->apply();
    // The findings appear only after the apply has been processed, so the comparison is retried
    // through the event loop.
    QTRY_COMPARE(missing(), missingKey);
    QVERIFY(control<QLabel>(check, "riassuntolabel")
                ->text()
                .contains(QStringLiteral("Stati di gioco:")));

    // The key is picked up on the way: the findings about it go.
    form->parts().session->goTo("1");
    // The @+…@ in paragraph 1 gives the key before the link to 2.
    form->parts().editor->textEdit()->setPlainText("@+brass key@ go to <2>");
    form->parts().session->apply();
    QTRY_VERIFY(missing().isEmpty());
    // With 1 giving the key and 2 reached only from 1, the condition can no longer fail, and the
    // finding says so instead.
    QVERIFY(rows(check).contains("2 Condizione sempre vera sul link al 12: @?brass key@"));
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             QStringLiteral("@+brass key@ go to <2>"));
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstCheckForm::choosingANameLightsItsParagraphsOnTheMap()
{
    auto form = start({writeBookWithFlags(
        "lit.rfx", {"1|@+brass key@ go to <2>", "2|@?brass key@ turn to <12>, or back to <1>",
                    "3|una stanza chiusa", "12F|@*Crimson@ won"})});
    QVERIFY(showActive(form.get()));
    // The map is shown first, so that its nodes exist to be lit.
    action(form.get(), "Mappa1")->trigger();
    MapDock *map = form->parts().map;
    // Waits until the map has a node for 12.
    QTRY_VERIFY(map->node(12));
    action(form.get(), "Verificalibro1")->trigger();
    auto *check = form->findChild<TcheckForm *>();
    // Selects the row whose rendered text equals the argument. If no row matches, the failure
    // message is that text.
    const auto choose = [&](const QString &row) {
        const qsizetype at = rows(check).indexOf(row);
        QVERIFY2(at >= 0, qPrintable(row));
        check->findingsView()->selectRow(int(at));
    };
    // Lists, in the order 1, 2, 3, 12, the nodes whose lit state is shown.
    const auto lit = [&] {
        QList<qint32> out;
        for (qint32 n : {1, 2, 3, 12})
            if (map->node(n)->isLitShown())
                out << n;
        return out;
    };
    // The key is given in 1 and checked in 2, so choosing its finding lights exactly those two.
    choose(QStringLiteral("2 Condizione sempre vera sul link al 12: @?brass key@"));
    QCOMPARE(lit(), (QList<qint32>{1, 2}));
    // Crimson appears only in 12.
    choose(QStringLiteral("12 Dato ma mai controllato: Crimson"));
    QCOMPARE(lit(), QList<qint32>{12});
    // A finding about no name, then the window closed: nothing stays lit.
    choose(kUnreachable);
    QCOMPARE(lit(), QList<qint32>());
    choose(QStringLiteral("12 Dato ma mai controllato: Crimson"));
    QCOMPARE(lit(), QList<qint32>{12});
    // Closing the window through its exit button clears the lighting.
    control<QPushButton>(check, "escibtn")->click();
    QCOMPARE(lit(), QList<qint32>());
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstCheckForm::toolbarButtonAndShortcut()
{
    auto form = start({bookWithFindings("button.rfx")});
    auto *button = control<QToolButton>(form.get(), "checkbtn");
    QVERIFY(!button->icon().isNull());
    // The shortcut is written into the tooltip.
    QCOMPARE(button->toolTip(), QStringLiteral("Verifica libro (Ctrl+L)"));
    button->click();
    auto *check = form->findChild<TcheckForm *>();
    QVERIFY(check->isVisible());
    // check keeps pointing at the same window afterwards, since reopening reuses it.
    check->close();

    // The key works from inside the editor and takes nothing of the text there.
    QVERIFY(showActive(form.get()));
    auto *editor = control<ParagraphEdit>(form.get(), "paragrafoedit");
    editor->setFocus();
    // With the cursor at the start, any character typed by the key press would change the text
    // compared below.
    editor->moveCursor(QTextCursor::Start);
    const QString text = editor->toPlainText();
    QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(check->isVisible());
    // The key press opened the window and left the editor's text unchanged.
    QCOMPARE(editor->toPlainText(), text);
}

RAMIFEX_WIDGET_TEST_MAIN(TstCheckForm)
#include "tst_checkform.moc"
