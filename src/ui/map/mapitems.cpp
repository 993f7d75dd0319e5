#include "mapitems.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

namespace {

constexpr qreal kRing = 5.0;
constexpr qreal kHeadLength = 9.0;
constexpr qreal kHeadWidth = 4.0;

QPolygonF regular(const QRectF &rect, int sides, qreal turn)
{
    QPolygonF polygon;
    for (int i = 0; i < sides; ++i) {
        const qreal a = turn + 2 * M_PI * i / sides;
        polygon << QPointF(rect.center().x() + rect.width() / 2 * qCos(a),
                           rect.center().y() + rect.height() / 2 * qSin(a));
    }
    return polygon;
}

/** Where the straight line from `from` towards the centre of `rect` crosses its edge. */
QPointF rim(const QPointF &from, const QRectF &rect)
{
    const QPointF c = rect.center();
    const QPointF d = from - c;
    if (qFuzzyIsNull(d.x()) && qFuzzyIsNull(d.y()))
        return c;
    const qreal rx = rect.width() / 2, ry = rect.height() / 2;
    // The ellipse inscribed in the box: close enough for every shape the map draws.
    const qreal t = 1.0 / qSqrt((d.x() * d.x()) / (rx * rx) + (d.y() * d.y()) / (ry * ry));
    return c + d * t;
}

} // namespace

MapNodeItem::MapNodeItem(const MapNode &node, const MapColours *colours)
    : m_node(node), m_colours(colours)
{
    setZValue(2);
    setData(0, node.numero);
    setNode(node);
    updateCache();
}

void MapNodeItem::setNode(const MapNode &node)
{
    const bool same = node.state == m_node.state && node.fixed == m_node.fixed &&
                      node.error == m_node.error && node.titolo == m_node.titolo;
    m_node = node;
    setToolTip(node.titolo.isEmpty()
                   ? QString::number(node.numero)
                   : QString::number(node.numero) + QStringLiteral(" – ") + node.titolo);
    if (!same)
        update();
}

void MapNodeItem::setSize(const QSizeF &size)
{
    if (size == m_size || size.isEmpty())
        return;
    prepareGeometryChange();
    m_size = size;
    updateCache();
}

void MapNodeItem::updateCache()
{
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

void MapNodeItem::setCurrent(bool on)
{
    if (on == m_current)
        return;
    m_current = on;
    setZValue(on ? 3 : 2);
    update();
}

void MapNodeItem::setMatch(bool on)
{
    if (on == m_match)
        return;
    m_match = on;
    update();
}

QColor MapNodeItem::fillColour() const
{
    const MapStateLook look = MapGraph::look(m_node.state);
    return look.fill.isEmpty() ? m_colours->base : QColor(look.fill);
}

QRectF MapNodeItem::boundingRect() const
{
    const qreal w = m_size.width() / 2 + kRing + 2, h = m_size.height() / 2 + kRing + 2;
    return QRectF(-w, -h, 2 * w, 2 * h);
}

QPainterPath MapNodeItem::shape() const
{
    return outline(
        MapGraph::look(m_node.state).shape,
        QRectF(-m_size.width() / 2, -m_size.height() / 2, m_size.width(), m_size.height()));
}

QPainterPath MapNodeItem::outline(const QString &shape, const QRectF &rect)
{
    QPainterPath path;
    if (shape == QLatin1String("box")) {
        path.addRect(rect);
    } else if (shape == QLatin1String("diamond")) {
        path.addPolygon(regular(rect, 4, -M_PI / 2));
        path.closeSubpath();
    } else if (shape == QLatin1String("hexagon")) {
        path.addPolygon(regular(rect, 6, 0));
        path.closeSubpath();
    } else if (shape == QLatin1String("octagon")) {
        path.addPolygon(regular(rect, 8, M_PI / 8));
        path.closeSubpath();
    } else {
        path.addEllipse(rect);
    }
    return path;
}

void MapNodeItem::paintNode(QPainter *painter, const QRectF &rect, const MapStateLook &look,
                            const QColor &fill, const QColor &text, const QColor &outline,
                            bool fixed, bool error, const QString &label)
{
    const QPainterPath path = MapNodeItem::outline(look.shape, rect);
    QPen pen(error ? QColor(MapGraph::errorColour()) : outline, error ? 3 : 1);
    if (look.line == QLatin1String("dashed"))
        pen.setStyle(Qt::DashLine);
    else if (look.line == QLatin1String("dotted"))
        pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(fill);
    painter->drawPath(path);
    if (fixed) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(outline, 1));
        painter->drawPath(MapNodeItem::outline(look.shape, rect.adjusted(-3, -3, 3, 3)));
    }
    if (!label.isEmpty()) {
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignCenter, label);
    }
}

void MapNodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF rect(-m_size.width() / 2, -m_size.height() / 2, m_size.width(), m_size.height());
    const MapStateLook look = MapGraph::look(m_node.state);
    const QColor fill = fillColour();
    const QColor text = look.text.isEmpty() ? m_colours->text : QColor(look.text);
    const qreal detail = option->levelOfDetailFromTransform(painter->worldTransform());
    if (m_current || m_match) {
        QPen ring(m_current ? m_colours->highlight : m_colours->match, m_current ? 4 : 3);
        if (!m_current)
            ring.setStyle(Qt::DashLine);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline(look.shape, rect.adjusted(-kRing, -kRing, kRing, kRing)));
    }
    // Far out the numbers cannot be read: shapes only, which keeps a whole book quick to draw.
    const bool far = detail < 0.35;
    if (far)
        painter->setRenderHint(QPainter::Antialiasing, false);
    paintNode(painter, rect, look, fill, text, m_colours->text, m_node.fixed, m_node.error,
              far ? QString() : QString::number(m_node.numero));
    if (far)
        painter->setRenderHint(QPainter::Antialiasing, true);
}

MapEdgeItem::MapEdgeItem(const MapEdge &edge, const MapColours *colours)
    : m_edge(edge), m_colours(colours)
{
    setZValue(0);
}

void MapEdgeItem::setGeometry(const QList<QPointF> &points, const QPointF &tip, bool hasTip,
                              const QRectF &fromRect, const QRectF &toRect)
{
    prepareGeometryChange();
    m_line = QPainterPath();
    QPointF end;
    QPointF before;
    if (points.size() >= 4) {
        m_line.moveTo(points.first());
        for (qsizetype i = 1; i + 2 < points.size(); i += 3)
            m_line.cubicTo(points.at(i), points.at(i + 1), points.at(i + 2));
        before = points.last();
        end = hasTip ? tip : points.last();
        if (hasTip)
            m_line.lineTo(end);
        else
            before = points.at(points.size() - 2);
    } else if (m_edge.from == m_edge.to) {
        // A link to itself: a small loop on the right.
        const QPointF start(fromRect.right(), fromRect.center().y() - fromRect.height() / 4);
        end = QPointF(fromRect.right(), fromRect.center().y() + fromRect.height() / 4);
        m_line.moveTo(start);
        m_line.cubicTo(start + QPointF(24, -12), end + QPointF(24, 12), end);
        before = end + QPointF(10, 4);
    } else {
        const QPointF a = rim(toRect.center(), fromRect);
        end = rim(fromRect.center(), toRect);
        m_line.moveTo(a);
        m_line.lineTo(end);
        before = a;
    }
    m_tip = end;
    QLineF axis(end, before);
    if (axis.length() < 0.01)
        axis = QLineF(end, end + QPointF(0, -1));
    axis.setLength(kHeadLength);
    const QPointF back = axis.p2();
    const QLineF normal = axis.normalVector();
    const QPointF side(normal.dx() * kHeadWidth / kHeadLength,
                       normal.dy() * kHeadWidth / kHeadLength);
    m_head = QPolygonF{end, back + side, back - side};
    m_bounds = m_line.boundingRect().united(m_head.boundingRect()).adjusted(-3, -3, 3, 3);
}

void MapEdgeItem::setRole(Role role)
{
    if (role == m_role)
        return;
    m_role = role;
    setZValue(role == Role::Plain ? 0 : 1);
    update();
}

void MapEdgeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const qreal detail = option->levelOfDetailFromTransform(painter->worldTransform());
    QColor colour = m_colours->arrow;
    qreal width = 1.0;
    if (m_role == Role::Outgoing) {
        colour = m_colours->outgoing;
        width = 2.5;
    } else if (m_role == Role::Incoming) {
        colour = m_colours->incoming;
        width = 2.5;
    }
    QPen pen(colour, width);
    pen.setCosmetic(true);
    // A whole large book on screen: thousands of curves, drawn without smoothing, heads left out
    // when too small to see, so panning and zooming stay fluid.
    const bool far = detail < 0.5 && m_role == Role::Plain;
    if (far)
        painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (detail < 0.3 && m_role == Role::Plain)
        painter->drawLine(QPointF(m_line.elementAt(0)), m_tip); // too small for the curve to show
    else
        painter->drawPath(m_line);
    if (far) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (detail < 0.3)
            return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(m_head);
}
