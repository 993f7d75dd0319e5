/*
 * Turns Graphviz's JSON layout into node and arrow places the scene can draw, and makes a quick
 * grid placement when no such layout is to hand. fromJson reads the bounding box first, since its
 * height is needed to flip every point to y growing downwards. It then maps each numbered node to
 * its place and each arrow, found through Graphviz's object index, to its Bézier points and tip.
 * quick numbers links from the start nodes breadth first and lays nodes out in rows by that count.
 */
#include "core/map/maplayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQueue>

namespace {

// Graphviz gives node width and height in inches but positions in points: a width of "0.75"
// becomes 54 points.
constexpr qreal kPointsPerInch = 72.0;

bool readPoint(const QString &text, QPointF &point)
{
    // Splits "x,y" at the first comma, so "27,18" gives (27, 18); the point is set even when one
    // half is not a number, and the result says so.
    const int comma = int(text.indexOf(QLatin1Char(',')));
    if (comma < 0)
        return false;
    bool okX = false, okY = false;
    const qreal x = text.left(comma).toDouble(&okX);
    const qreal y = text.mid(comma + 1).toDouble(&okY);
    point = QPointF(x, y);
    return okX && okY;
}

/** Graphviz's y grows upwards; the scene's downwards. */
QPointF flipped(const QPointF &p, qreal height)
{
    // With a height of 500, a y of 100 becomes 400.
    return QPointF(p.x(), height - p.y());
}

} // namespace

bool MapLayout::fromJson(const QByteArray &json, MapLayout &layout, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject())
        return fail(parseError.errorString());
    const QJsonObject root = doc.object();
    // "bb" holds four numbers, lower-left then upper-right corner; only the upper-right one is
    // used, as width and height of a box at the origin.
    const QStringList bb = root.value(QLatin1String("bb")).toString().split(QLatin1Char(','));
    if (bb.size() != 4)
        return fail(QStringLiteral("no bounding box"));
    const qreal width = bb.at(2).toDouble();
    const qreal height = bb.at(3).toDouble();
    // The caller's layout is cleared only once the box was read, so an earlier failure leaves it
    // as it was; from here on the result is always true.
    layout = MapLayout();
    layout.bounds = QRectF(0, 0, width, height);

    // Edges name their ends by object index; subgraphs (the legend) come first in the list.
    QHash<int, qint32> numberOfObject;
    const QJsonArray objects = root.value(QLatin1String("objects")).toArray();
    for (const QJsonValue &v : objects) {
        const QJsonObject o = v.toObject();
        bool isNumber = false;
        const qint32 numero = o.value(QLatin1String("name")).toString().toInt(&isNumber);
        QPointF centre;
        // Legend samples, with names that are not numbers, and objects without a readable position
        // are left out.
        if (!isNumber || !readPoint(o.value(QLatin1String("pos")).toString(), centre))
            continue;
        MapNodePlace place;
        place.centre = flipped(centre, height);
        place.size =
            QSizeF(o.value(QLatin1String("width")).toString().toDouble() * kPointsPerInch,
                   o.value(QLatin1String("height")).toString().toDouble() * kPointsPerInch);
        layout.nodes.insert(numero, place);
        numberOfObject.insert(o.value(QLatin1String("_gvid")).toInt(), numero);
    }
    const QJsonArray edges = root.value(QLatin1String("edges")).toArray();
    for (const QJsonValue &v : edges) {
        const QJsonObject o = v.toObject();
        const int tail = o.value(QLatin1String("tail")).toInt(-1);
        const int head = o.value(QLatin1String("head")).toInt(-1);
        // An arrow touching a left-out object, such as one inside the legend, is dropped.
        if (!numberOfObject.contains(tail) || !numberOfObject.contains(head))
            continue;
        MapEdgePlace e;
        e.from = numberOfObject.value(tail);
        e.to = numberOfObject.value(head);
        // "e,x,y p1 p2 ...": the arrow head's tip first, then the curve.
        const QStringList parts =
            o.value(QLatin1String("pos")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            QPointF p;
            if (part.startsWith(QLatin1String("e,"))) {
                e.hasTip = readPoint(part.mid(2), p);
                e.tip = flipped(p, height);
            } else if (part.startsWith(QLatin1String("s,"))) {
                continue; // a tail arrow: the map draws none
            } else if (readPoint(part, p)) {
                e.points << flipped(p, height);
            }
        }
        // A Bézier chain needs 1 + 3n points with n at least 1: 7 points pass, since (7 - 1) % 3
        // is 0; 5 points fail.
        if (e.points.size() < 4 || (e.points.size() - 1) % 3 != 0)
            e.points.clear(); // drawn as a straight line between the nodes
        layout.edges << e;
    }
    return true;
}

MapLayout MapLayout::quick(const MapGraph &graph)
{
    constexpr qreal kWidth = 40, kHeight = 26, kStepX = 56, kStepY = 64;
    constexpr int kPerRow = 24;
    const int count = int(graph.nodes.size());
    QList<QList<int>> out(count);
    for (const MapEdge &e : graph.edges)
        out[graph.indexOf(e.from)] << graph.indexOf(e.to);
    QList<int> depth(count, -1);
    QQueue<int> queue;
    // Every start paragraph gets depth 0, so several starts grow their rows together.
    for (int i = 0; i < count; ++i) {
        if (graph.nodes.at(i).state == MapState::Start) {
            depth[i] = 0;
            queue.enqueue(i);
        }
    }
    int deepest = 0;
    while (!queue.isEmpty()) {
        const int i = queue.dequeue();
        for (int t : std::as_const(out[i])) {
            // Breadth first, the first visit is the fewest links: start to 5 to 9 gives 9 depth 2.
            if (depth[t] < 0) {
                depth[t] = depth[i] + 1;
                deepest = qMax(deepest, depth[t]);
                queue.enqueue(t);
            }
        }
    }
    // Rows by depth; a wide row wraps; what the start does not reach comes last.
    QList<QList<int>> rows(deepest + 1);
    QList<int> rest;
    for (int i = 0; i < count; ++i)
        (depth[i] >= 0 ? rows[depth[i]] : rest) << i;
    QList<QList<int>> lines;
    // A row of 50 nodes becomes lines of 24, 24 and 2.
    for (const QList<int> &row : std::as_const(rows))
        for (int at = 0; at < row.size(); at += kPerRow)
            lines << row.mid(at, kPerRow);
    for (int at = 0; at < rest.size(); at += kPerRow)
        lines << rest.mid(at, kPerRow);
    MapLayout layout;
    qreal widest = 0;
    for (int y = 0; y < lines.size(); ++y) {
        const QList<int> &line = lines.at(y);
        widest = qMax(widest, line.size() * kStepX);
        for (int x = 0; x < line.size(); ++x)
            layout.nodes.insert(
                graph.nodes.at(line.at(x)).numero,
                MapNodePlace{QPointF(kStepX / 2 + x * kStepX, kStepY / 2 + y * kStepY),
                             QSizeF(kWidth, kHeight)});
    }
    layout.bounds = QRectF(0, 0, widest, lines.size() * kStepY);
    return layout;
}
