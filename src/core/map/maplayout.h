#pragma once

#include "core/map/mapgraph.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

/** Where Graphviz put a node: its centre and size, in points, y growing downwards. */
struct MapNodePlace
{
    QPointF centre;
    QSizeF size;
};

/** An arrow's line: a cubic Bézier chain (1 + 3n points) and the tip of its head, if any. */
struct MapEdgePlace
{
    qint32 from = 0;
    qint32 to = 0;
    QList<QPointF> points;
    QPointF tip;
    bool hasTip = false;
};

/** A layout read back from Graphviz's `-Tjson0` output. */
struct MapLayout
{
    QRectF bounds;
    QHash<qint32, MapNodePlace> nodes;
    QList<MapEdgePlace> edges;
    /** The engine that made it (dot, sfdp; empty for the map's own quick placement). */
    QString engine;

    /**
     * Reads Graphviz's JSON; false with `error` set when it is not a layout. Nodes whose name is
     * not a paragraph number (the legend) are left out.
     */
    /**
     * A quick placement in rows by the number of links from the start, for the first moment and
     * when Graphviz cannot be run: arrows are straight.
     */
    static MapLayout quick(const MapGraph &graph);

    static bool fromJson(const QByteArray &json, MapLayout &layout, QString *error = nullptr);
};
