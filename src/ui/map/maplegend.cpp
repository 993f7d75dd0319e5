/*
 * Builds the map's legend as a grid of small painted samples, each beside its translated name.
 * rebuild throws away every widget of the previous build and paints anew: one node per state that
 * MapGraph lists, then a fixed node and an error node, then, for a game, a guarded arrow and a
 * badge. Each sample is drawn by the same MapEdgeItem and MapNodeItem painting routines the map
 * uses, in the colours passed in, so calling rebuild again after a colour or language change keeps
 * the legend matching the map.
 */
#include "ui/map/maplegend.h"

#include "core/i18n/trmsg.h"
#include "core/map/mapgraph.h"
#include "ui/map/mapitems.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

MapLegend::MapLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("legendaMappa"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(2, 0, 2, 0);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(0);
}

void MapLegend::rebuild(const MapColours &colours, bool game)
{
    // takeAt(0) returns null once the layout is empty; deleting the widget as well as the item
    // removes the old labels, which would otherwise stay on as children of the legend.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    enum class Sample { Node, GuardedArrow, Badge };
    struct Entry
    {
        MapStateLook look;
        bool fixed;
        bool error;
        // Defaulted so that the state entries, built from three values, draw a node.
        Sample sample = Sample::Node;
    };
    QList<Entry> entries;
    const QList<MapState> states = MapGraph::states();
    for (MapState s : states)
        entries << Entry{MapGraph::look(s), false, false};
    // The fixed and error samples are the normal node drawn with paintNode's fixed or error flag,
    // under their own legend text.
    MapStateLook fixed = MapGraph::look(MapState::Normal);
    fixed.legend = MapGraph::fixedLegend();
    entries << Entry{fixed, true, false};
    MapStateLook error = MapGraph::look(MapState::Normal);
    error.legend = MapGraph::errorLegend();
    entries << Entry{error, false, true};
    if (game) {
        MapStateLook arrow;
        arrow.legend = QStringLiteral("Link con condizione");
        entries << Entry{arrow, false, false, Sample::GuardedArrow};
        MapStateLook badge;
        badge.legend = QStringLiteral("Dà, toglie, controlla");
        entries << Entry{badge, false, false, Sample::Badge};
    }

    const qreal ratio = devicePixelRatioF();
    constexpr int kColumns = 2; // narrow enough that opening the map does not widen the window
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        // The pixmap is 30×18 logical pixels: at a ratio of 2 it holds 60×36 device pixels and
        // stays sharp.
        QPixmap picture(QSize(30, 18) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            if (e.sample == Sample::GuardedArrow) {
                painter.setPen(MapEdgeItem::linePen(colours.arrow, 1, true));
                painter.drawLine(QPointF(3, 9), QPointF(22, 9));
                painter.setPen(Qt::NoPen);
                painter.setBrush(colours.arrow);
                painter.drawConvexPolygon(
                    QPolygonF{QPointF(27, 9), QPointF(20, 5.5), QPointF(20, 12.5)});
            } else if (e.sample == Sample::Badge) {
                MapNodeItem::paintBadge(&painter, QPointF(28, 3),
                                        QStringLiteral("+") + QChar(0x2212) + QLatin1Char('?'),
                                        colours);
            } else {
                // A look with no fill colour of its own takes the palette's base colour.
                const QColor fill = e.look.fill.isEmpty() ? colours.base : QColor(e.look.fill);
                MapNodeItem::paintNode(&painter, QRectF(4, 3, 22, 12), e.look, fill, colours.text,
                                       colours.text, e.fixed, e.error, QString());
            }
        }
        auto *icon = new QLabel(this);
        icon->setPixmap(picture);
        auto *text = new QLabel(TrMsg(e.look.legend), this);
        // Each entry takes two grid columns, picture then name: with two entries to a row, entry 3
        // goes to row 1, columns 2 and 3.
        m_grid->addWidget(icon, i / kColumns, (i % kColumns) * 2);
        m_grid->addWidget(text, i / kColumns, (i % kColumns) * 2 + 1);
    }
}
