#pragma once

#include <QWidget>

class QGridLayout;
struct MapColours;

/**
 * The map's legend: a small picture of each state's node beside its name; for a book with a
 * game, the guarded arrow and the badge of the paragraphs with marks as well.
 */
class MapLegend : public QWidget
{
    Q_OBJECT

public:
    explicit MapLegend(QWidget *parent = nullptr);

    /** Draws the entries anew in these colours and the window's language. */
    void rebuild(const MapColours &colours, bool game = false);

private:
    QGridLayout *m_grid;
};
