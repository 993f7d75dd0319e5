#pragma once

#include "core/map/mapgraph.h"

#include <QColor>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QHash>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QTimer>

/** The colours the map takes from the window's palette, so it reads in light and dark themes. */
struct MapColours
{
    QColor base;
    QColor text;
    QColor arrow;
    QColor highlight;
    QColor outgoing;
    QColor incoming;
    QColor match;
    QColor trace;
    /** The outer ring of the paragraphs of a name chosen in the check window. */
    QColor lit;
    /** A paragraph's game badge and its sign: the palette's text on its page, so read in both. */
    QColor badge;
    QColor badgeText;

    /** Nodes that look alike share one picture at the view's zoom; cleared with the colours. */
    mutable QHash<quint64, QPixmap> stamps;
    mutable qreal stampScale = 0;

    /** The colours for this palette; the arrows in and out stay apart for colour-blind eyes. */
    static MapColours fromPalette(const QPalette &palette);
};

/** One paragraph: its state's shape and colour, its number, and the rings that mark it. */
class MapNodeItem : public QGraphicsItem
{
public:
    MapNodeItem(const MapNode &node, const MapColours *colours);

    qint32 numero() const { return m_node.numero; }
    const MapNode &node() const { return m_node; }
    /** Takes the paragraph's new state; repaints only when it changed. */
    void setNode(const MapNode &node);
    void setSize(const QSizeF &size);
    QSizeF size() const { return m_size; }
    /** The node's shape in the scene: its size around its position. */
    QRectF sceneRect() const
    {
        return QRectF(pos() - QPointF(m_size.width() / 2, m_size.height() / 2), m_size);
    }
    void setCurrent(bool on);
    void setMatch(bool on);
    /** One of the paragraphs of the name chosen in the check window: a ring outside the others. */
    void setLit(bool on);
    /** Faded: a name's paragraphs are lit, and this is not one of them. */
    void setDimmed(bool on);
    bool isDimmed() const { return opacity() < 1.0; }
    bool isCurrentShown() const { return m_current; }
    bool isMatchShown() const { return m_match; }
    bool isLitShown() const { return m_lit; }
    /**
     * The sign of the corner badge of a paragraph with game marks: "+" gives, "-" takes, "?"
     * tests, together as they apply ("+?"); empty for none.
     */
    QString badgeText() const { return m_badge; }
    /** The tooltip again, in the window's language (it names what the paragraph's marks do). */
    void updateToolTip();
    /** The fill the node is drawn with now. */
    QColor fillColour() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    /** Draws the game badge with `sign`, its right top corner near `corner`; the legend's too. */
    static void paintBadge(QPainter *painter, const QPointF &corner, const QString &sign,
                           const MapColours &colours);
    /** Draws a node of this look into `rect`: the map's items and its legend share it. */
    static void paintNode(QPainter *painter, const QRectF &rect, const MapStateLook &look,
                          const QColor &fill, const QColor &text, const QColor &outline, bool fixed,
                          bool error, const QString &label);
    static QPainterPath outline(const QString &shape, const QRectF &rect);

private:
    static void paintShape(QPainter *painter, const QPainterPath &path,
                           const QPainterPath &fixedPath, const QRectF &rect,
                           const MapStateLook &look, const QColor &fill, const QColor &text,
                           const QColor &outline, bool error, const QString &label);
    void updatePaths();
    QPixmap stamp(qreal scale, qreal ratio, bool antialiased) const;
    void takeNode();

    MapNode m_node;
    MapStateLook m_look;
    QPainterPath m_path;
    QPainterPath m_fixedPath;
    QPainterPath m_ringPath;
    const MapColours *m_colours;
    QSizeF m_size{40, 26};
    QString m_badge;
    bool m_current = false;
    bool m_match = false;
    bool m_lit = false;
};

/**
 * One arrow: a curve from Graphviz or a straight line, and its head. A plain arrow is drawn by
 * the map's `MapArrowLayer` with all the others and stays hidden itself; a highlighted one is
 * drawn on top by its own item.
 */
class MapEdgeItem : public QGraphicsItem
{
public:
    enum class Role { Plain, Outgoing, Incoming };

    MapEdgeItem(const MapEdge &edge, const MapColours *colours);

    const MapEdge &edge() const { return m_edge; }
    /** The curve (1 + 3n points) with its head's tip; straight when `points` is empty. */
    void setGeometry(const QList<QPointF> &points, const QPointF &tip, bool hasTip,
                     const QRectF &fromRect, const QRectF &toRect);
    void setRole(Role role);
    Role role() const { return m_role; }
    /**
     * The conditions that guard every link the arrow stands for, one per link; empty for an open
     * arrow. A guarded arrow is drawn dashed by its own item, with the conditions as its tooltip.
     */
    void setConditions(const QStringList &conditions);
    bool isGuarded() const { return !m_conditions.isEmpty(); }
    QPointF endPoint() const { return m_tip; }
    QPointF startPoint() const
    {
        return m_line.elementCount() ? QPointF(m_line.elementAt(0)) : m_tip;
    }
    const QPainterPath &line() const { return m_line; }
    const QPolygonF &head() const { return m_head; }

    QRectF boundingRect() const override { return m_bounds; }
    /** The line widened a little and the head: what the pointer meets for the tooltip. */
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    /** Draws an arrow's line in the map's way for its role; the legend's sample too. */
    static QPen linePen(const QColor &colour, qreal width, bool guarded);

private:
    void updateShown();

    MapEdge m_edge;
    const MapColours *m_colours;
    QPainterPath m_line;
    QPolygonF m_head;
    QPointF m_tip;
    QRectF m_bounds;
    QStringList m_conditions;
    mutable QPainterPath m_shape;
    Role m_role = Role::Plain;
};

/**
 * Every arrow of the map in one item: thousands of arrows as separate items cost more in the
 * scene's bookkeeping than in drawing. Arrows are grouped by place so that a frame draws only
 * the groups it shows; far out, straight lines without heads. On screen the arrows are kept as
 * one picture at the view's zoom: panning copies it, and while the zoom changes it is stretched
 * until the wheel rests, then drawn anew.
 */
class MapArrowLayer : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit MapArrowLayer(const MapColours *colours);

    /** Takes the arrows' lines and heads as they are now. */
    void setArrows(const QList<MapEdgeItem *> &arrows);
    int arrowCount() const { return m_count; }
    /** Draws the arrows anew, in the colours as they are now. */
    void redraw();

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    struct Group
    {
        QRectF bounds;
        QPainterPath curves;
        QList<QPolygonF> heads;
        QList<QLineF> lines;
    };

    void drawArrows(QPainter *painter, qreal detail, const QRectF &exposed) const;

    const MapColours *m_colours;
    QList<Group> m_groups;
    QRectF m_bounds;
    int m_count = 0;
    QPixmap m_picture;
    qreal m_pictureScale = 0;
    bool m_pictureValid = false;
    QTimer m_settle;
};
