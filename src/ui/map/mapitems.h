#pragma once

#include "map/mapgraph.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPolygonF>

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
    void setCurrent(bool on);
    void setMatch(bool on);
    bool isCurrentShown() const { return m_current; }
    bool isMatchShown() const { return m_match; }
    /** The fill the node is drawn with now. */
    QColor fillColour() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    /** Draws a node of this look into `rect`: the map's items and its legend share it. */
    static void paintNode(QPainter *painter, const QRectF &rect, const MapStateLook &look,
                          const QColor &fill, const QColor &text, const QColor &outline, bool fixed,
                          bool error, const QString &label);
    static QPainterPath outline(const QString &shape, const QRectF &rect);

private:
    void updateCache();

    MapNode m_node;
    const MapColours *m_colours;
    QSizeF m_size{40, 26};
    bool m_current = false;
    bool m_match = false;
};

/** One arrow: a curve from Graphviz or a straight line, and its head. */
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
    QPointF endPoint() const { return m_tip; }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    MapEdge m_edge;
    const MapColours *m_colours;
    QPainterPath m_line;
    QPolygonF m_head;
    QPointF m_tip;
    QRectF m_bounds;
    Role m_role = Role::Plain;
};
