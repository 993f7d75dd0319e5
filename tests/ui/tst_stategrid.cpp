// The state grid window: every paragraph with the targets of its links, shown from the menu.

#include "mainformfixture.h"

#include "core/i18n/translator.h"
#include "core/model/listaparagrafi.h"
#include "ui/editor/paragraphedit.h"
#include "ui/grid/stategridform.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace MainFormFixture;

namespace {

// Appends a paragraph keyed by its number as text, with only the number and the link line set;
// link lines list targets, each followed by '*'.
void add(ListaParagrafi &lista, qint32 numero, const QString &link)
{
    auto p = std::make_unique<TParagrafo>();
    p->numero = numero;
    p->link = link;
    lista.append(QString::number(numero), std::move(p));
}

/** The texts of a row, up to its last non-empty cell. */
QStringList rowTexts(const QTableWidget *grid, int row)
{
    // Missing items read as empty strings, so every column counts. Trailing empties are then
    // dropped, which turns the row of paragraph 7 into {"7", "1"}.
    QStringList out;
    for (int col = 0; col < grid->columnCount(); ++col) {
        const QTableWidgetItem *item = grid->item(row, col);
        out << (item ? item->text() : QString());
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

/** A book whose link lines are filled in: 1 has none, 2 links to 1, 3 to 1 and 2. */
QString bookWithLinks(const QString &name)
{
    // Header lines as writeBook takes them. Each record below then adds its number, "T" plus the
    // number, the link line, the flags, the text between BEGIN and END, and an empty stream.
    QStringList lines{"HEADER3", "RFX:test", "Libro", "1", "Autore", "S:<:>:", "END_HEADER"};
    // The link lines are already filled in and match the links in each text: "1*" for <1>, "1*2*"
    // for <1> and <2>.
    const QStringList records[] = {
        {"1", "", "uno"}, {"2", "1*", "vai al <1>"}, {"3", "1*2*", "vai al <1> o al <2>"}};
    for (const QStringList &r : records)
        lines << r.at(0) << "T" + r.at(0) << r.at(1) << "FLAGS:000" << QString() << "BEGIN"
              << r.at(2) << "END"
              << "BEGIN_STREAM" << QString() << "END_STREAM";
    return writeBook(name, lines);
}

/** Runs `check` on the state grid window once the menu command has shown it. */
void whenShown(const std::function<void(TgridForm *)> &check)
{
    // A zero-delay timer runs once the event loop turns, which here happens inside the modal
    // window's own loop. It must therefore be set before the menu command is triggered. With no
    // active modal TgridForm the test stops fatally.
    QTimer::singleShot(0, [check] {
        auto *form = qobject_cast<TgridForm *>(QApplication::activeModalWidget());
        if (!form)
            qFatal("the state grid window is not shown modally");
        check(form);
    });
}

} // namespace

class TstStateGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layoutOfTheWindow();
    void rowsShowNumbersAndLinks_data();
    void rowsShowNumbersAndLinks();
    void menuCommandAppliesShowsAndCloses();
    void languageErrorIsReported();

private:
    FakeUserDialogs *m_dialogs = nullptr;
};

void TstStateGrid::init()
{
    m_dialogs = new FakeUserDialogs;
    writeConfig();
}

void TstStateGrid::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

void TstStateGrid::layoutOfTheWindow()
{
    TgridForm form;
    QCOMPARE(form.objectName(), "gridForm");
    QCOMPARE(form.windowTitle(), "Visualizzazione griglia di stato del libro");
    QTableWidget *grid = form.findChild<QTableWidget *>("grid");
    QVERIFY(grid);
    // One number column plus 15 link columns, headed "N" and "Link 1" through "Link 15".
    QCOMPARE(grid->columnCount(), 16);
    QCOMPARE(grid->horizontalHeader()->defaultSectionSize(), 48);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), "N");
    for (int col = 1; col < 16; ++col)
        QCOMPARE(grid->model()->headerData(col, Qt::Horizontal).toString(),
                 "Link " + QString::number(col));
    QCOMPARE(form.findChild<QPushButton *>("escibtn")->text(), "Esci");
}

void TstStateGrid::rowsShowNumbersAndLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("expected"); // after the number

    // Builds 18 links, 3, 6, … 54, as "3*6*…54*"; only the 15 link columns are filled, so the row
    // shows 3 through 45.
    QStringList eighteen;
    QString link;
    for (int i = 1; i <= 18; ++i) {
        eighteen << QString::number(i * 3);
        link += QString::number(i * 3) + '*';
    }
    QTest::newRow("no links") << "" << QStringList{};
    QTest::newRow("in order, repeats kept") << "12*5*12*" << QStringList{"12", "5", "12"};
    QTest::newRow("18 links: the first 15") << link << eighteen.mid(0, 15);
    // A link line with no numbers in it leaves the row with its number only.
    QTest::newRow("link error") << "errore" << QStringList{};
}

void TstStateGrid::rowsShowNumbersAndLinks()
{
    QFETCH(QString, link);
    QFETCH(QStringList, expected);
    ListaParagrafi lista;
    // The paragraphs are added as 7, 3, 12, and the rows keep that order rather than sorting by
    // number.
    add(lista, 7, "1*");
    add(lista, 3, link);
    add(lista, 12, "");
    TgridForm form;
    form.fill(lista);
    QTableWidget *grid = form.grid();
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(rowTexts(grid, 0), (QStringList{"7", "1"}));
    QCOMPARE(rowTexts(grid, 1), QStringList{"3"} + expected);
    QCOMPARE(rowTexts(grid, 2), QStringList{"12"});
}

void TstStateGrid::menuCommandAppliesShowsAndCloses()
{
    auto form = start({bookWithLinks("state.rfx")});
    // The editor's text now links to 3 and 2. The menu command applies it before filling the grid,
    // so row 1 reads "1 3 2".
    control<ParagraphEdit>(form.get(), "paragrafoedit")->setPlainText("vai al <3> o al <2>");
    QStringList rows;
    bool closed = false;
    whenShown([&](TgridForm *grid) {
        for (int row = 0; row < grid->grid()->rowCount(); ++row)
            rows << rowTexts(grid->grid(), row).join(' ');
        grid->findChild<QPushButton *>("escibtn")->click();
        // Checked inside the callback, while the window object still exists.
        closed = !grid->isVisible();
    });
    action(form.get(), "Visualizzagrigliadistato1")->trigger();
    QCOMPARE(rows, (QStringList{"1 3 2", "2 1", "3 1 2"})); // paragraph 1 applied first
    QVERIFY(closed);
    QVERIFY(!form->findChild<TgridForm *>()); // released once closed
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TstStateGrid::languageErrorIsReported()
{
    auto form = start({bookWithLinks("language.rfx")});
    // A language folder holding one malformed line. The translator is pointed at it only for the
    // menu command and set back to the program's own folder right after, so later tests are
    // unaffected.
    const QString dir = TestEnv::current().makeDir("badlanguages");
    QFile bad(dir + "/ita.lng");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("msg[xyz]=rotto\r\n");
    bad.close();
    const QString goodDir = QCoreApplication::applicationDirPath() + "/languages";
    Translator::instance().setLangDir(dir);
    bool shown = false;
    whenShown([&](TgridForm *grid) {
        shown = true;
        grid->close();
    });
    action(form.get(), "Visualizzagrigliadistato1")->trigger();
    Translator::instance().setLangDir(goodDir);
    QVERIFY(shown); // the window is shown all the same
    // The load error is shown exactly once, and nothing else is shown.
    QCOMPARE(m_dialogs->texts(),
             QStringList{"Errore nel caricare i file delle lingue. Reinstallare il programma"});
}

RAMIFEX_WIDGET_TEST_MAIN(TstStateGrid)
#include "tst_stategrid.moc"
