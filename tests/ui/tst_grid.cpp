// The book grid: what its cells and hover card show, the flag commands and the context menu,
// sorting by a header click, and the clicks that open a paragraph.

#include "mainformfixture.h"

#include "ui/editor/numberfield.h"
#include "ui/editor/paragraphedit.h"
#include "ui/grid/bookgridmodel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

using namespace MainFormFixture;

namespace {

/** Paragraphs 1 to n, each with its own text and no links. */
QStringList plainBook(int n)
{
    QStringList out;
    // Numbering from 1 with no gaps puts paragraph i on row i - 1 while the grid is in number
    // order, as flagCommands relies on.
    for (int i = 1; i <= n; ++i)
        out << QString::number(i) + "|testo " + QString::number(i);
    return out;
}

/** Flags of a paragraph as "fmF" letters (fisso, morte, finale), '-' where clear. */
QString flagsOf(const TParagrafo &p)
{
    // For example, fisso and finale set with morte clear give "f-F".
    return QString(p.fisso ? 'f' : '-') + (p.morte ? 'm' : '-') + (p.finale ? 'F' : '-');
}

// Reads only the first three characters, by position, so flags needs at least three. Any character
// other than the expected letter clears that flag.
void setFlags(TParagrafo &p, const QString &flags)
{
    p.fisso = flags.at(0) == 'f';
    p.morte = flags.at(1) == 'm';
    p.finale = flags.at(2) == 'F';
}

/** The five picture columns of a row as '1' (picture and one blank) or '0' (nothing). */
QString pictures(const TmainForm &form, int row)
{
    const BookGridModel *model = form.parts().grid->model();
    QString out;
    // Runs from ColFisso to the last column: five columns in the order fixed, empty, to empty,
    // deadly, final.
    for (int col = BookGridModel::ColFisso; col < BookGridModel::kColumns; ++col) {
        const QModelIndex i = model->index(row, col);
        const bool picture = !i.data(Qt::DecorationRole).value<QIcon>().isNull();
        const QString text = i.data(Qt::DisplayRole).toString();
        // A picture cell must show its icon with the text " ", and a blank cell must show no icon
        // and empty text. Any other mix returns a message naming the column, so the caller's
        // comparison fails visibly.
        if (picture != (text == " ") || (!picture && !text.isEmpty()))
            return "inconsistent column " + QString::number(col);
        out += picture ? '1' : '0';
    }
    return out;
}

/** What hovering the cell shows: the tooltip's text, or empty when none is shown. */
QString hover(QWidget *target, QPoint pos)
{
    // Hides any earlier tooltip, so a card left over from a previous hover is not read as this
    // one.
    QToolTip::hideText();
    QHelpEvent e(QEvent::ToolTip, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &e);
    // A tooltip counts only when the event was accepted and the tip is on screen; otherwise the
    // result is empty.
    return e.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

QTableView *grid(TmainForm *form)
{
    return control<QTableView>(form, "bookGrid");
}

QList<int> selectedRows(TmainForm *form)
{
    QList<int> rows;
    for (const QModelIndex &i : grid(form)->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Defaults to column 1, the title column, for clicks that only need to pick a row.
QPoint cellCentre(TmainForm *form, int row, int col = 1)
{
    QTableView *view = grid(form);
    return view->visualRect(view->model()->index(row, col)).center();
}

void clickHeader(TmainForm *form, int col)
{
    QHeaderView *header = grid(form)->horizontalHeader();
    // Aims at the middle of the section, in the header viewport's coordinates, halfway down the
    // header.
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

/** The caption of every item of the grid's menu, "-" for a separator. */
QStringList menuItems(TmainForm *form)
{
    QStringList out;
    for (QAction *a : control<QMenu>(form, "paragrafiPopupMenu")->actions())
        out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

} // namespace

// Checks the main window's book grid: the model's picture columns, cards and notes after FillGrid,
// the flag actions on selected rows, the context menu's items, and how clicks and header sorting
// move the selection and the open paragraph.
class TstGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pictureColumns_data();
    void pictureColumns();
    void refillRemovesPictures();
    void card_data();
    void card();
    void hoverShowsCardOutsideTheNumberColumn();
    void flagCommands_data();
    void flagCommands();
    void flagCommandWithoutSelectionDoesNothing();
    void menuItemsAndEnabling();
    void menuListsParagraphsPointingHere();
    void sortByHeaderClick_data();
    void sortByHeaderClick();
    void rightPressSelectsAndOpens();
    void controlClickKeepsSeveralRows();
    void selectionFollowsTheEditor_data();
    void selectionFollowsTheEditor();
    void rowsKeepTheirNotes();

private:
    std::unique_ptr<TmainForm> open(const QStringList &paragraphs);
    FakeUserDialogs *m_dialogs = nullptr;
    // Numbers the book files grid1.rfx, grid2.rfx and so on. init never resets it, so every book
    // opened by this test object gets a new file name.
    int m_books = 0;
};

void TstGrid::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstGrid::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

std::unique_ptr<TmainForm> TstGrid::open(const QStringList &paragraphs)
{
    const QString path = writeSimpleBook(QStringLiteral("grid%1.rfx").arg(++m_books), paragraphs);
    auto form = start({path});
    form->resize(1000, 900);
    return form;
}

void TstGrid::pictureColumns_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QString>("flags"); // of the paragraph checked
    QTest::addColumn<qint32>("numero");
    QTest::addColumn<QString>("expected"); // fixed, empty, to empty, deadly, final

    // In "10011": a picture for fixed, none for empty because there is text, none for an empty
    // target, then deadly and final.
    QTest::newRow("fixed, deadly, final, with text")
        << QStringList{"1|testo"} << "fmF" << 1 << "10011";
    QTest::newRow("nothing set") << QStringList{"1|testo"} << "---" << 1 << "00000";
    // "1|" leaves the text empty once the line break is stripped, so only the empty picture shows.
    QTest::newRow("empty text") << QStringList{"1|"} << "---" << 1 << "01000";
    // Paragraph 3 links to 7, which has text, and to 9, which is empty, so the to-empty column is
    // marked for 3.
    QTest::newRow("links to an empty paragraph")
        << QStringList{"3|vai al <7> o al <9>", "7|sette", "9|"} << "---" << 3 << "00100";
    // The first link, to 50, names no paragraph and the walk stops there, so the empty 9 is never
    // reached.
    QTest::newRow("walk stops at a missing target")
        << QStringList{"3|vai al <50> o al <9>", "9|"} << "---" << 3 << "00000";
    // Paragraph 3's only link leads to the written 7, so only the deadly flag set by the row
    // shows.
    QTest::newRow("only written targets")
        << QStringList{"3|vai al <7>", "7|sette"} << "-m-" << 3 << "00010";
}

void TstGrid::pictureColumns()
{
    QFETCH(QStringList, book);
    QFETCH(QString, flags);
    QFETCH(qint32, numero);
    QFETCH(QString, expected);
    auto form = open(book);
    for (int i = 0; i < MainFormFixture::book(*form).listaParagrafi.count(); ++i)
        MainFormFixture::book(*form).listaParagrafi.at(i)->testo.remove(
            "\r\n"); // an empty block reads as ""
    setFlags(*paragraph(MainFormFixture::book(*form), numero), flags);
    // The book was changed directly rather than through the grid, so the rows must be rebuilt
    // before they are read.
    form->parts().grid->FillGrid(nullptr, -1);
    const int row = form->parts().grid->model()->rowOfNumero(numero);
    QVERIFY(row >= 0);
    // Column 0 shows the number. Column 1 shows the title, which for these books reads "T"
    // followed by the number, for example "T3".
    QCOMPARE(
        form->parts().grid->model()->data(form->parts().grid->model()->index(row, 0)).toString(),
        QString::number(numero));
    QCOMPARE(
        form->parts().grid->model()->data(form->parts().grid->model()->index(row, 1)).toString(),
        "T" + QString::number(numero));
    QCOMPARE(pictures(*form, row), expected);
}

void TstGrid::refillRemovesPictures()
{
    auto form = open({"3|vai al <9>", "9|nove"});
    TParagrafo *nine = paragraph(MainFormFixture::book(*form), 9);
    nine->testo.clear();
    nine->fisso = true;
    // Row 0 is 3, which now links to the empty 9; row 1 is 9, fixed and empty. Hence "00100" and
    // "11000".
    form->parts().grid->FillGrid(nullptr, -1);
    QCOMPARE(pictures(*form, 0), "00100");
    QCOMPARE(pictures(*form, 1), "11000");
    nine->testo = "di nuovo";
    nine->fisso = false;
    // Refilling single rows must also clear pictures shown before: 9 has text again and is not
    // fixed, and 3's target is no longer empty.
    form->parts().grid->FillGridRow(1);
    form->parts().grid->FillGridRow(0);
    QCOMPARE(pictures(*form, 0), "00000");
    QCOMPARE(pictures(*form, 1), "00000");
}

void TstGrid::card_data()
{
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("expected");

    // Every card opens with the paragraph number and the title label; paragraph 1 is the one
    // described in each row.
    const QString head = "<b>Paragrafo</b>: 1<br><b>Titolo</b>: ";
    // The details list the fixed, text, final and deadly states in that order. The text is
    // followed by "...".
    QTest::newRow("fixed, deadly, final, with text")
        << "Il faro"
        << "Sali le scale."
        << "fmF"
        << head + "Il faro<br>Testo: Sali le scale....<br> <br><b>Dettagli paragrafo</b><br>"
                  "- <b>fisso</b><br>- <b>con testo</b><br>- <b>conclusivo</b><br>"
                  "- <b>mortale</b><br>";
    // An empty title shows as "nessuno" in italics, and an empty text as "..." alone.
    QTest::newRow("untitled, empty, nothing set")
        << ""
        << ""
        << "---"
        << head + "<i>nessuno</i><br>Testo: ...<br> <br><b>Dettagli paragrafo</b><br>"
                  "- <b>non fisso</b><br>- <b>vuoto</b><br>- <b>non conclusivo</b><br>"
                  "- <b>non mortale</b><br>";
    const QString longText = QString(250, 'a') + "bcdefghij"; // "g" is the 256th
    // Keeps 256 characters, 250 'a' plus "bcdefg", then adds "...".
    QTest::newRow("long text cut at 256")
        << "T" << longText << "---"
        << head + "T<br>Testo: " + QString(250, 'a') +
               "bcdefg...<br> <br><b>Dettagli paragrafo</b><br>"
               "- <b>non fisso</b><br>- <b>con testo</b><br>- <b>non conclusivo</b><br>"
               "- <b>non mortale</b><br>";
    // Title and text are HTML-escaped, so <, > and & appear as entities. The link to the empty 2
    // adds one last detail line.
    QTest::newRow("author's markup characters are shown, not read")
        << "<i>A & B</i>"
        << "vai al <2>"
        << "-m-"
        << head + "&lt;i&gt;A &amp; B&lt;/i&gt;<br>Testo: vai al &lt;2&gt;...<br> <br>"
                  "<b>Dettagli paragrafo</b><br>- <b>non fisso</b><br>- <b>con testo</b><br>"
                  "- <b>non conclusivo</b><br>- <b>mortale</b><br>"
                  "- con <b>link a paragrafi vuoti</b><br>";
}

void TstGrid::card()
{
    QFETCH(QString, titolo);
    QFETCH(QString, testo);
    QFETCH(QString, flags);
    QFETCH(QString, expected);
    // Paragraph 1 links to 2, and 2 is emptied below, so a link that is kept makes the card report
    // a link to an empty paragraph.
    auto form = open({"1|vai al <2>", "2|"});
    TParagrafo *p = paragraph(MainFormFixture::book(*form), 1);
    p->titolo = titolo;
    p->testo = testo;
    setFlags(*p, flags);
    paragraph(MainFormFixture::book(*form), 2)->testo.clear();
    // Assigning testo leaves the stored links as they were. Rows whose text has no <2> therefore
    // zero link_a, which drops the link to 2 from the card.
    if (!testo.contains("<2>"))
        p->link_a.fill(0);
    form->parts().grid->FillGrid(nullptr, -1);
    QCOMPARE(form->parts().grid->model()->card(0), expected);
}

void TstGrid::hoverShowsCardOutsideTheNumberColumn()
{
    // Sixty paragraphs put the last row below the first screen; scrollToBottom brings it into view
    // before its cells are hovered.
    auto form = open(plainBook(60));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTableView *view = grid(form.get());
    const int last = 59;
    view->scrollToBottom();
    const QString card = form->parts().grid->model()->card(last);
    QVERIFY(card.startsWith("<b>Paragrafo</b>: 60<br>"));
    // Every column except the number column shows the same card the model builds for that row.
    for (int col = 1; col < BookGridModel::kColumns; ++col)
        QCOMPARE(hover(view->viewport(), cellCentre(form.get(), last, col)), card);
    QCOMPARE(hover(view->viewport(), cellCentre(form.get(), last, 0)), QString());
    QHeaderView *header = view->horizontalHeader();
    // The header names its column instead of a card.
    QCOMPARE(hover(header->viewport(), QPoint(header->sectionViewportPosition(1) + 5, 5)),
             QStringLiteral("Titolo"));
}

void TstGrid::flagCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("flag"); // 0 fisso, 1 morte, 2 finale
    QTest::addColumn<bool>("value");

    QTest::newRow("mortale") << "Paragrafomortale" << 1 << true;
    QTest::newRow("non mortale") << "Paragrafononmortale" << 1 << false;
    QTest::newRow("finale") << "Paragrafofinale" << 2 << true;
    QTest::newRow("non finale") << "Paragrafononfinale" << 2 << false;
    QTest::newRow("fisso") << "Paragrafofisso" << 0 << true;
    QTest::newRow("non fisso") << "Paragrafononfisso" << 0 << false;
}

void TstGrid::flagCommands()
{
    QFETCH(QString, action);
    QFETCH(int, flag);
    QFETCH(bool, value);
    auto form = open(plainBook(10));
    // Rows 2, 5 and 8 of the original grid (with its header row) are paragraphs 2, 5 and 8.
    const QStringList before{"fmF", "---", "f-F", "-m-", "fmF", "---", "f--", "-mF", "fm-", "--F"};
    for (int i = 0; i < 10; ++i)
        setFlags(*MainFormFixture::book(*form).listaParagrafi.at(i), before.at(i));
    form->parts().grid->FillGrid(nullptr, -1);
    QItemSelectionModel *selection = grid(form.get())->selectionModel();
    selection->clearSelection();
    // Rows 1, 4 and 7 hold paragraphs 2, 5 and 8; whole rows are selected through column 0.
    for (int n : {2, 5, 8})
        selection->select(form->parts().grid->model()->index(n - 1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(!form->parts().document->isModified());

    MainFormFixture::action(form.get(), action.toLatin1().constData())->trigger();

    const QString letters = "fmF";
    for (int i = 0; i < 10; ++i) {
        QString expected = before.at(i);
        // Only the selected rows change, and only the one letter. For example,
        // "Paragrafononmortale" turns row 4's "fmF" into "f-F".
        if (i == 1 || i == 4 || i == 7)
            expected[flag] = value ? letters.at(flag) : QChar('-');
        const TParagrafo &p = *MainFormFixture::book(*form).listaParagrafi.at(i);
        QCOMPARE(flagsOf(p), expected);
        const QString shown = pictures(*form, i);
        // Picture columns 0, 3 and 4 are fixed, deadly and final. Turning them back into letters
        // makes the grid agree with the book.
        QCOMPARE(QString(shown.at(0) == '1' ? 'f' : '-') + (shown.at(3) == '1' ? 'm' : '-') +
                     (shown.at(4) == '1' ? 'F' : '-'),
                 expected);
    }
    QVERIFY(form->parts().document->isModified());
}

void TstGrid::flagCommandWithoutSelectionDoesNothing()
{
    auto form = open(plainBook(3));
    grid(form.get())->selectionModel()->clearSelection();
    // With no row selected, the call changes no paragraph and leaves the document unmodified.
    form->parts().grid->setFlagsOfSelected(1, 1, 1);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(flagsOf(*MainFormFixture::book(*form).listaParagrafi.at(i)), "---");
    QVERIFY(!form->parts().document->isModified());
}

void TstGrid::menuItemsAndEnabling()
{
    auto form = open({"1|vai al <2>", "2|due"});
    // The eleven items that are always present, ending with the heading of the list of paragraphs
    // that point at the row. The numbers of those paragraphs follow the heading.
    const QStringList fixed{"&Elimina paragrafi selezionati",
                            "Seleziona &tutto",
                            "-",
                            "Imposta flag &mortale",
                            "Imposta flag non m&ortale",
                            "Imposta flag &finale",
                            "Imposta flag non fin&ale",
                            "Imposta flag fi&sso",
                            "&Imposta flag non fisso",
                            "Aggiungi &nota",
                            "-",
                            "Paragrafi che puntano a questo:"};
    const char *names[] = {"Eliminaparagrafiselezionati1",
                           "Selezionatutto1",
                           "Paragrafomortale",
                           "Paragrafononmortale",
                           "Paragrafofinale",
                           "Paragrafononfinale",
                           "Paragrafofisso",
                           "Paragrafononfisso"};
    // One digit per action, '1' when enabled: the actions in names order, then adding a note, then
    // the heading.
    auto enabled = [&] {
        QString out;
        for (const char *name : names)
            out += action(form.get(), name)->isEnabled() ? '1' : '0';
        out += action(form.get(), "Aggiunginota1")->isEnabled() ? '1' : '0';
        out += action(form.get(), "Paragrafichepuntanoaquesto1")->isEnabled() ? '1' : '0';
        return out;
    };

    // Row 1 is paragraph 2, which paragraph 1 links to, so "1" is listed. The delete, select-all
    // and six flag actions are enabled; adding a note and the heading are not.
    form->parts().grid->prepareContextMenu(1);
    QCOMPARE(menuItems(form.get()), fixed + QStringList{"1"});
    QCOMPARE(enabled(), "1111111100");

    form->parts().grid->prepareContextMenu(-1); // below the last row
    QCOMPARE(menuItems(form.get()), fixed);
    QCOMPARE(enabled(), "0000000000");

    // With no selection, even a real row gets no list and every action is disabled.
    grid(form.get())->selectionModel()->clearSelection();
    form->parts().grid->prepareContextMenu(1);
    QCOMPARE(menuItems(form.get()), fixed);
    QCOMPARE(enabled(), "0000000000");
}

void TstGrid::menuListsParagraphsPointingHere()
{
    // 11 holds its link to 10 as its 21st, 12 after a link to 0: every link counts.
    auto form = open({"1|uno", "4|vai al <10>", "5|vai al <9>", "6|al <10>, poi al <7> o al <10>",
                      "7|sette", "9|nove", "10|dieci",
                      "11|" + QString("<1> ").repeated(20) + "<10>", "12|vai al <0> o al <10>"});
    const int row = form->parts().grid->model()->rowOfNumero(10);
    // Opens 7 first, so a later move to a referring paragraph records 7 as the previous one.
    form->parts().session->goTo("7");
    form->parts().grid->prepareContextMenu(row);
    form->parts().grid->prepareContextMenu(row); // a second opening replaces the list
    const QStringList items = menuItems(form.get());
    // The first eleven items are the fixed ones. After the heading come the referrers in number
    // order: 6 twice for its two links, then 11 and 12 once each.
    QCOMPARE(items.mid(11),
             (QStringList{"Paragrafi che puntano a questo:", "4", "6", "6", "11", "12"}));

    // Index 13 is the first "6", since index 11 is the heading and 12 is "4".
    QAction *six = control<QMenu>(form.get(), "paragrafiPopupMenu")->actions().at(13);
    six->trigger();
    // Triggering it opens 6, remembers 7 as the previous paragraph and selects only 6's row.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 6);
    QCOMPARE(MainFormFixture::book(*form).paragrafoprec, 7);
    QCOMPARE(selectedRows(form.get()), QList<int>{form->parts().grid->model()->rowOfNumero(6)});
}

void TstGrid::sortByHeaderClick_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<qint32>>("ascending");

    // 2 < 4 < 10 < 33 < 100 as numbers, where text order would put 10 and 100 before 2.
    QTest::newRow("number, by value") << 0 << QList<qint32>{2, 4, 10, 33, 100};
    // Alfa, bravo, charlie, delta, Eco: letter case is ignored, so Eco comes last.
    QTest::newRow("title, letter case ignored") << 1 << QList<qint32>{4, 100, 33, 10, 2};
    // Deadly is set below for 2, 4 and 100. The clear rows 10 and 33 come first, and each group
    // keeps its number order.
    QTest::newRow("deadly, equal rows keep their order") << 5 << QList<qint32>{10, 33, 2, 4, 100};
}

void TstGrid::sortByHeaderClick()
{
    QFETCH(int, column);
    QFETCH(QList<qint32>, ascending);
    auto form = open({"2|due", "4|quattro", "10|dieci", "33|trentatre", "100|cento"});
    const QHash<qint32, QString> titles{
        {10, "delta"}, {2, "Eco"}, {33, "charlie"}, {4, "Alfa"}, {100, "bravo"}};
    for (qint32 n : titles.keys()) {
        paragraph(MainFormFixture::book(*form), n)->titolo = titles.value(n);
        paragraph(MainFormFixture::book(*form), n)->morte = n == 2 || n == 4 || n == 100;
    }
    // A search lists rows in an order of its own; the grid shows them by number. 33 is edited.
    const QStringList shown{"10", "2", "33", "4", "100"};
    form->parts().grid->FillGrid(&shown, 33);
    // Rows are shown in number order whatever the order of the list.
    QCOMPARE(gridNumbers(*form), (QList<qint32>{2, 4, 10, 33, 100}));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QHeaderView *header = grid(form.get())->horizontalHeader();
    // The grid starts sorted by column 0.
    QCOMPARE(header->sortIndicatorSection(), 0);
    if (column == 0) // already by number: the first click turns it round
        clickHeader(form.get(), column);

    clickHeader(form.get(), column);
    QCOMPARE(gridNumbers(*form), ascending);
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Sorting keeps 33 in the editor and moves the selection to wherever 33's row went.
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 33);
    QCOMPARE(selectedRows(form.get()), QList<int>{int(ascending.indexOf(33))});

    clickHeader(form.get(), column);
    QList<qint32> descending = ascending;
    if (column == 5) // equal rows keep their order the other way too
        descending = {2, 4, 100, 10, 33};
    else
        std::reverse(descending.begin(), descending.end());
    QCOMPARE(gridNumbers(*form), descending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(selectedRows(form.get()), QList<int>{int(descending.indexOf(33))});

    // Each row still opens its own paragraph and is found by its number.
    for (int row = 0; row < 5; ++row) {
        // Row, number and paragraph must still agree after sorting. For example, in descending
        // number order row 0 holds 100 and rowOfNumero(100) is 0.
        const qint32 n = form->parts().grid->model()->numeroAt(row);
        QCOMPARE(form->parts().grid->model()->paragrafoAt(row)->numero, n);
        QCOMPARE(form->parts().grid->model()->rowOfNumero(n), row);
    }
    // Row 0 in the current order opens its own paragraph, the first of descending.
    QTest::mouseClick(grid(form.get())->viewport(), Qt::LeftButton, {}, cellCentre(form.get(), 0));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), descending.first());

    form->parts().grid->FillGrid(&shown, -1); // filled again: the order the author chose stays
    // Refilling must keep the sort column and the descending order.
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(gridNumbers(*form), descending);
}

void TstGrid::rightPressSelectsAndOpens()
{
    auto form = open(plainBook(5));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *numero = control<NumberField>(form.get(), "numeroedit");
    auto *editor = control<ParagraphEdit>(form.get(), "paragrafoedit");
    QCOMPARE(numero->value(), 1);
    // Unsaved text in the editor, to check that it is stored before the click opens another
    // paragraph.
    editor->setPlainText("scritto prima del clic");
    QWidget *viewport = grid(form.get())->viewport();

    // A right press on row 2 both selects that row alone and opens paragraph 3.
    QTest::mousePress(viewport, Qt::RightButton, {}, cellCentre(form.get(), 2));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, cellCentre(form.get(), 2));
    QCOMPARE(numero->value(), 3);
    QCOMPARE(selectedRows(form.get()), QList<int>{2});
    QCOMPARE(paragraph(MainFormFixture::book(*form), 1)->testo,
             "scritto prima del clic"); // applied first

    // A row already among the selected ones keeps the selection and opens its paragraph.
    grid(form.get())
        ->selectionModel()
        ->select(form->parts().grid->model()->index(4, 0),
                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mousePress(viewport, Qt::RightButton, {}, cellCentre(form.get(), 4));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, cellCentre(form.get(), 4));
    // Row 4 was added to the selection, so the right press keeps rows 2 and 4 and opens 5.
    QCOMPARE(numero->value(), 5);
    QCOMPARE(selectedRows(form.get()), (QList<int>{2, 4}));
}

void TstGrid::controlClickKeepsSeveralRows()
{
    auto form = open(plainBook(6));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QWidget *viewport = grid(form.get())->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(form.get(), 1));
    // Control-click adds row 3 to row 1.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, cellCentre(form.get(), 3));
    QCOMPARE(selectedRows(form.get()), (QList<int>{1, 3}));
    // Shift-click extends from row 3 to row 5 and keeps row 1. The editor opens the last row
    // clicked, paragraph 6.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, cellCentre(form.get(), 5));
    QCOMPARE(selectedRows(form.get()), (QList<int>{1, 3, 4, 5}));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 6);

    // Applying a new paragraph on the way does not take the selection either.
    typeNumber(form.get(), "40", false);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, cellCentre(form.get(), 0));
    // The click created 40, which sorts after 6, so rows 0 to 5 still hold 1 to 6. The
    // control-click therefore adds row 0 and opens 1.
    QVERIFY(paragraph(MainFormFixture::book(*form), 40));
    QCOMPARE(selectedRows(form.get()), (QList<int>{0, 1, 3, 4, 5}));
    QCOMPARE(control<NumberField>(form.get(), "numeroedit")->value(), 1);
}

void TstGrid::selectionFollowsTheEditor_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("held");     // the paragraph the editor holds afterwards
    QTest::addColumn<int>("selected"); // the row selected then, -1 for none
    // Each starts on paragraph 3 of 1..5, and then clicks the row of 3 again.
    QTest::newRow("stored over 2, Yes") << "replace yes" << 2 << 1;
    // No keeps 3 open and its row 2 selected.
    QTest::newRow("stored over 2, No") << "replace no" << 3 << 2;
    // The new-paragraph button opens 6, and no row is selected.
    QTest::newRow("new paragraph button") << "new" << 6 << -1;
}

void TstGrid::selectionFollowsTheEditor()
{
    QFETCH(QString, step);
    QFETCH(int, held);
    QFETCH(int, selected);
    auto form = open(plainBook(5));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *numero = control<NumberField>(form.get(), "numeroedit");
    QWidget *viewport = grid(form.get())->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(form.get(), 2));
    QCOMPARE(numero->value(), 3);

    if (step == "new") {
        QTest::mouseClick(control<QToolButton>(form.get(), "nuovoparbtn"), Qt::LeftButton);
    } else {
        // Replaces any queued answers with the single one this row needs.
        m_dialogs->answers = {step == "replace yes"};
        typeNumber(form.get(), "2", false);
        QTest::mouseClick(control<QToolButton>(form.get(), "addBtn"), Qt::LeftButton);
    }
    QCOMPARE(numero->value(), held);
    QCOMPARE(selectedRows(form.get()), selected < 0 ? QList<int>{} : QList<int>{selected});

    // Clicking the row of 3 opens 3, whatever stood selected before.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(form.get(), 2));
    QCOMPARE(numero->value(), 3);
    QCOMPARE(selectedRows(form.get()), QList<int>{2});
    // The editor shows 3's stored text, not text left over from the step before.
    QCOMPARE(control<ParagraphEdit>(form.get(), "paragrafoedit")->toPlainText(),
             paragraph(MainFormFixture::book(*form), 3)->testo);
}

void TstGrid::rowsKeepTheirNotes()
{
    auto form = open(plainBook(2));
    // The note is set directly in the book, so FillGrid rebuilds the rows before noteAt reads them
    // row by row.
    paragraph(MainFormFixture::book(*form), 2)->note = "da rivedere";
    form->parts().grid->FillGrid(nullptr, -1);
    QCOMPARE(form->parts().grid->model()->noteAt(0), QString());
    QCOMPARE(form->parts().grid->model()->noteAt(1), "da rivedere");
}

RAMIFEX_WIDGET_TEST_MAIN(TstGrid)
#include "tst_grid.moc"
