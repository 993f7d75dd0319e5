/*
 * Keeps a graphics scene of paragraph nodes and link arrows in step with the book document and
 * lays it out with Graphviz in the background. Document signals go through scheduleRefresh to the
 * refresh timer. refresh either rebuilds everything, after another book or a fresh start, or
 * compares the new graph with the existing items, updating, adding and deleting them. Each
 * incremental refresh restarts the relayout timer. That timer calls relayout, and layoutDone then
 * moves the items to the layouter's places. A hidden dock does no work and only sets m_dirty;
 * showEvent catches up. m_picture, the drawing's bounds, feeds the scene rect, fitting, export and
 * the placement of new nodes.
 */
#include "ui/map/mapdock.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"
#include "core/settings/apppaths.h"
#include "core/settings/config.h"
#include "ui/common/toolbutton.h"
#include "ui/common/userdialogs.h"
#include "ui/common/writeguard.h"
#include "ui/map/maplegend.h"
#include "ui/map/mappicture.h"
#include "ui/map/mapview.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Interval of the relayout timer, which each incremental refresh restarts: a run of refreshes
// closer together than this gives one layout; setRelayoutDelay can change it.
constexpr int kRelayoutDelayMs = 500;
/** A change waits this long: the command that made it paints first, and a burst is one refresh. */
constexpr int kRefreshDelayMs = 200;
// Added on every side of the drawing by pictureRect, so fitting and exported pictures leave room
// around the outermost nodes.
constexpr qreal kMargin = 24;

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint)
{
    QToolButton *b = makeToolButton(name, hint, parent);
    b->setAutoRaise(false);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Text up to the first newline, or the whole text when it has none.
QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// m_replaced starts true, so the first refresh rebuilds the whole scene instead of comparing
// against an empty one.
MapDock::MapDock(BookDocument *document, QWidget *parent)
    : QDockWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("mappaDock"));
    setWindowTitle(QStringLiteral("Mappa"));
    auto *content = new QWidget(this);
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(2);

    auto *bar = new QHBoxLayout;
    m_fit = toolButton(content, "adattabtn", QStringLiteral("Adatta"),
                       QStringLiteral("Tutta la mappa nella finestra"));
    m_zoom100 = toolButton(content, "zoom100btn", QStringLiteral("100 %"),
                           QStringLiteral("Dimensioni reali (0); + e - ingrandiscono e riducono"));
    m_export = toolButton(content, "esportamappabtn", QStringLiteral("Esporta..."),
                          QStringLiteral("Esporta la mappa come immagine SVG o PNG"));
    bar->addWidget(m_fit);
    bar->addWidget(m_zoom100);
    bar->addStretch(1);
    bar->addWidget(m_export);
    box->addLayout(bar);

    m_scene = new QGraphicsScene(this);
    // Every layout moves every item: an index would be rebuilt each time for nothing.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_view = new MapView(content);
    m_view->setObjectName(QStringLiteral("mappaView"));
    m_view->setScene(m_scene);
    m_view->setNodes(&m_nodes);
    box->addWidget(m_view, 1);

    m_legend = new MapLegend(content);
    box->addWidget(m_legend);

    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("statomappalabel"));
    // A long reason must not widen the dock: it is cut, and whole in the tooltip.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->addWidget(m_status);
    setWidget(content);

    m_refreshTimer.setSingleShot(true);
    // Only a default: scheduleRefresh and showEvent always pass their own interval to start.
    m_refreshTimer.setInterval(0);
    m_relayoutTimer.setSingleShot(true);
    m_relayoutTimer.setInterval(kRelayoutDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MapDock::refresh);
    connect(&m_relayoutTimer, &QTimer::timeout, this, &MapDock::relayout);
    // The layouter answers asynchronously; its results arrive only through these three signals.
    connect(&m_layouter, &MapLayouter::finished, this, &MapDock::layoutDone);
    connect(&m_layouter, &MapLayouter::failed, this, &MapDock::layoutFailed);
    connect(&m_layouter, &MapLayouter::noted, this,
            [this](const QString &note) { setStatusMessage(note); });
    connect(m_view, &MapView::nodeClicked, this, &MapDock::paragraphActivated);
    connect(m_view, &MapView::zoomChanged, this, &MapDock::updateSceneRect);
    // Once the author has moved the view, a layout that is still coming no longer fits it.
    connect(m_view, &MapView::userMoved, this, [this] { m_firstLayout = false; });
    connect(m_fit, &QToolButton::clicked, this, &MapDock::fit);
    connect(m_zoom100, &QToolButton::clicked, this, &MapDock::zoomTo100);
    connect(m_export, &QToolButton::clicked, this, &MapDock::exportMap);

    connect(document, &BookDocument::bookReplaced, this, [this] {
        if (m_document->lastReplacement() == BookDocument::Replacement::OtherBook)
            m_litName.clear(); // its names are not this book's
        scheduleRefresh(true);
    });
    connect(document, &BookDocument::paragraphChanged, this, [this] { scheduleRefresh(false); });
    connect(document, &BookDocument::paragraphsRemoved, this, [this] { scheduleRefresh(false); });
    // Saved under another name (another book comes with bookReplaced first, and resets it).
    connect(document, &BookDocument::pathChanged, this, [this](const QString &path) {
        // While a replacement is pending, the coming refresh resets the layouter with the
        // document's path anyway.
        if (!m_replaced)
            m_layouter.setBook(path);
    });

    // If no program results, relayout only reports that Graphviz is missing and keeps the quick
    // placement.
    m_layouter.setProgram(LocateGraphvizDot(QString(), AppPaths::programDir()));
    // Colours must exist before any item is made, because items keep a pointer to m_colours.
    readPalette();
    // The legend's texts wait for the language file: asked for now they would all be missing.
    scheduleRefresh(true);
}

MapDock::~MapDock() = default;

void MapDock::setShowAction(QAction *show)
{
    // raise brings the dock to the front when it is tabbed with others.
    connect(show, &QAction::toggled, this, [this](bool on) {
        setVisible(on);
        if (on)
            raise();
    });
    // QAction::setChecked emits toggled only on a real change, so the two connections do not loop.
    connect(toggleViewAction(), &QAction::toggled, show, &QAction::setChecked);
}

void MapDock::applySettings(const TConfig &config)
{
    m_layouter.setProgram(config.graphvizdir);
    // A setting of zero or less still gives a budget of one second: 0 becomes 1000 ms.
    m_layouter.setBudgetMs(qMax(1, config.map_layout_seconds) * 1000);
}

void MapDock::retranslate()
{
    // Qt names the title bar's buttons once, in the language of that moment: again in this one.
    const std::pair<const char *, const char *> buttons[] = {
        {"qt_dockwidget_closebutton", QT_TRANSLATE_NOOP("QDockWidget", "Close")},
        {"qt_dockwidget_floatbutton", QT_TRANSLATE_NOOP("QDockWidget", "Float")}};
    // A button that is not found is skipped.
    for (const auto &[name, text] : buttons) {
        if (auto *button = findChild<QAbstractButton *>(QLatin1String(name)))
            button->setAccessibleName(QDockWidget::tr(text));
    }
    // A hidden dock only marks the legend stale; showEvent rebuilds it.
    m_legendBuilt = false;
    if (isVisible())
        rebuildLegend();
    // Only a status set through setStatusMessage is redone; setStatus clears m_statusItalian, so
    // raw Graphviz reasons stay as they are.
    if (!m_statusItalian.isEmpty())
        setStatusMessage(m_statusItalian, m_statusTail);
    // The tooltips name what the marks do.
    if (m_graph.hasGame())
        for (MapNodeItem *n : std::as_const(m_nodes))
            if (n->node().hasMarks())
                n->updateToolTip();
}

void MapDock::rebuildLegend()
{
    // Remembered so that refresh and rebuild notice when the book gains or loses its game.
    m_legendGame = m_graph.hasGame();
    m_legend->rebuild(m_colours, m_legendGame);
    m_legendBuilt = true;
}

QString MapDock::statusText() const
{
    return m_status->text();
}

void MapDock::scheduleRefresh(bool replaced)
{
    // An apply signals several paragraphs at once: one refresh follows them all. Rebuilding the
    // graph reads the whole book, so a change waits until the command has painted; another book
    // shows at once.
    m_replaced = m_replaced || replaced;
    // With a replacement pending the refresh runs at once; otherwise a running timer is not
    // restarted, so changes at 0, 80 and 150 ms all end in one refresh at 200 ms.
    m_dirty = true;
    if (m_replaced)
        m_refreshTimer.start(0);
    else if (!m_refreshTimer.isActive())
        m_refreshTimer.start(kRefreshDelayMs);
}

void MapDock::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (!m_legendBuilt)
        rebuildLegend();
    // m_dirty was left by a refresh or relayout that found the dock hidden.
    if (m_dirty)
        m_refreshTimer.start(0);
}

void MapDock::changeEvent(QEvent *event)
{
    QDockWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        // Colours change in place, so items only need repainting; the arrow layer must also drop
        // its cached picture.
        readPalette();
        m_legendBuilt = false;
        if (isVisible())
            rebuildLegend();
        for (MapNodeItem *n : std::as_const(m_nodes))
            n->update();
        if (m_arrows)
            m_arrows->redraw();
        m_scene->update();
    }
}

void MapDock::refresh()
{
    // m_dirty stays true, so showEvent runs the refresh again.
    if (!isVisible())
        return; // a hidden map costs nothing; it catches up when shown
    m_dirty = false;
    MapGraph graph = MapGraph::build(m_document->book().listaParagrafi, m_document->linkSymbols());
    if (m_replaced) {
        m_replaced = false;
        m_graph = std::move(graph);
        // No late picture of the old text; dot first again unless it already gave up on the book.
        m_layouter.reset(m_document->path());
        rebuild();
        relayout();
        return;
    }
    // Existing nodes take their new data in place and keep their positions; new ones are put in
    // m_unplaced until placeNew places them.
    QSet<qint32> alive;
    QList<MapNodeItem *> added;
    for (const MapNode &n : std::as_const(graph.nodes)) {
        alive.insert(n.numero);
        if (MapNodeItem *item = m_nodes.value(n.numero)) {
            item->setNode(n);
        } else {
            item = new MapNodeItem(n, &m_colours);
            m_scene->addItem(item);
            m_nodes.insert(n.numero, item);
            m_unplaced.insert(item);
            added << item;
        }
    }
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if (alive.contains(it.key())) {
            ++it;
            continue;
        }
        // Deleting a graphics item also takes it out of its scene.
        delete it.value();
        it = m_nodes.erase(it);
    }
    // Assigned before placeNew, which looks for the new node's parent in m_graph.edges.
    m_graph = std::move(graph);
    for (MapNodeItem *item : std::as_const(added)) {
        // Placed in turn; each one leaves m_unplaced once placed, so the next new node avoids it.
        placeNew(item);
        m_unplaced.remove(item);
    }

    const QSet<MapEdge> wanted(m_graph.edges.cbegin(), m_graph.edges.cend());
    for (auto it = m_edges.begin(); it != m_edges.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_edges.erase(it);
    }
    // A new arrow gets a straight line between its nodes until the next layout.
    for (const MapEdge &e : std::as_const(m_graph.edges)) {
        if (m_edges.contains(e))
            continue;
        auto *item = new MapEdgeItem(e, &m_colours);
        m_scene->addItem(item);
        m_edges.insert(e, item);
        placeEdge(item);
    }
    // Must come before updateArrows, which leaves guarded arrows out of the shared layer.
    applyGuards();
    if (m_legendBuilt && m_legendGame != m_graph.hasGame())
        rebuildLegend();
    updateArrows();
    updateHighlights();
    updateTracePath();
    // After updateArrows, because the drawing's bounds include the arrow layer's.
    updatePicture();
    keepCurrentInView();
    m_view->nodesChanged();
    m_relayoutTimer.start();
}

void MapDock::rebuild()
{
    // Set to null before clear deletes these items, so nothing later touches deleted pointers.
    m_tracePath = nullptr;
    m_arrows = nullptr;
    m_scene->clear();
    m_nodes.clear();
    m_unplaced.clear();
    m_edges.clear();
    m_layout = MapLayout();
    m_firstLayout = true;
    for (const MapNode &n : std::as_const(m_graph.nodes)) {
        auto *item = new MapNodeItem(n, &m_colours);
        m_scene->addItem(item);
        m_nodes.insert(n.numero, item);
    }
    for (const MapEdge &e : std::as_const(m_graph.edges)) {
        auto *item = new MapEdgeItem(e, &m_colours);
        m_scene->addItem(item);
        m_edges.insert(e, item);
    }
    // Zero with a guardless book lets applyGuards return at once.
    m_guarded = 0;
    applyGuards();
    if (m_legendBuilt && m_legendGame != m_graph.hasGame())
        rebuildLegend();
    // The quick placement shows something at once; the caller's relayout brings Graphviz's.
    applyLayout(MapLayout::quick(m_graph));
    updateHighlights();
    updateTracePath();
    updatePicture();
    m_view->fit();
    keepCurrentInView();
    m_view->nodesChanged();
}

// Candidates run from the starting point outward: offsets 0, +1, −1, +2, −2 node widths, and so
// on, for 200 tries.
void MapDock::placeNew(MapNodeItem *item)
{
    // Below the first paragraph that links to it, until the next layout; else below the rest.
    QPointF at;
    bool found = false;
    for (const MapEdge &e : std::as_const(m_graph.edges)) {
        // A self-loop does not count: the node would be placed under itself.
        const MapNodeItem *from = e.to == item->numero() ? m_nodes.value(e.from) : nullptr;
        if (from && from != item) {
            at = from->pos() + QPointF(0, 64);
            found = true;
            break;
        }
    }
    if (!found) {
        // The last drawing's bounds; an empty map starts at the origin.
        const QRectF all = m_picture;
        at = all.isEmpty() ? QPointF(0, 0) : all.bottomLeft() + QPointF(40, 40);
    }
    // On free ground: the nearest place along the row, right and left in turn, that covers none.
    const QSizeF size = item->size() + QSizeF(12, 8);
    const auto freeAt = [&](const QPointF &centre) {
        const QRectF room(centre - QPointF(size.width() / 2, size.height() / 2), size);
        for (const MapNodeItem *other : std::as_const(m_nodes)) {
            if (other != item && !m_unplaced.contains(other) && other->sceneRect().intersects(room))
                return false;
        }
        return true;
    };
    const qreal step = size.width();
    for (int i = 0; i < 200; ++i) {
        const QPointF candidate = at + QPointF((i % 2 ? 1 : -1) * ((i + 1) / 2) * step, 0);
        if (freeAt(candidate)) {
            item->setPos(candidate);
            return;
        }
    }
    item->setPos(at + QPointF(0, 64)); // a crowded row: the next one
}

void MapDock::placeEdge(MapEdgeItem *item)
{
    const MapNodeItem *from = m_nodes.value(item->edge().from);
    const MapNodeItem *to = m_nodes.value(item->edge().to);
    // Either end missing leaves the arrow's geometry as it was.
    if (from && to)
        item->setGeometry({}, QPointF(), false, from->sceneRect(), to->sceneRect());
}

void MapDock::applyLayout(const MapLayout &layout)
{
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
        const auto place = layout.nodes.constFind(it.key());
        // Nodes the layout does not know, such as ones added while it ran, keep their current
        // place.
        if (place == layout.nodes.cend())
            continue;
        it.value()->setPos(place->centre);
        it.value()->setSize(place->size);
    }
    QHash<MapEdge, const MapEdgePlace *> curves;
    // The pointers point into layout.edges, which outlives this call.
    for (const MapEdgePlace &e : layout.edges)
        curves.insert(MapEdge{e.from, e.to}, &e);
    m_view->viewport()->update(); // the keyboard's ring moves with its node
    for (MapEdgeItem *item : std::as_const(m_edges)) {
        const MapEdgePlace *curve = curves.value(item->edge());
        const MapNodeItem *from = m_nodes.value(item->edge().from);
        const MapNodeItem *to = m_nodes.value(item->edge().to);
        if (!from || !to)
            continue;
        if (curve)
            item->setGeometry(curve->points, curve->tip, curve->hasTip, from->sceneRect(),
                              to->sceneRect());
        else
            item->setGeometry({}, QPointF(), false, from->sceneRect(), to->sceneRect());
    }
    updateArrows();
}

void MapDock::applyGuards()
{
    // A book without a game has nothing to give its arrows, nor had it before.
    if (m_graph.guards.isEmpty() && m_guarded == 0)
        return;
    int guarded = 0;
    for (auto it = m_edges.cbegin(); it != m_edges.cend(); ++it) {
        // An unguarded link gets the default value, which clears any guard it had before.
        it.value()->setConditions(m_graph.guards.value(it.key()));
        guarded += it.value()->isGuarded() ? 1 : 0;
    }
    m_guarded = guarded;
}

void MapDock::updateArrows()
{
    // No links: the layer is deleted rather than kept empty; it is made again on demand.
    if (m_edges.isEmpty()) {
        delete m_arrows;
        m_arrows = nullptr;
        return;
    }
    if (!m_arrows) {
        m_arrows = new MapArrowLayer(&m_colours);
        m_scene->addItem(m_arrows);
    }
    QList<MapEdgeItem *> plain = m_edges.values();
    // Guarded arrows are drawn by their own items, so the layer skips them.
    if (m_guarded > 0) // drawn dashed by their own items
        plain.removeIf([](const MapEdgeItem *e) { return e->isGuarded(); });
    m_arrows->setArrows(plain);
}

void MapDock::relayout()
{
    // Stopped so that a direct call is not followed by a second layout from the timer.
    m_relayoutTimer.stop();
    if (!isVisible()) {
        // showEvent sees the flag and refreshes, which restarts this timer.
        m_dirty = true;
        return;
    }
    if (m_graph.nodes.isEmpty()) {
        setStatus(QString());
        return;
    }
    if (m_layouter.program().isEmpty()) {
        setStatusMessage(
            QStringLiteral("Graphviz non trovato: la mappa non è disposta al meglio."));
        return;
    }
    setStatusMessage(QStringLiteral("Disposizione della mappa in corso..."));
    // The node count lets the layouter decide, by setRaceFrom's threshold, whether sfdp runs
    // beside dot.
    m_layouter.layout(m_graph.toDot(MapGraph::DotOptions{false}), int(m_graph.nodes.size()));
}

void MapDock::layoutDone(const MapLayout &layout, const QString &note)
{
    // The current node's screen position is taken before the layout moves it.
    const MapNodeItem *current = m_hasCurrent ? m_nodes.value(m_current) : nullptr;
    // Kept in place only on a later layout and only when the node was wholly visible; otherwise
    // keepCurrentInView decides.
    const bool keep = current && !m_firstLayout && inView(current);
    const QPoint was = keep ? m_view->mapFromScene(current->pos()) : QPoint();
    m_layout = layout;
    applyLayout(layout);
    updateTracePath();
    updatePicture();
    if (m_firstLayout) {
        // sfdp's quick picture may come first: dot's, when it follows, is fitted as well.
        m_firstLayout = m_layouter.isRunning();
        m_view->fit();
    } else if (keep) {
        // The current paragraph stays where the author was looking.
        const QPointF offset = QPointF(was - m_view->viewport()->rect().center());
        m_view->centerOn(current->pos() - offset / m_view->zoom());
    }
    keepCurrentInView();
    if (note.isEmpty())
        setStatusMessage(QStringLiteral("Mappa disposta con"), layout.engine);
    else
        setStatusMessage(note);
    Q_EMIT layoutApplied();
}

void MapDock::layoutFailed(const QString &reason)
{
    // The label shows the first line; the tooltip shows the whole reason.
    setStatus(firstLine(reason), reason);
}

void MapDock::setStatusMessage(QString italian, QString tail) // copies: the members may be passed
{
    const QString text = TrMsg(italian) + (tail.isEmpty() ? QString() : QLatin1Char(' ') + tail);
    // setStatus clears the members first; storing afterwards keeps them, and the by-value
    // parameters survive that clear even when the members themselves were passed.
    setStatus(text);
    m_statusItalian = std::move(italian);
    m_statusTail = std::move(tail);
}

void MapDock::setStatus(const QString &text, const QString &detail)
{
    // Cleared so that retranslate does not overwrite a status set directly.
    m_statusItalian.clear();
    m_statusTail.clear();
    m_status->setText(text);
    m_status->setToolTip(detail.isEmpty() ? text : detail);
}

QRectF MapDock::pictureRect() const
{
    // A map with nothing drawn gives a null rectangle, not one of just margins.
    return m_picture.isNull() ? QRectF() : m_picture.adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void MapDock::updatePicture()
{
    // Kept rather than asked of the scene on every zoom step: that walks every item.
    QRectF picture;
    for (const MapNodeItem *n : std::as_const(m_nodes))
        picture |= n->sceneBoundingRect();
    if (m_arrows)
        picture |= m_arrows->boundingRect();
    if (m_guarded > 0)
        for (const MapEdgeItem *e : std::as_const(m_edges))
            if (e->isGuarded())
                picture |= e->sceneBoundingRect();
    m_picture = picture;
    updateSceneRect();
}

void MapDock::updateSceneRect()
{
    // Room of a view's size around the drawing: any node can be brought anywhere on screen, so
    // a new layout can leave the current paragraph where it was even when the book is small.
    const QRectF picture = pictureRect();
    m_view->setContentRect(picture);
    // Depends on zoom, hence the connection to zoomChanged. Example: an 800×600 viewport at zoom 2
    // gives 400 by 300 of room on each side.
    const QSizeF room = QSizeF(m_view->viewport()->size()) / m_view->zoom();
    m_scene->setSceneRect(
        picture.adjusted(-room.width(), -room.height(), room.width(), room.height()));
}

void MapDock::fit()
{
    m_view->fit();
}

void MapDock::zoomTo100()
{
    m_view->zoomTo100();
}

void MapDock::readPalette()
{
    // Items point at these colours: assigned in place, which also drops the shared pictures.
    m_colours = MapColours::fromPalette(palette());
    m_scene->setBackgroundBrush(m_colours.base);
    // The trace path holds a copy of its colour in its pen, not a pointer, so it is set again.
    if (m_tracePath) {
        QPen pen = m_tracePath->pen();
        pen.setColor(m_colours.trace);
        m_tracePath->setPen(pen);
    }
}

bool MapDock::saveImage(const QString &path, QString *error) const
{
    // The book's base name goes with the picture.
    return saveMapPicture(m_scene, pictureRect(), m_colours.base,
                          QFileInfo(m_document->path()).completeBaseName(), path, error);
}

void MapDock::exportMap()
{
    // The book's name with the picture's suffix, beside the book.
    const QFileInfo book(m_document->path());
    // An unsaved book proposes no file name.
    const QString dir = m_document->path().isEmpty()
                            ? QString()
                            : book.absolutePath() + QLatin1Char('/') + book.completeBaseName() +
                                  QStringLiteral(".svg");
    const QString filter = TrMsg(QStringLiteral("Immagine SVG")) + QStringLiteral(" (*.svg);;") +
                           TrMsg(QStringLiteral("Immagine PNG")) + QStringLiteral(" (*.png)");
    QString path = UserDialogs::instance().saveFile(dir, filter, QStringLiteral("svg"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Any other suffix gets .svg appended: "map.jpg" becomes "map.jpg.svg".
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        path += QStringLiteral(".svg");
    // A true result ends the export with nothing written.
    if (refuseOverwritingInput(QStringLiteral("exportMap"), {path}, {m_document->path()},
                               m_document->path()))
        return;
    QString error;
    if (!saveImage(path, &error)) {
        UserDialogs::instance().message(UserDialogs::Icon::Error,
                                        TrMsg(QStringLiteral("Impossibile salvare la mappa:")) +
                                            QLatin1Char(' ') + error);
        return;
    }
    setStatusMessage(QStringLiteral("Esportazione completata sul file"), path);
}
