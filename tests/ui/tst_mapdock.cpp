// The map dock on a real document: one node per paragraph, one arrow per distinct link, states
// drawn apart, clicks, live changes, Graphviz's layouts and failures, the exported pictures, and
// a game's marks: guarded arrows, marked paragraphs and a name's paragraphs lit.

#include "fakedialogs.h"
#include "testenv.h"

#include "core/document/bookdocument.h"
#include "core/export/dotrunner.h"
#include "core/i18n/translator.h"
#include "core/settings/config.h"
#include "ui/map/mapdock.h"
#include "ui/map/mapview.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <cmath>

#include <memory>

namespace {

/** Paragraph, text, flags (fisso, morte, finale). */
struct Written
{
    const char *key;
    const char *text;
    ParagraphFlags flags;
};

// 1 start (fixed); 2 links to 4 twice; 5 is created empty by 2; 6 a dead end nobody reaches;
// 7 unreachable; 8 unreachable with a link to a paragraph that cannot exist.
const Written kBook[] = {
    {"1", "Vai al <2> o al <3>.", {true, false, false}},
    {"2", "Entra: <4>, <5> o ancora <4>.", {}},
    {"3", "Fine del viaggio.", {false, false, true}},
    {"4", "Cadi nel pozzo.", {false, true, false}},
    {"6", "Un muro.", {}},
    {"7", "Torna al <1>.", {}},
    {"8", "Vai al <1000>.", {}},
};

// Applies one paragraph the way the editor does, returning applyParagraph's result so callers can
// check for ApplyResult::Status::Applied.
ApplyResult apply(BookDocument &doc, const QString &key, const QString &text,
                  const ParagraphFlags &flags = {})
{
    ParagraphInput in;
    in.key = key;
    in.testo = text;
    in.flags = flags;
    return doc.applyParagraph(in);
}

// The dock's arrows as (from, to) pairs; a set cannot show a doubled arrow, so tests also compare
// edges().size() with it.
QSet<QPair<int, int>> arrows(const MapDock &dock)
{
    QSet<QPair<int, int>> out;
    const auto edges = dock.edges();
    for (const MapEdgeItem *e : edges)
        out.insert({e->edge().from, e->edge().to});
    return out;
}

QString script(const QString &name, const QByteArray &body)
{
    return writeScript(
        TestEnv::current().makeDir(QStringLiteral("bin-") + name) + QStringLiteral("/dot"), body);
}

/** The node's box as the view shows it lies wholly in the view. */
bool inView(const MapDock &dock, const MapNodeItem *node)
{
    // The node's position is its centre, so the box starts half a size up and left of it; the box
    // is mapped to viewport pixels and its bounding rectangle must fit inside the viewport.
    const QSizeF s = node->size();
    const QRectF box(node->pos() - QPointF(s.width() / 2, s.height() / 2), s);
    return dock.view()->viewport()->rect().contains(dock.view()->mapFromScene(box).boundingRect());
}

/** How far the node is from the middle of the view, in pixels. */
int offCentre(const MapDock &dock, const MapNodeItem *node)
{
    // A node 3 px right and 4 px below the viewport's centre is 7 px off.
    return (dock.view()->mapFromScene(node->pos()) - dock.view()->viewport()->rect().center())
        .manhattanLength();
}

/** The arrows the shared layer draws. */
int layerArrows(const MapDock &dock)
{
    // The arrow count of the first MapArrowLayer in the scene, or 0 when the scene has none.
    const auto items = dock.scene()->items();
    for (QGraphicsItem *item : items)
        if (const auto *layer = dynamic_cast<const MapArrowLayer *>(item))
            return layer->arrowCount();
    return 0;
}

QSet<int> litNodes(const MapDock &dock)
{
    QSet<int> out;
    const auto items = dock.scene()->items();
    // The numbers of the nodes whose isLitShown() is true, that is, the paragraphs a lit name
    // marks.
    for (QGraphicsItem *item : items)
        if (const auto *node = dynamic_cast<const MapNodeItem *>(item); node && node->isLitShown())
            out.insert(node->numero());
    return out;
}

QStringList legendTexts(const MapDock &dock)
{
    QStringList out;
    // Only the labels under the legendaMappa widget count, and those with empty text are left out.
    const auto labels =
        dock.findChild<QWidget *>(QStringLiteral("legendaMappa"))->findChildren<QLabel *>();
    for (const QLabel *l : labels) {
        if (!l->text().isEmpty())
            out << l->text();
    }
    return out;
}

} // namespace

class TstMapDock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void oneNodePerParagraphOneArrowPerLink();
    void statesAreDrawnApart_data();
    void statesAreDrawnApart();
    void clickOnANodeNamesItsParagraph();
    void changesShowAtOnce();
    void relayoutKeepsTheCurrentParagraphInPlace();
    void graphvizProblemsShowInTheStatusLine_data();
    void graphvizProblemsShowInTheStatusLine();
    void currentSearchAndTraceStandOut();
    void exportWritesSvgAndPng();
    void largeBookShowsSfdpFirst_data();
    void largeBookShowsSfdpFirst();
    void aChangeIsNotHeldBackByDot();
    void currentParagraphStaysInView_data();
    void currentParagraphStaysInView();
    void startIsOnTop_data();
    void startIsOnTop();
    void newNodesCoverNoOther();
    void textsFollowTheLanguage();
    void bookWithoutMarksDrawsNoGame();
    void gameMarksAreDrawnAndFollowTheText();
    void guardedArrowIsDashed();

private:
    // Destroyed last in cleanup, after the window and the document that may show dialogs.
    std::unique_ptr<FakeUserDialogs> m_dialogs;
    std::unique_ptr<BookDocument> m_doc;
    std::unique_ptr<QMainWindow> m_window;
    // Owned by m_window once added as its dock widget, so this is only a pointer and is nulled in
    // cleanup.
    MapDock *m_dock = nullptr;
    // Applies a fresh TConfig with only the Graphviz program and the layout time limit set, in
    // seconds.
    void settings(const QString &program, int seconds = 3);
    /** Replaces the book with `paragraphs` (key, text) and waits for dot's layout. */
    void writeBook(const QList<QPair<QString, QString>> &paragraphs);
};

// Every test starts from kBook applied to a new document and a dock shown in a 1000 x 650 window;
// the wait for scene items ends once the first placement is drawn, before Graphviz answers.
void TstMapDock::init()
{
    m_dialogs = std::make_unique<FakeUserDialogs>();
    m_doc = std::make_unique<BookDocument>();
    for (const Written &w : kBook)
        QCOMPARE(apply(*m_doc, QLatin1String(w.key), QLatin1String(w.text), w.flags).status,
                 ApplyResult::Status::Applied);
    // Docked, as the editor shows it.
    m_window = std::make_unique<QMainWindow>();
    m_window->setCentralWidget(new QWidget);
    m_dock = new MapDock(m_doc.get(), m_window.get());
    m_window->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    // The dot found on the PATH; the string is empty when Graphviz is not installed.
    settings(QStandardPaths::findExecutable(QStringLiteral("dot")));
    m_window->resize(1000, 650);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_dock->scene()->items().isEmpty(), false);
}

void TstMapDock::cleanup()
{
    // The window goes first, taking the dock with it, so the dock never outlives the document it
    // was given.
    m_window.reset();
    m_dock = nullptr;
    m_doc.reset();
    m_dialogs.reset();
}

void TstMapDock::settings(const QString &program, int seconds)
{
    TConfig config;
    config.graphvizdir = program;
    config.map_layout_seconds = seconds;
    m_dock->applySettings(config);
}

void TstMapDock::oneNodePerParagraphOneArrowPerLink()
{
    // Paragraph 5 has a node though it was never written, being a link target; 1000, linked from
    // 8, gets none.
    for (int n = 1; n <= 8; ++n)
        QVERIFY2(m_dock->node(n), qPrintable(QString::number(n)));
    QCOMPARE(m_dock->node(1000), nullptr);
    // 6 and 8 have no arrows: 6 has no links and 8's only target, 1000, has no node.
    const QSet<QPair<int, int>> expected{{1, 2}, {1, 3}, {2, 4}, {2, 5}, {7, 1}};
    QCOMPARE(arrows(*m_dock), expected);
    QCOMPARE(m_dock->edges().size(), expected.size()); // 2 -> 4 twice in the text, once here

    // The same after Graphviz's layout, which brings curves instead of straight lines.
    QTRY_COMPARE_WITH_TIMEOUT(m_dock->layoutEngine(), QStringLiteral("dot"), 10000);
    QCOMPARE(arrows(*m_dock), expected);
    // Nothing in the map's run shows a dialog.
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TstMapDock::statesAreDrawnApart_data()
{
    // Each row: a paragraph number, the MapState its node must have, and its fixed and error
    // marks.
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("error");
    QTest::newRow("start, fixed") << 1 << int(MapState::Start) << true << false;
    QTest::newRow("plain") << 2 << int(MapState::Normal) << false << false;
    QTest::newRow("final") << 3 << int(MapState::Final) << false << false;
    QTest::newRow("deadly") << 4 << int(MapState::Deadly) << false << false;
    QTest::newRow("empty target") << 5 << int(MapState::Empty) << false << false;
    QTest::newRow("dead end") << 6 << int(MapState::DeadEnd) << false << false;
    QTest::newRow("unreachable") << 7 << int(MapState::Unreachable) << false << false;
    // 8 is unreachable like 7, but its link to a paragraph that cannot exist also sets the error
    // mark.
    QTest::newRow("missing target") << 8 << int(MapState::Unreachable) << false << true;
}

void TstMapDock::statesAreDrawnApart()
{
    QFETCH(int, numero);
    QFETCH(int, state);
    QFETCH(bool, fixed);
    QFETCH(bool, error);
    const MapNodeItem *item = m_dock->node(numero);
    QVERIFY(item);
    QCOMPARE(int(item->node().state), state);
    QCOMPARE(item->node().fixed, fixed);
    QCOMPARE(item->node().error, error);
    const MapStateLook look = MapGraph::look(MapState(state));
    // A look without a fill uses the dock palette's Base colour.
    const QColor expected =
        look.fill.isEmpty() ? m_dock->palette().color(QPalette::Base) : QColor(look.fill);
    QCOMPARE(item->fillColour(), expected);

    // Every state's number is readable on its fill, and the arrows that stand out against the
    // page, under a light and a dark palette (WCAG's contrast ratio).
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
    };
    // Light is white page and black text; dark is #232323 page and #eeeeee text.
    for (const bool dark : {false, true}) {
        QPalette palette;
        palette.setColor(QPalette::Base, dark ? QColor(0x23, 0x23, 0x23) : Qt::white);
        palette.setColor(QPalette::Text, dark ? QColor(0xee, 0xee, 0xee) : Qt::black);
        const MapColours colours = MapColours::fromPalette(palette);
        for (MapState s : MapGraph::states()) {
            const MapStateLook l = MapGraph::look(s);
            const QColor fill = l.fill.isEmpty() ? colours.base : QColor(l.fill);
            const QColor text = l.text.isEmpty() ? colours.text : QColor(l.text);
            QVERIFY2(contrast(fill, text) >= 4.5, qPrintable(l.legend));
        }
        QVERIFY(contrast(colours.outgoing, colours.base) >= 4.5);
        QVERIFY(contrast(colours.incoming, colours.base) >= 4.5);
        // A game's: the lit ring on the page, the badge's sign on the badge.
        QVERIFY(contrast(colours.lit, colours.base) >= 4.5);
        QVERIFY(contrast(colours.badgeText, colours.badge) >= 4.5);
    }

    // Shape and line tell every state apart without its colour.
    QSet<QString> looks;
    for (MapState s : MapGraph::states())
        looks.insert(MapGraph::look(s).shape + QLatin1Char('/') + MapGraph::look(s).line);
    // Each state's shape and line joined as one string; a set as large as the list of states means
    // no two states share them.
    QCOMPARE(looks.size(), MapGraph::states().size());
}

void TstMapDock::clickOnANodeNamesItsParagraph()
{
    // The clicks need Graphviz's final positions, not the quick placement.
    QTRY_COMPARE_WITH_TIMEOUT(m_dock->layoutEngine(), QStringLiteral("dot"), 10000);
    MapView *view = m_dock->view();
    QSignalSpy activated(m_dock, &MapDock::paragraphActivated);
    for (int n : {3, 7}) {
        // Centring first puts the node inside the viewport, so the mapped click point falls on it.
        view->centerOn(m_dock->node(n));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->mapFromScene(m_dock->node(n)->pos()));
        QCOMPARE(activated.size(), 1);
        // takeFirst empties the spy, so the next click is again expected to bring exactly one
        // signal.
        QCOMPARE(activated.takeFirst().at(0).toInt(), n);
    }
    // Empty ground is no paragraph.
    const QRectF all = m_dock->scene()->itemsBoundingRect();
    // 15 scene units up and left of the corner of all items lies on no node.
    view->centerOn(all.topLeft());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(all.topLeft() - QPointF(15, 15)));
    QCOMPARE(activated.size(), 0);
}

void TstMapDock::changesShowAtOnce()
{
    // With a minute's delay no relayout can start during the test, so any change seen comes from
    // the dock's immediate update.
    m_dock->setRelayoutDelay(60000); // what follows cannot come from a new layout
    QTRY_VERIFY_WITH_TIMEOUT(!m_dock->isLayingOut(), 10000);
    const QString engine = m_dock->layoutEngine();

    apply(*m_doc, QStringLiteral("3"), QStringLiteral("Fine, o forse <6>."),
          ParagraphFlags{false, false, true});
    QTRY_VERIFY(arrows(*m_dock).contains({3, 6}));
    // Five arrows from init plus 3 to 6.
    QCOMPARE(m_dock->edges().size(), 6);

    // A link to a new number: the target appears with its arrow, empty.
    apply(*m_doc, QStringLiteral("6"), QStringLiteral("Un muro; scavalca: <9>."));
    QTRY_VERIFY(m_dock->node(9));
    QVERIFY(arrows(*m_dock).contains({6, 9}));
    QCOMPARE(m_dock->node(9)->node().state, MapState::Empty);
    QCOMPARE(m_dock->node(6)->node().state, MapState::Normal);

    m_doc->setFlags({QStringLiteral("2")}, -1, 1, -1);
    QTRY_COMPARE(m_dock->node(2)->node().state, MapState::Deadly);

    m_doc->deleteParagraphs({QStringLiteral("8")});
    QTRY_COMPARE(m_dock->node(8), nullptr);
    // The engine is the same as before the changes, showing that no new layout ran.
    QCOMPARE(m_dock->layoutEngine(), engine);

    // Another book replaces the whole picture.
    m_doc->close();
    // Closing the document empties the scene entirely.
    QTRY_VERIFY(m_dock->scene()->items().isEmpty());
}

void TstMapDock::relayoutKeepsTheCurrentParagraphInPlace()
{
    // A short delay lets the edits below bring a new layout quickly; the first layoutApplied is
    // the initial one.
    m_dock->setRelayoutDelay(50);
    QSignalSpy laid(m_dock, &MapDock::layoutApplied);
    QTRY_COMPARE_WITH_TIMEOUT(laid.size(), 1, 10000);
    m_dock->setCurrentParagraph(2);
    // A fixed zoom makes the node's viewport position before and after comparable in pixels.
    m_dock->view()->zoomTo100();
    const QPoint before = m_dock->view()->mapFromScene(m_dock->node(2)->pos());
    const QPointF scenePos = m_dock->node(2)->pos();

    // Three paragraphs above 2 push it down the ranks.
    apply(*m_doc, QStringLiteral("1"), QStringLiteral("Vai al <10>, al <3>."),
          ParagraphFlags{true, false, false});
    apply(*m_doc, QStringLiteral("10"), QStringLiteral("Vai al <11>."));
    apply(*m_doc, QStringLiteral("11"), QStringLiteral("Vai al <12>."));
    apply(*m_doc, QStringLiteral("12"), QStringLiteral("Vai al <2>."));
    QTRY_COMPARE_WITH_TIMEOUT(laid.size(), 2, 10000);
    // The node itself moved in the scene, so an unchanged viewport position means the view
    // scrolled to follow it.
    QVERIFY(m_dock->node(2)->pos() != scenePos);
    const QPoint after = m_dock->view()->mapFromScene(m_dock->node(2)->pos());
    QVERIFY2((after - before).manhattanLength() <= 4, // scrolling rounds to whole pixels
             qPrintable(QStringLiteral("%1,%2 -> %3,%4")
                            .arg(before.x())
                            .arg(before.y())
                            .arg(after.x())
                            .arg(after.y())));
}

void TstMapDock::graphvizProblemsShowInTheStatusLine_data()
{
    // Each row: the program given as dot, the engine expected afterwards (empty when no layout
    // arrived) and a piece of text the status line must contain.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("status");
    QTest::newRow("missing program")
        << QStringLiteral("/nonexistent/dot") << QString() << QStringLiteral("Impossibile avviare");
    QTest::newRow("crash") << script(QStringLiteral("crash"), "kill -SEGV $$") << QString()
                           << QStringLiteral("interrotto");
    QTest::newRow("not a layout") << script(QStringLiteral("garbage"), "echo not json") << QString()
                                  << QStringLiteral("illeggibile");
    // The script hands runs with -Ksfdp to the real dot and sleeps otherwise, so with a 1 s limit
    // dot runs out of time and sfdp's layout is what remains.
    QTest::newRow("dot past its time: sfdp")
        << script(QStringLiteral("slow"),
                  "case \"$*\" in *-Ksfdp*) exec dot \"$@\";; esac\nexec sleep 30")
        << QStringLiteral("sfdp") << QStringLiteral("sfdp");
}

void TstMapDock::graphvizProblemsShowInTheStatusLine()
{
    QFETCH(QString, program);
    QFETCH(QString, engine);
    QFETCH(QString, status);
    // The book is closed and rebuilt after the new settings, so the first layout attempt uses the
    // program under test.
    m_doc->close();
    QTRY_VERIFY(m_dock->scene()->items().isEmpty());
    settings(program, 1);
    for (const Written &w : kBook)
        apply(*m_doc, QLatin1String(w.key), QLatin1String(w.text), w.flags);
    QTRY_VERIFY_WITH_TIMEOUT(m_dock->statusText().contains(status), 15000);
    QCOMPARE(m_dock->layoutEngine(), engine);
    // However the program fails, the status stays one line.
    QVERIFY(!m_dock->statusText().contains(QLatin1Char('\n')));
    // Even when Graphviz fails, the quick placement shows every paragraph, 8 included.
    QVERIFY(m_dock->node(8)); // the quick placement still shows the book
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TstMapDock::currentSearchAndTraceStandOut()
{
    m_dock->setCurrentParagraph(2);
    QVERIFY(m_dock->node(2)->isCurrentShown());
    QVERIFY(!m_dock->node(1)->isCurrentShown());
    const auto edges = m_dock->edges();
    for (const MapEdgeItem *e : edges) {
        // Arrows leaving 2 (2 to 4, 2 to 5) are Outgoing, the one reaching it (1 to 2) Incoming,
        // and the rest Plain.
        const MapEdgeItem::Role expected = e->edge().from == 2 ? MapEdgeItem::Role::Outgoing
                                           : e->edge().to == 2 ? MapEdgeItem::Role::Incoming
                                                               : MapEdgeItem::Role::Plain;
        QCOMPARE(e->role(), expected);
    }

    m_dock->setSearchMatches({3, 7});
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(m_dock->node(n)->isMatchShown(), n == 3 || n == 7);

    // 99 has no node, so the path runs through 1, 2 and 4 only: three elements.
    m_dock->setTrace(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("99"), QStringLiteral("4")});
    QVERIFY(m_dock->tracePath());
    QCOMPARE(m_dock->tracePath()->path().elementCount(), 3); // 99 is not in the book
    // A trace of a single paragraph draws no path at all.
    m_dock->setTrace({QStringLiteral("1")});
    QCOMPARE(m_dock->tracePath(), nullptr);
}

void TstMapDock::exportWritesSvgAndPng()
{
    QTRY_COMPARE_WITH_TIMEOUT(m_dock->layoutEngine(), QStringLiteral("dot"), 10000);
    const QString dir = TestEnv::current().makeDir(QStringLiteral("pictures"));
    // FakeUserDialogs hands out these paths one per export, so the first export gets map.svg and
    // the second map2.
    m_dialogs->savePaths << dir + QStringLiteral("/map.svg") << dir + QStringLiteral("/map2");
    m_dock->exportMap();
    m_dock->exportMap(); // no suffix: SVG
    for (const QString &svg :
         {dir + QStringLiteral("/map.svg"), dir + QStringLiteral("/map2.svg")}) {
        QProcess lint;
        // xmllint --noout exits with 0 only when the file is well-formed XML.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svg});
        QVERIFY(lint.waitForFinished());
        QCOMPARE(lint.exitCode(), 0);
    }
    QVERIFY(m_dialogs->shown.isEmpty());

    QString error;
    const QString png = dir + QStringLiteral("/map.png");
    QVERIFY2(m_dock->saveImage(png, &error), qPrintable(error));
    const QImage image(png);
    // At 100 % the picture's size in pixels equals the map's picture rectangle.
    QCOMPARE(image.size(), m_dock->pictureRect().size().toSize()); // 100 %

    // A folder that cannot be written is reported and leaves nothing behind.
    m_dialogs->savePaths << dir + QStringLiteral("/missing/map.png");
    m_dock->exportMap();
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().icon, UserDialogs::Icon::Error);
    // The failed export shows one error dialog and does not create the missing folder.
    QVERIFY(!QFile::exists(dir + QStringLiteral("/missing")));

    // A saved book offers its own name with the picture's suffix, beside it.
    QCOMPARE(m_doc->saveAs(dir + QStringLiteral("/faro.rfx")).ok(), true);
    m_dock->exportMap();
    // The last entry of dirs is the path the save dialog was offered.
    QCOMPARE(m_dialogs->dirs.last(), dir + QStringLiteral("/faro.svg"));
}

// Saving and reopening makes the map's layout come from opening a file; the wait ends after a
// layout arrives and no run is left, and the engine must be dot, so callers need Graphviz.
void TstMapDock::writeBook(const QList<QPair<QString, QString>> &paragraphs)
{
    m_doc->close();
    QTRY_VERIFY(m_dock->scene()->items().isEmpty());
    for (const auto &[key, text] : paragraphs)
        apply(*m_doc, key, text);
    const QString path =
        TestEnv::current().makeDir(QStringLiteral("books")) + QStringLiteral("/libro.rfx");
    QVERIFY(m_doc->saveAs(path).ok());
    QSignalSpy laid(m_dock, &MapDock::layoutApplied);
    QVERIFY(m_doc->open(path).ok());
    QTRY_VERIFY_WITH_TIMEOUT(!laid.isEmpty() && !m_dock->isLayingOut(), 15000);
    QCOMPARE(m_dock->layoutEngine(), QStringLiteral("dot"));
}

void TstMapDock::largeBookShowsSfdpFirst_data()
{
    // Rows: the script line run before the real dot for a non-sfdp call, the book size from which
    // dot races sfdp, the engines shown in order, and the final status.
    QTest::addColumn<QByteArray>("dotWait"); // what dot's own layout does first
    QTest::addColumn<int>("raceFrom");
    QTest::addColumn<QStringList>("shown"); // the engines of the layouts shown, in order
    QTest::addColumn<QString>("status");
    QTest::newRow("dot within its time replaces sfdp")
        << QByteArray("sleep 2") << 5 << QStringList{"sfdp", "dot"} << "Mappa disposta con dot";
    QTest::newRow("dot past its time: sfdp stays, and is remembered")
        << QByteArray("exec sleep 30") << 5 << QStringList{"sfdp"}
        << "dot ha superato il tempo massimo: mappa disposta con sfdp";
    QTest::newRow("small book: dot alone")
        << QByteArray("sleep 2") << 100 << QStringList{"dot"} << "Mappa disposta con dot";
}

void TstMapDock::largeBookShowsSfdpFirst()
{
    QFETCH(QByteArray, dotWait);
    QFETCH(int, raceFrom);
    QFETCH(QStringList, shown);
    QFETCH(QString, status);
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz is not installed");
    // The folder name joins raceFrom with the first 8 characters of the row's tag, so each row has
    // its own log.
    const QString dir =
        TestEnv::current().makeDir(QStringLiteral("race-") + QString::number(raceFrom) +
                                   QString::fromLatin1(QTest::currentDataTag()).left(8));
    const QString log = dir + QStringLiteral("/runs.log");
    // The script logs each call's arguments, runs sfdp calls on the real dot at once, and for any
    // other call runs dotWait before the real dot.
    const QString program = writeScript(dir + QStringLiteral("/dot"),
                                        "echo \"$*\" >> '" + log.toLocal8Bit() +
                                            "'\ncase \"$*\" in *-Ksfdp*) exec dot \"$@\";; esac\n" +
                                            dotWait + "\nexec dot \"$@\"\n");
    settings(program, 5);
    m_dock->setRaceFrom(raceFrom);
    const QString book = dir + QStringLiteral("/libro.rfx");
    const QString other = dir + QStringLiteral("/altro.rfx");
    // Saving as other first and then as book leaves other on disk, never laid out, and the
    // document pointing at book.
    QVERIFY(m_doc->saveAs(other).ok());
    QVERIFY(m_doc->saveAs(book).ok());
    QStringList engines;
    // The lambda's connection lives as long as this local context object, so it ends with the
    // test.
    QObject listening;
    connect(m_dock, &MapDock::layoutApplied, &listening,
            [&] { engines << m_dock->layoutEngine(); });
    QVERIFY(m_doc->open(book).ok());
    QTRY_VERIFY_WITH_TIMEOUT(!engines.isEmpty() && !m_dock->isLayingOut(), 20000);
    QCOMPARE(engines, shown);
    QCOMPARE(m_dock->statusText(), status);
    const QStringList runs =
        QString::fromLocal8Bit(readBytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // kBook has 8 paragraphs, so with raceFrom 5 the book races: two runs, one of them sfdp; with
    // 100, dot runs alone.
    QCOMPARE(runs.size(), raceFrom <= 8 ? 2 : 1);
    QCOMPARE(runs.filter(QStringLiteral("-Ksfdp")).size(), raceFrom <= 8 ? 1 : 0);
    const bool tooSlow = shown == QStringList{"sfdp"};
    // Only a book on which dot ran out of time is remembered as too slow.
    QCOMPARE(DotRunner::knownTooSlow(book), tooSlow);

    // The same book again (as after a renumbering): sfdp alone when dot gave up on it.
    QFile::remove(log);
    engines.clear();
    QVERIFY(m_doc->open(book).ok());
    QTRY_VERIFY_WITH_TIMEOUT(!engines.isEmpty() && !m_dock->isLayingOut(), 20000);
    // Reopening the too-slow book shows sfdp's layout last; otherwise dot's.
    QCOMPARE(engines.last(), tooSlow ? QStringLiteral("sfdp") : QStringLiteral("dot"));
    if (!tooSlow)
        return;
    // The log was removed before reopening, so this counts the sfdp runs of the reopening alone:
    // one.
    QCOMPARE(QString::fromLocal8Bit(readBytes(log)).count(QStringLiteral("-Ksfdp")), 1);
    // Saved under another name it stays known; another book opened after it does not inherit it.
    const QString copy = dir + QStringLiteral("/copia.rfx");
    QVERIFY(m_doc->saveAs(copy).ok());
    QVERIFY(DotRunner::knownTooSlow(copy));
    QVERIFY(m_doc->open(other).ok());
    // other was never laid out, so nothing is known about it.
    QVERIFY(!DotRunner::knownTooSlow(other)); // (dot has not even started on it)
}

void TstMapDock::aChangeIsNotHeldBackByDot()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz is not installed");
    // dot would take its whole budget of 30 s; sfdp answers at once.
    settings(script(QStringLiteral("slowdot"),
                    "case \"$*\" in *-Ksfdp*) exec dot \"$@\";; esac\nexec sleep 60"),
             30);
    m_dock->setRaceFrom(1);
    m_dock->setRelayoutDelay(0);
    m_doc->close();
    QTRY_VERIFY(m_dock->scene()->items().isEmpty());
    QSignalSpy laid(m_dock, &MapDock::layoutApplied);
    for (const Written &w : kBook)
        apply(*m_doc, QLatin1String(w.key), QLatin1String(w.text), w.flags);
    QTRY_COMPARE_WITH_TIMEOUT(laid.size(), 1, 15000);
    QCOMPARE(m_dock->layoutEngine(), QStringLiteral("sfdp"));
    // sfdp's layout is shown while dot is still running.
    QVERIFY(m_dock->isLayingOut()); // dot still at work behind sfdp's picture

    // A change while dot works on the older text is laid out at once, not after dot's budget.
    apply(*m_doc, QStringLiteral("6"), QStringLiteral("Un muro; scavalca: <3>."));
    // The second layout must arrive within 15 s, well under dot's 30 s, and carry the new 6 to 3
    // arrow.
    QTRY_COMPARE_WITH_TIMEOUT(laid.size(), 2, 15000);
    QCOMPARE(m_dock->layoutEngine(), QStringLiteral("sfdp"));
    QVERIFY(arrows(*m_dock).contains({6, 3}));
}

void TstMapDock::currentParagraphStaysInView_data()
{
    // change is a verb with an optional number; centred is expected where the node was out of view
    // before the change.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("centred"); // the node was out of view before
    QTest::newRow("visit a number out of view") << "visit 40" << true;
    QTest::newRow("visit a number in view") << "visit 2" << false;
    QTest::newRow("a new paragraph") << "new 50" << true;
    QTest::newRow("another paragraph deleted") << "delete 1" << false;
    QTest::newRow("the book opened again") << "open" << false;
}

void TstMapDock::currentParagraphStaysInView()
{
    QFETCH(QString, change);
    QFETCH(bool, centred);
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz is not installed");
    // A chain of 40 paragraphs, far taller than the view at 100 %.
    QList<QPair<QString, QString>> chain;
    // Each paragraph links to the next and 40 ends the book.
    for (int n = 1; n <= 40; ++n)
        chain << qMakePair(QString::number(n), n < 40 ? QStringLiteral("Vai al <%1>.").arg(n + 1)
                                                      : QStringLiteral("Fine."));
    writeBook(chain);
    m_dock->setRelayoutDelay(0);
    m_dock->setCurrentParagraph(1);
    m_dock->view()->zoomTo100();
    m_dock->view()->centerOn(m_dock->node(1));
    QVERIFY(inView(*m_dock, m_dock->node(1)));

    const QString verb = change.section(QLatin1Char(' '), 0, 0);
    // For "open" the section after the space is empty, so numero is 0 and unused.
    const qint32 numero = change.section(QLatin1Char(' '), 1).toInt();
    QSignalSpy laid(m_dock, &MapDock::layoutApplied);
    // The paragraph that must end in view: the visited number, or 1 unless a branch below sets
    // another.
    qint32 current = verb == QLatin1String("visit") ? numero : 1;
    const QPoint before = m_dock->view()->mapFromScene(m_dock->node(1)->pos());
    if (verb == QLatin1String("visit")) {
        m_dock->setCurrentParagraph(numero);
    } else if (verb == QLatin1String("new")) {
        // The editor shows the new number first, the paragraph comes with the apply.
        current = numero;
        m_dock->setCurrentParagraph(numero);
        apply(*m_doc, QString::number(numero), QStringLiteral("Un nuovo paragrafo."));
        QTRY_VERIFY_WITH_TIMEOUT(!laid.isEmpty() && !m_dock->isLayingOut(), 15000);
    } else if (verb == QLatin1String("delete")) {
        // The start goes: every rank moves up, the current paragraph stays where it is seen.
        current = 20;
        // Paragraph 20 of the chain is put in view before paragraph 1 goes.
        m_dock->setCurrentParagraph(current);
        QVERIFY(inView(*m_dock, m_dock->node(current)));
        m_doc->deleteParagraphs({QString::number(numero)});
        QTRY_VERIFY_WITH_TIMEOUT(!laid.isEmpty() && !m_dock->isLayingOut(), 15000);
    } else {
        QVERIFY(m_doc->open(m_doc->path()).ok());
        QTRY_VERIFY_WITH_TIMEOUT(!laid.isEmpty() && !m_dock->isLayingOut(), 15000);
    }
    const MapNodeItem *node = m_dock->node(current);
    QVERIFY(node);
    QVERIFY(inView(*m_dock, node));
    // A node brought into view must sit within 10 px of the centre; a visit to a node already in
    // view must not scroll, so node 1 keeps its viewport position.
    if (centred)
        QVERIFY2(offCentre(*m_dock, node) <= 10,
                 qPrintable(QString::number(offCentre(*m_dock, node))));
    else if (verb == QLatin1String("visit"))
        QCOMPARE(m_dock->view()->mapFromScene(m_dock->node(1)->pos()), before); // not moved
}

void TstMapDock::startIsOnTop_data()
{
    // Row i writes texts[i] under keys[i]: the first row makes the loop 1 to 2 to 3 to 1, the
    // second makes 7 lead to 1, 1 to 3, and 3 end.
    QTest::addColumn<QStringList>("texts"); // paragraphs 1, 2, ... in the order written
    QTest::addColumn<QStringList>("keys");
    // Written 2, 3, 1: the book lists 3 (made by the link) before the start.
    QTest::newRow("a loop back to the start")
        << QStringList{"Vai al <3>.", "Torna al <1>.", "Vai al <2>."} << QStringList{"2", "3", "1"};
    QTest::newRow("an unreachable paragraph leads to the start")
        << QStringList{"Vai al <1>.", "Vai al <3>.", "Fine."} << QStringList{"7", "1", "3"};
}

void TstMapDock::startIsOnTop()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, keys);
    if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
        QSKIP("Graphviz is not installed");
    m_doc->close();
    QTRY_VERIFY(m_dock->scene()->items().isEmpty());
    QSignalSpy laid(m_dock, &MapDock::layoutApplied);
    for (int i = 0; i < keys.size(); ++i)
        apply(*m_doc, keys.at(i), texts.at(i));
    QTRY_VERIFY_WITH_TIMEOUT(!laid.isEmpty() && !m_dock->isLayingOut(), 15000);
    QCOMPARE(m_dock->layoutEngine(), QStringLiteral("dot"));
    QCOMPARE(m_dock->node(1)->node().state, MapState::Start);
    // Every other paragraph's node is lower in the scene than the start's.
    for (const QString &key : keys) {
        if (key != QLatin1String("1"))
            QVERIFY2(m_dock->node(1)->pos().y() < m_dock->node(key.toInt())->pos().y(),
                     qPrintable(key));
    }
}

void TstMapDock::newNodesCoverNoOther()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_dock->isLayingOut(), 10000);
    // With a minute's delay the nodes below are checked where the quick placement puts them,
    // before any layout.
    m_dock->setRelayoutDelay(60000); // the new nodes as placed before any layout
    // 2 gains five new targets, 20 to 24, and 6 three more, 30 to 32.
    apply(*m_doc, QStringLiteral("2"), QStringLiteral("<4> <5> <20> <21> <22> <23> <24>"));
    apply(*m_doc, QStringLiteral("6"), QStringLiteral("<30> <31> <32>"));
    QTRY_VERIFY(m_dock->node(32));
    QList<QRectF> boxes;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22, 23, 24, 30, 31, 32}) {
        const MapNodeItem *node = m_dock->node(n);
        QVERIFY2(node, qPrintable(QString::number(n)));
        // The node's box, centred on its position, must not intersect any box checked before it,
        // so all 16 nodes are compared in pairs.
        const QRectF box(node->pos() - QPointF(node->size().width(), node->size().height()) / 2,
                         node->size());
        for (const QRectF &other : std::as_const(boxes))
            QVERIFY2(!box.intersects(other), qPrintable(QString::number(n)));
        boxes << box;
    }
}

void TstMapDock::textsFollowTheLanguage()
{
    Translator &tr = Translator::instance();
    tr.setLangDir(QStringLiteral(RAMIFEX_LANGUAGES));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dock->isLayingOut(), 10000);
    // No language file read yet, as at start-up: a text asked for now is noted as missing.
    tr.clearMessages();
    const QString missing =
        TestEnv::current().makeDir(QStringLiteral("lang")) + QStringLiteral("/Missing.log");
    // Texts asked for with no language file read are logged here, so the file's absence means none
    // was asked for.
    tr.setMissingLogPath(missing);
    // A map made then asks for none of its texts until it is shown.
    {
        BookDocument doc;
        QMainWindow window;
        auto *dock = new MapDock(&doc, &window);
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->hide();
        // The map is made, hidden and destroyed within this block, so any text it asked for would
        // already be logged.
        QCoreApplication::processEvents();
    }
    QVERIFY2(!QFile::exists(missing), readBytes(missing).constData());

    const struct
    {
        int language;
        const char *status;
        const char *deadEnd;
    } languages[] = {{1, "Map laid out with dot", "Dead end"},
                     {2, "Mapa dispuesto con dot", "Callejón sin salida"},
                     {0, "Mappa disposta con dot", "Vicolo cieco"}};
    // The list ends on 0, leaving the Italian texts that the other tests of this class compare
    // against.
    for (const auto &l : languages) {
        tr.setLanguage(l.language);
        // LoadLanguage with no window reads the file for the Translator alone; retranslate then
        // makes the dock fetch its texts anew.
        QCOMPARE(tr.LoadLanguage(QString(), {}), QString());
        m_dock->retranslate();
        QCOMPARE(m_dock->statusText(), QString::fromUtf8(l.status));
        QVERIFY(legendTexts(*m_dock).contains(QString::fromUtf8(l.deadEnd)));
    }
    QVERIFY2(!QFile::exists(missing), readBytes(missing).constData());
    // The messages are cleared so the next test starts with none.
    tr.clearMessages();
}

void TstMapDock::bookWithoutMarksDrawsNoGame()
{
    // kBook: arrows in the shared layer, solid, without tooltips; no badges; no game legend.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dock->isLayingOut(), 10000);
    // Without marks every arrow is drawn by the shared layer, so the layer's count equals the
    // edges and the edge items stay hidden.
    QCOMPARE(layerArrows(*m_dock), m_dock->edges().size());
    const auto edges = m_dock->edges();
    for (const MapEdgeItem *e : edges) {
        QVERIFY(!e->isGuarded());
        QVERIFY(!e->isVisible());
        QVERIFY(e->toolTip().isEmpty());
    }
    for (int n = 1; n <= 8; ++n) {
        QVERIFY(m_dock->node(n)->badgeText().isEmpty());
        QVERIFY(!m_dock->node(n)->toolTip().contains(QLatin1Char('\n')));
    }
    QVERIFY(!legendTexts(*m_dock).contains(QStringLiteral("Link con condizione")));
    m_dock->lightName(QStringLiteral("brass key"));
    QVERIFY(litNodes(*m_dock).isEmpty());
    // The Graphviz text built from the same book has no dashed arrow either.
    QVERIFY(!MapGraph::build(m_doc->book().listaParagrafi, m_doc->linkSymbols())
                 .toDot(MapGraph::DotOptions())
                 .contains(QLatin1String(" [style=dashed")));
}

void TstMapDock::gameMarksAreDrawnAndFollowTheText()
{
    // 2 -> 4 needs the key; both links 3 -> 4 are guarded, each its own way; 5 -> 4 has an open
    // link beside the guarded one, so its arrow stays solid.
    writeBook(
        {{QStringLiteral("1"), QStringLiteral("@+brass key@ @*Crimson@ Vai al <2> o al <3>.")},
         {QStringLiteral("2"), QStringLiteral("@?brass key@ Apri: <4>. Oppure <3>.")},
         {QStringLiteral("3"), QStringLiteral("@gold -2@ @!Crimson@ <4> o @?Brass Key@ <4>.")},
         {QStringLiteral("4"), QStringLiteral("@-brass key@ Fine.")},
         {QStringLiteral("5"), QStringLiteral("<4> o @?gold 5..@ <4>")}});
    // Maps each guarded arrow to its tooltip, or to "hidden" when its item is not visible, so a
    // guarded arrow not drawn on its own fails the comparison.
    const auto guarded = [this] {
        QHash<QPair<int, int>, QString> out;
        const auto edges = m_dock->edges();
        for (const MapEdgeItem *e : edges)
            if (e->isGuarded()) {
                out.insert({e->edge().from, e->edge().to}, e->toolTip());
                if (!e->isVisible())
                    out.insert({e->edge().from, e->edge().to}, QStringLiteral("hidden"));
            }
        return out;
    };
    const QHash<QPair<int, int>, QString> expected{
        {{2, 4}, QStringLiteral("@?brass key@")},
        {{3, 4}, QStringLiteral("@!Crimson@\n@?Brass Key@")}};
    QCOMPARE(guarded(), expected);
    // The two guarded arrows are drawn by their own items, not the shared layer.
    QCOMPARE(layerArrows(*m_dock), m_dock->edges().size() - 2);

    const struct
    {
        int numero;
        const char *badge;
        const char *tip;
    } marked[] = {
        {1, "+", "1\nDà: @+brass key@, @*Crimson@"},
        {2, "?", "2\nControlla: @?brass key@"},
        {3, "\u2212?", "3\nToglie: @gold -2@\nControlla: @!Crimson@, @?Brass Key@"},
        {4, "\u2212", "4\nToglie: @-brass key@"},
        {5, "?", "5\nControlla: @?gold 5..@"},
    };
    for (const auto &m : marked) {
        QCOMPARE(m_dock->node(m.numero)->badgeText(), QString::fromUtf8(m.badge));
        QCOMPARE(m_dock->node(m.numero)->toolTip(), QString::fromUtf8(m.tip));
    }
    QVERIFY(legendTexts(*m_dock).contains(QStringLiteral("Link con condizione")));
    QVERIFY(legendTexts(*m_dock).contains(QStringLiteral("Dà, toglie, controlla")));

    // A name lights exactly the paragraphs that give, take or test it, in any spelling; the
    // others fade, unless no paragraph is lit.
    const QList<QPair<QString, QSet<int>>> names{{QStringLiteral("Brass  KEY"), {1, 2, 3, 4}},
                                                 {QStringLiteral("crimson"), {1, 3}},
                                                 {QStringLiteral("gold"), {3, 5}},
                                                 {QStringLiteral("lantern"), {}},
                                                 {QString(), {}}};
    for (const auto &[name, lit] : names) {
        m_dock->lightName(name);
        QCOMPARE(litNodes(*m_dock), lit);
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(m_dock->node(n)->isDimmed(), !lit.isEmpty() && !lit.contains(n));
    }

    // A change re-reads that paragraph's marks: the light, the badge and the arrow follow.
    m_dock->lightName(QStringLiteral("brass key"));
    m_dock->setRelayoutDelay(60000);
    // 2's test of the key is gone; with the long delay the update comes without a new layout.
    apply(*m_doc, QStringLiteral("2"), QStringLiteral("Apri: <4>. Oppure <3>."));
    QTRY_VERIFY(m_dock->node(2)->badgeText().isEmpty());
    // 2 no longer marks the key, so only 1, 3 and 4 stay lit.
    QCOMPARE(litNodes(*m_dock), (QSet<int>{1, 3, 4}));
    QCOMPARE(guarded().keys(), (QList<QPair<int, int>>{qMakePair(3, 4)}));
    // Only 3 to 4 is still guarded, so the layer draws all arrows but that one.
    QCOMPARE(layerArrows(*m_dock), m_dock->edges().size() - 1);
    QCOMPARE(m_dock->node(2)->toolTip(), QStringLiteral("2"));

    // Without any mark left, the game's legend goes; another book puts the light out.
    for (const char *key : {"1", "3", "4", "5"})
        apply(*m_doc, QLatin1String(key), QStringLiteral("<4>"));
    QTRY_VERIFY(guarded().isEmpty());
    QVERIFY(!legendTexts(*m_dock).contains(QStringLiteral("Dà, toglie, controlla")));
    QCOMPARE(layerArrows(*m_dock), m_dock->edges().size());
    m_doc->close();
    // Closing the document puts out the lit name.
    QCOMPARE(m_dock->litName(), QString());
}

void TstMapDock::guardedArrowIsDashed()
{
    // Drawn on a picture along a straight line: gaps where a guarded arrow is dashed, none in
    // an open one shown on its own (leaving the paragraph being edited).
    const MapColours colours = MapColours::fromPalette(m_dock->palette());
    // Paints one arrow between two boxes 200 px apart onto a transparent 240 x 20 image, then
    // walks columns 30 to 179 over rows 8 to 12 and counts the inked runs; gaps are runs minus
    // one, so a solid line gives 0 and three dashes give 2.
    const auto gaps = [&](bool guarded) {
        MapEdgeItem item(MapEdge{1, 2}, &colours);
        item.setGeometry({}, QPointF(), false, QRectF(0, 0, 20, 20), QRectF(200, 0, 20, 20));
        if (guarded)
            item.setConditions({QStringLiteral("@?brass key@")});
        else
            item.setRole(MapEdgeItem::Role::Outgoing);
        QImage image(240, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        item.paint(&painter, &option, nullptr);
        painter.end();
        int runs = 0;
        bool inked = false;
        for (int x = 30; x < 180; ++x) {
            bool ink = false;
            for (int y = 8; y <= 12; ++y)
                ink = ink || qAlpha(image.pixel(x, y)) > 0;
            runs += ink && !inked ? 1 : 0;
            inked = ink;
        }
        return runs - 1;
    };
    QVERIFY(gaps(true) >= 10);
    QCOMPARE(gaps(false), 0);
}

RAMIFEX_WIDGET_TEST_MAIN(TstMapDock)
#include "tst_mapdock.moc"
