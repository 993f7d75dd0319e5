#pragma once

#include <QWidget>

class QGridLayout;
struct MapColours;

/** The map's legend: a small picture of each state's node beside its name. */
class MapLegend : public QWidget
{
    Q_OBJECT

public:
    explicit MapLegend(QWidget *parent = nullptr);

    /** Draws the entries anew in these colours and the window's language. */
    void rebuild(const MapColours &colours);

private:
    QGridLayout *m_grid;
};
