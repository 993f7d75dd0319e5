// What the map marks on its drawing: the paragraph being edited (kept in view), the
// paragraphs a search found and its arrows, the paragraphs of a game's name chosen in the check
// window, and the path of the reading trace.

#include "ui/map/mapdock.h"

#include "core/model/listaparagrafi.h"
#include "ui/map/mapview.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QStringListModel>

void MapDock::setCurrentParagraph(qint32 numero)
{
    m_current = numero;
    m_hasCurrent = true;
    m_view->setCurrentNode(numero);
    updateHighlights();
    keepCurrentInView();
}

bool MapDock::inView(const MapNodeItem *item) const
{
    const QRect shown = m_view->mapFromScene(item->sceneRect()).boundingRect();
    return m_view->viewport()->rect().contains(shown);
}

void MapDock::keepCurrentInView()
{
    const MapNodeItem *item = m_hasCurrent ? m_nodes.value(m_current) : nullptr;
    if (item && !inView(item))
        m_view->centerOn(item);
}

void MapDock::setSearchMatches(const QList<qint32> &numbers)
{
    m_matches = QSet<qint32>(numbers.cbegin(), numbers.cend());
    updateHighlights();
}

void MapDock::lightName(const QString &name)
{
    if (name == m_litName)
        return;
    m_litName = name;
    updateHighlights();
}

void MapDock::followTrace(QStringListModel *trace)
{
    // A visit is a row inserted, then its key set: the key's arrival redraws.
    const auto redraw = [this, trace] { setTrace(trace->stringList()); };
    connect(trace, &QAbstractItemModel::rowsRemoved, this, redraw);
    connect(trace, &QAbstractItemModel::modelReset, this, redraw);
    connect(trace, &QAbstractItemModel::dataChanged, this, redraw);
    redraw();
}

void MapDock::setTrace(const QStringList &entries)
{
    m_trace.clear();
    for (const QString &entry : entries) {
        bool ok = false;
        const qint32 n = ListaParagrafi::normalizeKey(entry).toInt(&ok);
        if (ok)
            m_trace << n;
    }
    updateTracePath();
}

void MapDock::updateHighlights()
{
    QSet<qint32> lit;
    if (!m_litName.isEmpty()) {
        const QList<qint32> numbers = m_graph.paragraphsOf(m_litName);
        lit = QSet<qint32>(numbers.cbegin(), numbers.cend());
    }
    for (MapNodeItem *n : std::as_const(m_nodes)) {
        n->setCurrent(m_hasCurrent && n->numero() == m_current);
        n->setMatch(m_matches.contains(n->numero()));
        n->setLit(lit.contains(n->numero()));
        // The current paragraph stays whole, to be found among the lit ones.
        n->setDimmed(!lit.isEmpty() && !n->isLitShown() && !n->isCurrentShown());
    }
    for (MapEdgeItem *e : std::as_const(m_edges)) {
        MapEdgeItem::Role role = MapEdgeItem::Role::Plain;
        if (m_hasCurrent && e->edge().from == m_current)
            role = MapEdgeItem::Role::Outgoing;
        else if (m_hasCurrent && e->edge().to == m_current)
            role = MapEdgeItem::Role::Incoming;
        e->setRole(role);
    }
}

void MapDock::updateTracePath()
{
    QPainterPath path;
    bool started = false;
    for (qint32 n : std::as_const(m_trace)) {
        const MapNodeItem *item = m_nodes.value(n);
        if (!item)
            continue;
        if (!started)
            path.moveTo(item->pos());
        else
            path.lineTo(item->pos());
        started = true;
    }
    if (path.elementCount() < 2) {
        delete m_tracePath;
        m_tracePath = nullptr;
        return;
    }
    if (!m_tracePath) {
        m_tracePath = m_scene->addPath(QPainterPath());
        m_tracePath->setZValue(1.5);
    }
    QPen pen(m_colours.trace, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    m_tracePath->setPen(pen);
    m_tracePath->setPath(path);
}
