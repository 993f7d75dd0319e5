// The map in the real window: shown from the View menu and remembered, it follows the book, the
// editor and the search, and a click on a node opens that paragraph.

#include "mainformfixture.h"

#include "core/settings/inifile.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/paragraphedit.h"
#include "ui/map/mapdock.h"
#include "ui/map/mapview.h"
#include "ui/session/editsession.h"

#include <QAction>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace MainFormFixture;

namespace {

QSet<QPair<int, int>> arrows(const MapDock &dock)
{
    QSet<QPair<int, int>> out;
    const auto edges = dock.edges();
    for (const MapEdgeItem *e : edges)
        out.insert({e->edge().from, e->edge().to});
    return out;
}

QString configValue(const QString &key)
{
    IniFile ini;
    ini.load(TestEnv::current().home() + QStringLiteral("/config.ini"));
    return ini.readString(QStringLiteral("General"), key);
}

} // namespace

class TstMapWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapFollowsTheWindow();

private:
    FakeUserDialogs m_dialogs;
};

void TstMapWindow::mapFollowsTheWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz is not installed");
    writeConfig();
    // 2 reaches 4 twice; 4 is a dead end, nobody reaches 5.
    const QString path = writeSimpleBook(QStringLiteral("book.rfx"),
                                         {"1|Vai al <2> o al <3>.", "2|Apri: <4>, o <4>.",
                                          "3|Fine.", "4|Un muro.", "5|Torna al <1>."});
    auto form = start({path});
    QVERIFY(showActive(form.get()));
    MapDock *dock = form->parts().map;
    QVERIFY(dock->isHidden());

    // Shown from the View menu; the tool button follows.
    QAction *show = action(form.get(), "Mappa1");
    show->trigger();
    QVERIFY(dock->isVisible());
    QVERIFY(control<QToolButton>(form.get(), "mappabtn")->isChecked());
    QTRY_COMPARE(dock->scene()->items().isEmpty(), false);
    for (int n : {1, 2, 3, 4, 5})
        QVERIFY2(dock->node(n), qPrintable(QString::number(n)));
    QCOMPARE(arrows(*dock), (QSet<QPair<int, int>>{{1, 2}, {1, 3}, {2, 4}, {5, 1}}));
    QCOMPARE(dock->node(1)->node().state, MapState::Start);
    QCOMPARE(dock->node(4)->node().state, MapState::DeadEnd);
    QCOMPARE(dock->node(5)->node().state, MapState::Unreachable);
    QVERIFY(dock->node(1)->isCurrentShown()); // the paragraph the book opened on

    // A click on a node opens its paragraph, keeping what was typed in the one left.
    QTRY_VERIFY_WITH_TIMEOUT(!dock->isLayingOut(), 10000);
    auto *edit = control<ParagraphEdit>(form.get(), "paragrafoedit");
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Vai al <2>, al <3> o al <5>."));
    MapView *view = dock->view();
    view->centerOn(dock->node(3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(dock->node(3)->pos()));
    QCOMPARE(form->parts().session->current(), 3);
    QTRY_VERIFY(dock->node(3)->isCurrentShown());
    QVERIFY(!dock->node(1)->isCurrentShown());
    QTRY_VERIFY(arrows(*dock).contains({1, 5}));
    QCOMPARE(dock->node(5)->node().state, MapState::Normal);

    // An apply that adds a link adds its arrow.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Fine, o <4>."));
    form->parts().session->apply();
    QTRY_VERIFY(arrows(*dock).contains({3, 4}));

    // The search's matches stand out on the map too.
    auto *box = control<QLineEdit>(form.get(), "cercaEdit");
    box->setText(QStringLiteral("muro"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(dock->node(4)->isMatchShown());
    QVERIFY(!dock->node(1)->isMatchShown());

    // Hidden by its own close button, remembered open at the next start.
    dock->close();
    QVERIFY(!show->isChecked());
    show->trigger();
    form->parts().session->apply();
    form->parts().document->setModified(false);
    form->close();
    QCOMPARE(configValue(QStringLiteral("MAP_VISIBLE")), QStringLiteral("1"));
    QVERIFY(configValue(QStringLiteral("MAP_WIDTH")).toInt() > 0);
    form.reset();
    form = start({path});
    QVERIFY(showActive(form.get()));
    QVERIFY(form->parts().map->isVisible());
    QVERIFY(action(form.get(), "Mappa1")->isChecked());
}

RAMIFEX_WIDGET_TEST_MAIN(TstMapWindow)
#include "tst_mapwindow.moc"
