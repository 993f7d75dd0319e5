/*
 * Draws the map's paragraphs and arrows as scene items. A node item keeps its paragraph's data and
 * rebuilds its look, outline paths, badge and tooltip only when the data or size really changes.
 * On screen it paints a small picture cached in the shared `MapColours` and adds its number on
 * top; for export, printing or a rotated view it draws real shapes. An arrow item builds its curve
 * and head once in `setGeometry`, stays hidden while plain, and works out its hit shape only when
 * first asked. Both kinds read their colours at paint time through a `MapColours` pointer that
 * `fromPalette` fills from the window's palette.
 */
#include "ui/map/mapitems.h"

#include "core/i18n/trmsg.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

namespace {

// Gap between a node's outline and its current or match ring; it is also part of the bounding
// margin.
constexpr qreal kRing = 5.0;
/** The lit ring stands outside the others, which stay visible inside it. */
constexpr qreal kLitGap = 10.0;
constexpr qreal kLitWidth = 3.0;
// How far the lit ring reaches past the ordinary ring: 10 - 5 + 3/2 = 6.5. The half pen width is
// included so the outer edge of the 3-wide stroke falls inside `boundingRect`.
constexpr qreal kLitExtra = kLitGap - kRing + kLitWidth / 2;
/** How much shows of a paragraph left out while a name's paragraphs are lit. */
constexpr qreal kDimmed = 0.3;
constexpr qreal kBadgeHeight = 11.0;
constexpr qreal kHeadLength = 9.0;
constexpr qreal kHeadWidth = 4.0;

// Places `sides` points on the ellipse inscribed in `rect`, starting at angle `turn`. With y
// pointing down, angles grow clockwise on screen, so -π/2 puts the diamond's first corner at the
// top.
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
    // Coinciding centres would divide by zero below, so the centre itself is returned.
    if (qFuzzyIsNull(d.x()) && qFuzzyIsNull(d.y()))
        return c;
    const qreal rx = rect.width() / 2, ry = rect.height() / 2;
    // The ellipse inscribed in the box: close enough for every shape the map draws.
    const qreal t = 1.0 / qSqrt((d.x() * d.x()) / (rx * rx) + (d.y() * d.y()) / (ry * ry));
    return c + d * t;
}

} // namespace

// Z 2 keeps nodes above arrows (1) and the trace path (1.5). The number stored as data 0 lets a
// bare scene item be mapped back to its paragraph. `takeNode` builds the paths at the default
// 40×26 size.
MapNodeItem::MapNodeItem(const MapNode &node, const MapColours *colours)
    : m_node(node), m_colours(colours)
{
    setZValue(2);
    setData(0, node.numero);
    takeNode();
}

void MapNodeItem::setNode(const MapNode &node)
{
    // Compares only the fields that change the drawing or the tooltip. `m_node` is replaced
    // anyway, so `node()` returns the new values even when nothing repaints.
    const bool same = node.state == m_node.state && node.fixed == m_node.fixed &&
                      node.error == m_node.error && node.titolo == m_node.titolo &&
                      node.gives == m_node.gives && node.takes == m_node.takes &&
                      node.tests == m_node.tests;
    m_node = node;
    if (same)
        return;
    takeNode();
    update();
}

void MapNodeItem::takeNode()
{
    QString badge;
    // The signs always appear in the order +, −, ?, so a paragraph that gives and tests shows
    // "+?".
    if (!m_node.gives.isEmpty())
        badge += QLatin1Char('+');
    if (!m_node.takes.isEmpty())
        badge += QChar(0x2212); // minus: a hyphen is too short to read at this size
    if (!m_node.tests.isEmpty())
        badge += QLatin1Char('?');
    // A badge adds 2 to `boundingRect` only when it appears or disappears. The scene must be told
    // before `m_badge` changes, not after.
    if (badge.isEmpty() != m_badge.isEmpty())
        prepareGeometryChange();
    m_badge = badge;
    updatePaths();
    updateToolTip();
}

void MapNodeItem::updateToolTip()
{
    QString tip = m_node.titolo.isEmpty()
                      ? QString::number(m_node.numero)
                      : QString::number(m_node.numero) + QStringLiteral(" – ") + m_node.titolo;
    // The labels go through `TrMsg` each time this runs, so calling it again after a language
    // change retranslates the tooltip. A tooltip looks like "12 – title" followed by one line per
    // non-empty list, its marks joined by ", ".
    const struct
    {
        const QStringList &marks;
        const char *label;
    } lines[] = {{m_node.gives, "Dà:"}, {m_node.takes, "Toglie:"}, {m_node.tests, "Controlla:"}};
    for (const auto &line : lines)
        if (!line.marks.isEmpty())
            tip += QLatin1Char('\n') + TrMsg(QString::fromUtf8(line.label)) + QLatin1Char(' ') +
                   line.marks.join(QStringLiteral(", "));
    setToolTip(tip);
}

void MapNodeItem::setSize(const QSizeF &size)
{
    // Empty sizes are ignored, so `m_size` never becomes empty. The geometry notice must come
    // before the change because every path and the bounds derive from `m_size`.
    if (size == m_size || size.isEmpty())
        return;
    prepareGeometryChange();
    m_size = size;
    updatePaths();
}

void MapNodeItem::setCurrent(bool on)
{
    if (on == m_current)
        return;
    m_current = on;
    // Raising the current node to z 3 keeps its ring on top of neighbours that overlap it.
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

void MapNodeItem::setLit(bool on)
{
    if (on == m_lit)
        return;
    // Lighting changes the bounds by `kLitExtra`, so the notice has to come before `m_lit` flips.
    prepareGeometryChange();
    m_lit = on;
    update();
}

void MapNodeItem::setDimmed(bool on)
{
    // `isDimmed` reads the opacity itself: any opacity below 1 counts as dimmed.
    if (on != isDimmed()) // asked of every node at every move: no item change for nothing
        setOpacity(on ? kDimmed : 1.0);
}

QColor MapNodeItem::fillColour() const
{
    // A look without its own fill takes the palette's base colour.
    return m_look.fill.isEmpty() ? m_colours->base : QColor(m_look.fill);
}

QRectF MapNodeItem::boundingRect() const
{
    // The lit ring, and the badge at the corner, reach further out.
    const qreal extra = m_lit ? kLitExtra : !m_badge.isEmpty() ? 2 : 0;
    const qreal w = m_size.width() / 2 + kRing + 2 + extra,
                h = m_size.height() / 2 + kRing + 2 + extra;
    return QRectF(-w, -h, 2 * w, 2 * h);
}

QPainterPath MapNodeItem::shape() const
{
    // Hit testing uses the outline alone, so the rings and the badge do not catch the pointer.
    return m_path;
}

// Any shape name other than the four handled here is drawn as an ellipse.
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
    // A fixed paragraph gets a second outline 3 units outside the first.
    paintShape(painter, MapNodeItem::outline(look.shape, rect),
               fixed ? MapNodeItem::outline(look.shape, rect.adjusted(-3, -3, 3, 3))
                     : QPainterPath(),
               rect, look, fill, text, outline, error, label);
}

void MapNodeItem::paintShape(QPainter *painter, const QPainterPath &path,
                             const QPainterPath &fixedPath, const QRectF &rect,
                             const MapStateLook &look, const QColor &fill, const QColor &text,
                             const QColor &outline, bool error, const QString &label)
{
    // Cosmetic lines: the same at 100 %, and far out a line of thin dashes is not stroked
    // piece by piece.
    QPen pen(error ? QColor(MapGraph::errorColour()) : outline, error ? 3 : 1);
    pen.setCosmetic(true);
    if (look.line == QLatin1String("dashed"))
        pen.setStyle(Qt::DashLine);
    else if (look.line == QLatin1String("dotted"))
        pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(fill);
    painter->drawPath(path);
    // The double border of a fixed node is unfilled and 1 wide in the outline colour, even when
    // the node is in error.
    if (!fixedPath.isEmpty()) {
        painter->setBrush(Qt::NoBrush);
        QPen double_(outline, 1);
        double_.setCosmetic(true);
        painter->setPen(double_);
        painter->drawPath(fixedPath);
    }
    if (!label.isEmpty()) {
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignCenter, label);
    }
}

void MapNodeItem::updatePaths()
{
    // The look is fetched again from the state, so a new state can change the shape as well as the
    // colours.
    m_look = MapGraph::look(m_node.state);
    const QRectF rect(-m_size.width() / 2, -m_size.height() / 2, m_size.width(), m_size.height());
    m_path = outline(m_look.shape, rect);
    m_fixedPath =
        m_node.fixed ? outline(m_look.shape, rect.adjusted(-3, -3, 3, 3)) : QPainterPath();
    // The current and match rings follow the node's shape at `kRing` outside it.
    m_ringPath = outline(m_look.shape, rect.adjusted(-kRing, -kRing, kRing, kRing));
}

QPixmap MapNodeItem::stamp(qreal scale, qreal ratio, bool antialiased) const
{
    // Pictures made at another zoom are dropped, so the cache only holds pictures at the latest
    // scale.
    if (m_colours->stampScale != scale) {
        m_colours->stamps.clear();
        m_colours->stampScale = scale;
    }
    // State takes bits 0–3, fixed bit 4, error bit 5, antialiasing bit 6, ratio×4 from bit 8,
    // width×4 from bit 16 and height×4 from bit 40. Example: ratio 1.5 gives 6 at bit 8 and width
    // 40 gives 160 at bit 16. The key stays distinct while the state fits in four bits and ratio×4
    // in eight.
    const quint64 key =
        quint64(m_node.state) | quint64(m_node.fixed) << 4 | quint64(m_node.error) << 5 |
        quint64(antialiased) << 6 | quint64(qRound(ratio * 4)) << 8 |
        quint64(qRound(m_size.width() * 4)) << 16 | quint64(qRound(m_size.height() * 4)) << 40;
    const auto found = m_colours->stamps.constFind(key);
    if (found != m_colours->stamps.cend())
        return *found;
    // Example: at scale 1 the pad is 7 pixels on each side. That covers the fixed border, 3 units
    // out, and the 3-wide error pen.
    const qreal pad = 4 * scale + 3; // the double border and the thick error line
    const QSizeF logical(m_size.width() * scale + 2 * pad, m_size.height() * scale + 2 * pad);
    // The extra pixel keeps `toSize` rounding from cutting off the last row or column.
    QPixmap picture((logical * ratio).toSize() + QSize(1, 1));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    // Moving the origin to the centre and then scaling lets the item-space `rect` and paths be
    // drawn unchanged.
    painter.translate(logical.width() / 2, logical.height() / 2);
    painter.scale(scale, scale);
    const QRectF rect(-m_size.width() / 2, -m_size.height() / 2, m_size.width(), m_size.height());
    // No label is passed, so one picture serves every number and the number is drawn over it
    // later. The outline is given the text colour.
    paintShape(&painter, m_path, m_fixedPath, rect, m_look, fillColour(), m_colours->text,
               m_colours->text, m_node.error, QString());
    painter.end();
    m_colours->stamps.insert(key, picture);
    return picture;
}

void MapNodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    const QRectF rect(-m_size.width() / 2, -m_size.height() / 2, m_size.width(), m_size.height());
    const QColor fill = fillColour();
    const QColor text = m_look.text.isEmpty() ? m_colours->text : QColor(m_look.text);
    const qreal detail = option->levelOfDetailFromTransform(painter->worldTransform());
    // The lit ring is drawn first, so the other ring and the node itself cover its inner side.
    if (m_lit) {
        painter->setPen(QPen(m_colours->lit, kLitWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(
            outline(m_look.shape, rect.adjusted(-kLitGap, -kLitGap, kLitGap, kLitGap)));
    }
    if (m_current || m_match) {
        // When a node is both current and matched, the current ring wins: solid, 4 wide, in the
        // highlight colour. A match alone gets a dashed ring 3 wide.
        QPen ring(m_current ? m_colours->highlight : m_colours->match, m_current ? 4 : 3);
        if (!m_current)
            ring.setStyle(Qt::DashLine);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(m_ringPath);
    }
    // Far out the numbers cannot be read: shapes only, which keeps a whole book quick to draw.
    const bool far = detail < 0.35;
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    // The previous antialiasing setting is kept in `antialiased` and restored further down, before
    // the badge is drawn.
    if (far)
        painter->setRenderHint(QPainter::Antialiasing, false);
    const QTransform world = painter->worldTransform();
    // The picture is used only when painting to a widget with a plain translate and a uniform
    // scale. Rotation, shear, an unequal x and y scale, or having no widget falls through to
    // vector shapes.
    if (widget && world.type() <= QTransform::TxScale && qFuzzyCompare(world.m11(), world.m22())) {
        // On screen: a picture shared by every node of this look, instead of drawing each shape.
        const QPixmap picture = stamp(world.m11(), painter->device()->devicePixelRatioF(),
                                      painter->testRenderHint(QPainter::Antialiasing));
        const QPointF centre = world.map(QPointF(0, 0));
        const QSizeF size = picture.deviceIndependentSize();
        // Resetting the transform draws the picture 1:1 in device pixels; its corner is rounded to
        // whole pixels so it is not resampled. The saved transform is put back for the number.
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(
            QPointF(qRound(centre.x() - size.width() / 2), qRound(centre.y() - size.height() / 2)),
            picture);
        painter->setWorldTransform(world);
        if (!far) {
            painter->setPen(text);
            painter->drawText(rect, Qt::AlignCenter, QString::number(m_node.numero));
        }
    } else {
        // A picture file or a printer: real shapes.
        paintShape(painter, m_path, m_fixedPath, rect, m_look, fill, text, m_colours->text,
                   m_node.error, far ? QString() : QString::number(m_node.numero));
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
    // The badge's top-right corner sits a third of its height outside the node's corner. Example:
    // for 40×26 that is (23.67, -16.67).
    if (!m_badge.isEmpty() && !far)
        paintBadge(painter, rect.topRight() + QPointF(kBadgeHeight / 3, -kBadgeHeight / 3), m_badge,
                   *m_colours);
}

void MapNodeItem::paintBadge(QPainter *painter, const QPointF &corner, const QString &sign,
                             const MapColours &colours)
{
    const QFont was = painter->font();
    QFont font = was;
    font.setPixelSize(9);
    font.setBold(true);
    // A badge is never narrower than it is high, so one sign gives a circle; longer text adds half
    // a height to its advance, making a pill.
    const qreal width =
        qMax(kBadgeHeight, QFontMetricsF(font).horizontalAdvance(sign) + kBadgeHeight / 2);
    const QRectF pill(corner.x() - width, corner.y(), width, kBadgeHeight);
    // Ringed in the page's colour: it stands out on any fill, a black one as well.
    QPen ring(colours.badgeText, 1);
    ring.setCosmetic(true);
    painter->setPen(ring);
    painter->setBrush(colours.badge);
    painter->drawRoundedRect(pill, kBadgeHeight / 2, kBadgeHeight / 2);
    painter->setFont(font);
    painter->setPen(colours.badgeText);
    painter->drawText(pill, Qt::AlignCenter, sign);
    // The caller's font is restored, so whatever is painted next is not bold and 9 pixels high.
    painter->setFont(was);
}

MapEdgeItem::MapEdgeItem(const MapEdge &edge, const MapColours *colours)
    : m_edge(edge), m_colours(colours)
{
    setZValue(1);
    // It stays hidden until `updateShown` finds a highlight role or conditions.
    setVisible(false); // plain: the arrow layer draws it
}

void MapEdgeItem::setGeometry(const QList<QPointF> &points, const QPointF &tip, bool hasTip,
                              const QRectF &fromRect, const QRectF &toRect)
{
    prepareGeometryChange();
    m_line = QPainterPath();
    QPointF end;
    QPointF before;
    // Graphviz points come as 1 + 3n: a start point, then three per cubic. Example: with 7 points
    // the loop uses (1,2,3) and (4,5,6) and stops at i = 7.
    if (points.size() >= 4) {
        m_line.moveTo(points.first());
        for (qsizetype i = 1; i + 2 < points.size(); i += 3)
            m_line.cubicTo(points.at(i), points.at(i + 1), points.at(i + 2));
        // With a tip, the head points along the last point-to-tip segment. Without one, the last
        // control point gives the direction into the end.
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
        // The head is aimed from a point to the right of and below the end, matching the loop's
        // lower arc as it comes back in.
        before = end + QPointF(10, 4);
    } else {
        // Both ends are cut at the nodes' inscribed ellipses, so the line touches the shapes
        // instead of their centres.
        const QPointF a = rim(toRect.center(), fromRect);
        end = rim(fromRect.center(), toRect);
        m_line.moveTo(a);
        m_line.lineTo(end);
        before = a;
    }
    m_tip = end;
    QLineF axis(end, before);
    // A zero-length axis cannot be given a direction. Pointing it upward makes the head face down
    // onto the tip.
    if (axis.length() < 0.01)
        axis = QLineF(end, end + QPointF(0, -1));
    // The head is 9 units long. The normal is 9 long too, so scaling it by 4/9 gives a half-width
    // of 4: the triangle is 9 deep and 8 wide.
    axis.setLength(kHeadLength);
    const QPointF back = axis.p2();
    const QLineF normal = axis.normalVector();
    const QPointF side(normal.dx() * kHeadWidth / kHeadLength,
                       normal.dy() * kHeadWidth / kHeadLength);
    m_head = QPolygonF{end, back + side, back - side};
    // The 3-unit margin covers half of the 6-wide hit stroke and the pen.
    m_bounds = m_line.boundingRect().united(m_head.boundingRect()).adjusted(-3, -3, 3, 3);
    // Clearing the hit shape makes `shape()` rebuild it from the new line and head the next time
    // it is asked.
    m_shape = QPainterPath();
}

void MapEdgeItem::setRole(Role role)
{
    if (role == m_role)
        return;
    m_role = role;
    updateShown();
    update();
}

void MapEdgeItem::setConditions(const QStringList &conditions)
{
    if (conditions == m_conditions)
        return;
    m_conditions = conditions;
    // The tooltip shows one condition per line, in the order given.
    setToolTip(conditions.join(QLatin1Char('\n')));
    updateShown();
    update();
}

void MapEdgeItem::updateShown()
{
    // A guarded arrow is drawn by its own item, dashed, and can show its tooltip.
    setVisible(m_role != Role::Plain || isGuarded());
}

QPainterPath MapEdgeItem::shape() const
{
    // The stroke is built on first use and cached in a mutable member; `setGeometry` empties it
    // again.
    if (m_shape.isEmpty()) {
        QPainterPathStroker stroker;
        stroker.setWidth(6);
        m_shape = stroker.createStroke(m_line);
        m_shape.addPolygon(m_head);
    }
    return m_shape;
}

QPen MapEdgeItem::linePen(const QColor &colour, qreal width, bool guarded)
{
    QPen pen(colour, width);
    pen.setCosmetic(true);
    // The dash pattern counts in pen widths: 5 drawn, then 3 skipped.
    if (guarded)
        pen.setDashPattern({5, 3});
    return pen;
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
    const QPen pen = linePen(colour, width, isGuarded());
    // A whole large book on screen: thousands of curves, drawn without smoothing, heads left out
    // when too small to see, so panning and zooming stay fluid.
    const bool far = detail < 0.5 && m_role == Role::Plain;
    if (far)
        painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Below 0.3 a plain arrow becomes a straight line from its first point to the tip, and the
    // heads are skipped after it.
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

MapColours MapColours::fromPalette(const QPalette &p)
{
    MapColours c;
    c.base = p.color(QPalette::Base);
    c.text = p.color(QPalette::Text);
    c.arrow = c.text;
    c.arrow.setAlpha(150);
    c.highlight = p.color(QPalette::Highlight);
    // A base colour with lightness under 128 on the 0–255 scale counts as a dark theme.
    const bool dark = c.base.lightness() < 128;
    c.outgoing = QColor(dark ? "#56B4E9" : "#0072B2");
    // The same hue, darker on a light page: 4.5:1 or more against the page either way.
    c.incoming = QColor(dark ? "#CC79A7" : "#A8447F");
    c.match = p.color(QPalette::Link);
    // The trace uses the highlight colour at alpha 110, so the nodes and arrows under it still
    // show.
    c.trace = c.highlight;
    c.trace.setAlpha(110);
    // Every colour already tells something apart: the lit ring is the text's, and what is not
    // lit fades.
    c.lit = c.text;
    c.badge = c.text;
    c.badgeText = c.base;
    return c;
}
