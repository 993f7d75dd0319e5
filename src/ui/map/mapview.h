#pragma once

#include <QGraphicsView>
#include <QPoint>

/**
 * The map's view: the wheel zooms around the pointer, dragging pans, + - and 0 zoom in, out and
 * back to 100 %, and a click (a press and release without a drag) on a node names its paragraph.
 */
class MapView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MapView(QWidget *parent = nullptr);

    qreal zoom() const { return transform().m11(); }
    void zoomBy(qreal factor);
    void zoomTo100();
    void fit();
    /** What `fit` shows: the drawing, without the room left around it for panning. */
    void setContentRect(const QRectF &rect) { m_content = rect; }

Q_SIGNALS:
    void nodeClicked(qint32 numero);
    void zoomChanged(qreal zoom);
    /** The author zoomed or moved the view (wheel, keys, dragging, the scroll bars). */
    void userMoved();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF m_content;
    QPoint m_pressAt;
    bool m_pressed = false;
};
