// The layer that draws every arrow no other item stands out for, in one picture: a large book's
// thousands of links cost one item, not thousands.

#include "ui/map/mapitems.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

constexpr qreal kGroupCell = 400.0;
constexpr int kSettleMs = 150;
constexpr qreal kMaxPicturePixels = 4e6;

} // namespace

MapArrowLayer::MapArrowLayer(const MapColours *colours) : m_colours(colours)
{
    setZValue(0);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption); // for the exposed rectangle
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &MapArrowLayer::redraw);
}

void MapArrowLayer::redraw()
{
    m_pictureValid = false;
    update();
}

void MapArrowLayer::setArrows(const QList<MapEdgeItem *> &arrows)
{
    prepareGeometryChange();
    m_groups.clear();
    m_bounds = QRectF();
    m_count = int(arrows.size());
    QHash<QPair<int, int>, qsizetype> groupAt;
    for (const MapEdgeItem *arrow : arrows) {
        const QRectF bounds = arrow->boundingRect();
        if (bounds.isNull())
            continue;
        const QPointF centre = bounds.center();
        const QPair<int, int> cell(qFloor(centre.x() / kGroupCell),
                                   qFloor(centre.y() / kGroupCell));
        auto found = groupAt.constFind(cell);
        if (found == groupAt.cend()) {
            found = groupAt.insert(cell, m_groups.size());
            m_groups.append(Group());
        }
        Group &group = m_groups[*found];
        group.bounds = group.bounds.isNull() ? bounds : group.bounds.united(bounds);
        group.curves.addPath(arrow->line());
        group.heads.append(arrow->head());
        group.lines.append(QLineF(arrow->startPoint(), arrow->endPoint()));
        m_bounds = m_bounds.isNull() ? bounds : m_bounds.united(bounds);
    }
    m_picture = QPixmap();
    redraw();
}

void MapArrowLayer::drawArrows(QPainter *painter, qreal detail, const QRectF &exposed) const
{
    const QColor colour = m_colours->arrow;
    QPen pen(colour, 1.0);
    pen.setCosmetic(true);
    // The same levels of detail as a single arrow: far out no smoothing, straight lines, no heads.
    const bool smooth = detail >= 0.5;
    const bool straight = detail < 0.3;
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, antialiased && smooth);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    for (const Group &group : m_groups) {
        if (!group.bounds.intersects(exposed))
            continue;
        if (straight)
            painter->drawLines(group.lines);
        else
            painter->drawPath(group.curves);
    }
    if (!straight) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        // One filled path of thousands of heads costs far more than the heads one by one.
        for (const Group &group : m_groups)
            if (group.bounds.intersects(exposed))
                for (const QPolygonF &head : group.heads)
                    painter->drawConvexPolygon(head);
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void MapArrowLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                          QWidget *widget)
{
    const QTransform world = painter->worldTransform();
    const qreal detail = option->levelOfDetailFromTransform(world);
    const QRectF exposed = option->exposedRect.isEmpty() ? m_bounds : option->exposedRect;
    const qreal scale = world.m11();
    const QSizeF device = m_bounds.size() * scale;
    // A picture file, a printer, or so close that the picture would be too large: drawn as is.
    if (!widget || world.type() > QTransform::TxScale || !qFuzzyCompare(scale, world.m22()) ||
        device.width() * device.height() > kMaxPicturePixels) {
        m_picture = QPixmap();
        drawArrows(painter, detail, exposed);
        return;
    }
    if (m_pictureValid && !m_picture.isNull() && !qFuzzyCompare(m_pictureScale, scale)) {
        // Zooming: the last picture stretched, so the map follows the wheel.
        m_settle.start();
        painter->drawPixmap(m_bounds, m_picture, QRectF(QPointF(0, 0), m_picture.size()));
        return;
    }
    if (!m_pictureValid || m_picture.isNull()) {
        const qreal ratio = painter->device()->devicePixelRatioF();
        m_picture = QPixmap((device * ratio).toSize() + QSize(1, 1));
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        picture.setRenderHint(QPainter::Antialiasing,
                              painter->testRenderHint(QPainter::Antialiasing));
        picture.scale(scale, scale);
        picture.translate(-m_bounds.topLeft());
        drawArrows(&picture, detail, m_bounds);
        picture.end();
        m_pictureScale = scale;
        m_pictureValid = true;
    }
    const QPointF at = world.map(m_bounds.topLeft());
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(QPointF(qRound(at.x()), qRound(at.y())), m_picture);
    painter->setWorldTransform(world);
}
