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

void MapLegend::rebuild(const MapColours &colours)
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    struct Entry
    {
        MapStateLook look;
        bool fixed;
        bool error;
    };
    QList<Entry> entries;
    const QList<MapState> states = MapGraph::states();
    for (MapState s : states)
        entries << Entry{MapGraph::look(s), false, false};
    MapStateLook fixed = MapGraph::look(MapState::Normal);
    fixed.legend = MapGraph::fixedLegend();
    entries << Entry{fixed, true, false};
    MapStateLook error = MapGraph::look(MapState::Normal);
    error.legend = MapGraph::errorLegend();
    entries << Entry{error, false, true};

    const qreal ratio = devicePixelRatioF();
    constexpr int kColumns = 2; // narrow enough that opening the map does not widen the window
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        QPixmap picture(QSize(30, 18) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor fill = e.look.fill.isEmpty() ? colours.base : QColor(e.look.fill);
            MapNodeItem::paintNode(&painter, QRectF(4, 3, 22, 12), e.look, fill, colours.text,
                                   colours.text, e.fixed, e.error, QString());
        }
        auto *icon = new QLabel(this);
        icon->setPixmap(picture);
        auto *text = new QLabel(TrMsg(e.look.legend), this);
        m_grid->addWidget(icon, i / kColumns, (i % kColumns) * 2);
        m_grid->addWidget(text, i / kColumns, (i % kColumns) * 2 + 1);
    }
}
