/*
 * Makes the map's graphics view steerable by both mouse and keyboard. The wheel and the + - 0 keys
 * zoom within fixed bounds and emit zoomChanged; the wheel, keys, presses and scroll-bar actions
 * emit userMoved. A left press and release within the drag distance, over an item that carries a
 * number, emits nodeClicked. The node hash is only borrowed, and the keyboard's selection is kept
 * as a paragraph number that is looked up in that hash on each use, so nodesChanged must follow
 * every change to the hash; MapAccessible is kept informed of the nodes, the focus and the view's
 * end.
 */
#include "ui/map/mapview.h"

#include "ui/map/mapaccessible.h"
#include "ui/map/mapitems.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Each wheel notch or zoom key multiplies or divides the zoom by this.
constexpr qreal kStep = 1.25;
// zoomBy clamps every zoom to this range.
constexpr qreal kMinZoom = 0.02;
constexpr qreal kMaxZoom = 8.0;
} // namespace

MapView::MapView(QWidget *parent) : QGraphicsView(parent)
{
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState |
                         QGraphicsView::DontAdjustForAntialiasing);
    setCacheMode(QGraphicsView::CacheBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Only the bars' own actions (clicks, slider drags, keys on them) emit actionTriggered, so
    // those count as the author's moves.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, &MapView::userMoved);
    MapAccessible::install();
}

MapView::~MapView()
{
    // The accessibility layer drops what it holds for this view before the view goes.
    MapAccessible::forgetNodes(this);
}

MapNodeItem *MapView::nodeItem(qint32 numero) const
{
    return m_nodes ? m_nodes->value(numero) : nullptr;
}

const QList<qint32> &MapView::nodeNumbers() const
{
    // The sorted list is built on first use and kept until nodesChanged clears m_orderValid.
    if (!m_orderValid) {
        m_order = m_nodes ? m_nodes->keys() : QList<qint32>();
        std::sort(m_order.begin(), m_order.end());
        m_orderValid = true;
    }
    return m_order;
}

void MapView::nodesChanged()
{
    m_orderValid = false;
    // Even if a node with that number comes back later, the keyboard does not resume on it.
    if (m_selected && !nodeItem(m_selectedNumero))
        m_selected = false;
    viewport()->update();
    MapAccessible::nodesChanged(this);
}

void MapView::setCurrentNode(qint32 numero)
{
    // Only remembered here; the selection moves to it when focus arrives, or when an arrow is
    // pressed with nothing selected.
    m_currentNumero = numero;
    m_hasCurrent = true;
}

void MapView::selectNode(qint32 numero)
{
    const MapNodeItem *item = nodeItem(numero);
    // A number with no node is ignored, and the selection stays as it was.
    if (!item)
        return;
    m_selected = true;
    m_selectedNumero = numero;
    // The 40-pixel margins keep the node off the view's edge.
    ensureVisible(item->sceneRect(), 40, 40);
    viewport()->update();
    announceSelection();
}

void MapView::announceSelection()
{
    // Announced only while the map has focus, so selecting a node while the author works elsewhere
    // says nothing.
    if (hasFocus() && m_selected)
        MapAccessible::nodeFocused(this, m_selectedNumero);
}

bool MapView::nodeTowards(qreal dx, qreal dy, qint32 *found) const
{
    const MapNodeItem *from = selectedNode();
    if (!from || !m_nodes)
        return false;
    // The nearest node ahead, a step aside counting twice a step ahead, so that the arrows
    // follow rows and columns the way the eye does.
    const QPointF origin = from->pos();
    qreal best = 0;
    bool any = false;
    for (auto it = m_nodes->cbegin(); it != m_nodes->cend(); ++it) {
        if (it.value() == from)
            continue;
        const QPointF d = it.value()->pos() - origin;
        // With (dx, dy) a unit step, ahead is the distance along the direction and aside the
        // distance off it.
        const qreal ahead = d.x() * dx + d.y() * dy;
        // Nodes level with the selection or behind it are never candidates.
        if (ahead <= 0.5)
            continue;
        const qreal aside = qAbs(d.x() * dy - d.y() * dx);
        // Moving right (dx 1, dy 0) from the origin, a node at (100, 30) scores 100 + 60 = 160 and
        // one at (60, 60) scores 60 + 120 = 180, so the first wins.
        const qreal score = ahead + 2 * aside;
        // On equal scores the lower paragraph number wins, so the hash's order decides nothing;
        // *found is read only once a candidate exists.
        if (!any || score < best || (score == best && it.key() < *found)) {
            best = score;
            *found = it.key();
            any = true;
        }
    }
    return any;
}

void MapView::zoomBy(qreal factor)
{
    // Example: at zoom 8, a factor of 1.25 clamps back to 8, and nothing is changed or emitted.
    const qreal target = qBound(kMinZoom, zoom() * factor, kMaxZoom);
    if (qFuzzyCompare(target, zoom()))
        return;
    // scale multiplies the present transform, so the ratio of the target to the current zoom is
    // what is applied.
    const qreal applied = target / zoom();
    scale(applied, applied);
    Q_EMIT zoomChanged(zoom());
}

void MapView::zoomTo100()
{
    // The scene point at the viewport's centre is kept at the centre across the reset.
    const QPointF centre = mapToScene(viewport()->rect().center());
    setTransform(QTransform());
    centerOn(centre);
    Q_EMIT zoomChanged(zoom());
}

void MapView::fit()
{
    // The content rectangle, when set, keeps the panning room around the drawing out of the fit.
    const QRectF content = m_content.isValid() ? m_content : sceneRect();
    if (content.isEmpty())
        return;
    fitInView(content, Qt::KeepAspectRatio);
    if (zoom() > 1.0) // a small book is not blown up
        zoomTo100();
    Q_EMIT zoomChanged(zoom());
}

void MapView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // A notch of 120 zooms by one step: +240 gives 1.25² = 1.5625 and −120 gives 0.8. A zero
    // vertical delta, such as a sideways scroll, goes to the base class to scroll.
    zoomBy(qPow(kStep, delta / 120.0));
    event->accept();
    Q_EMIT userMoved();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    // Every key counts as the author's move, even one that ends up doing nothing.
    Q_EMIT userMoved();
    // Combinations with Ctrl or Alt skip node navigation and go on to zooming or the base class.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && m_nodes && !m_nodes->isEmpty()) {
        qreal dx = 0, dy = 0;
        switch (event->key()) {
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = -1;
            break;
        case Qt::Key_Down:
            dy = 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (selectedNode())
                openNode(m_selectedNumero);
            event->accept();
            return;
        default:
            break;
        }
        if (dx != 0 || dy != 0) {
            qint32 next = 0;
            // With nothing selected, the first arrow only lands on the paragraph being edited, or
            // else on the lowest number, without moving in its direction.
            if (!selectedNode())
                selectNode(m_hasCurrent && nodeItem(m_currentNumero) ? m_currentNumero
                                                                     : nodeNumbers().first());
            else if (nodeTowards(dx, dy, &next))
                selectNode(next);
            event->accept();
            return;
        }
    }
    const auto anchor = transformationAnchor();
    // Zooming from the keyboard centres on the view rather than under the pointer; the previous
    // anchor is put back on every path out.
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(kStep);
        break;
    case Qt::Key_Minus:
        zoomBy(1 / kStep);
        break;
    case Qt::Key_0:
        zoomTo100();
        break;
    default:
        setTransformationAnchor(anchor);
        QGraphicsView::keyPressEvent(event);
        return;
    }
    setTransformationAnchor(anchor);
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressAt = event->position().toPoint();
    QGraphicsView::mousePressEvent(event);
    Q_EMIT userMoved();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // Only a release that ends a left press can be a click; m_pressed is cleared so that one press
    // gives at most one click.
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // Moving the drag distance or more, measured as a Manhattan length, is panning.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() >=
        QApplication::startDragDistance())
        return; // a drag, not a click
    // items lists the topmost item first, so the first one carrying a number in data(0) names the
    // paragraph.
    const auto found = items(event->position().toPoint());
    for (QGraphicsItem *item : found) {
        const QVariant numero = item->data(0);
        if (numero.isValid()) {
            Q_EMIT nodeClicked(numero.toInt());
            return;
        }
    }
}

void MapView::focusInEvent(QFocusEvent *event)
{
    QGraphicsView::focusInEvent(event);
    // Coming to the map from another control starts at the paragraph being edited; coming
    // back from a menu or another window keeps the node the keyboard was on.
    const Qt::FocusReason reason = event->reason();
    // Window activation and closing popups keep the selection; any other reason restarts at the
    // current paragraph when it has a node.
    const bool arriving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    if (arriving && m_hasCurrent && nodeItem(m_currentNumero))
        selectNode(m_currentNumero);
    else if (!selectedNode() && m_nodes && !m_nodes->isEmpty())
        selectNode(nodeNumbers().first());
    else
        announceSelection();
    // Repainted so that drawForeground shows the ring.
    viewport()->update();
}

void MapView::focusOutEvent(QFocusEvent *event)
{
    QGraphicsView::focusOutEvent(event);
    // Repainted so that the ring goes, since drawForeground draws it only while the view has
    // focus.
    viewport()->update();
}

void MapView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    const MapNodeItem *node = hasFocus() ? selectedNode() : nullptr;
    if (!node)
        return;
    // The keyboard's node: a ring in the palette's selection colour, the same width at any zoom.
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The 7-unit margin is in scene units and grows with the zoom, while the cosmetic pen stays 2
    // pixels wide.
    painter->drawRect(node->sceneRect().adjusted(-7, -7, 7, 7));
}
