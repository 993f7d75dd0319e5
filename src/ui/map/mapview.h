#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QPoint>

class MapNodeItem;

/**
 * The map's view: the wheel zooms around the pointer, dragging pans, + - and 0 zoom in, out and
 * back to 100 %, and a click (a press and release without a drag) on a node names its paragraph.
 * From the keyboard the arrows go from node to node, starting at the paragraph being edited, and
 * Enter names the node's paragraph; a screen reader finds the nodes as the items of a list.
 */
class MapView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    /** The nodes the keyboard goes between and a screen reader lists: the dock's, by number. */
    void setNodes(const QHash<qint32, MapNodeItem *> *nodes) { m_nodes = nodes; }
    /** Nodes were made anew, came or went. */
    void nodesChanged();
    /** The paragraph being edited: where the keyboard starts. */
    void setCurrentNode(qint32 numero);
    MapNodeItem *nodeItem(qint32 numero) const;
    /** The paragraph numbers of the nodes, in order: a screen reader's list. */
    const QList<qint32> &nodeNumbers() const;
    /** The node the keyboard is on, or null. */
    MapNodeItem *selectedNode() const { return m_selected ? nodeItem(m_selectedNumero) : nullptr; }
    /** Puts the keyboard on a node and brings it into view. */
    void selectNode(qint32 numero);
    /** Names the node's paragraph, as a click on it does. */
    void openNode(qint32 numero) { Q_EMIT nodeClicked(numero); }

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
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    /** The nearest node from the selected one in the direction (dx, dy); false when none. */
    bool nodeTowards(qreal dx, qreal dy, qint32 *found) const;
    /** Tells a screen reader which node the keyboard is on. */
    void announceSelection();

    QRectF m_content;
    QPoint m_pressAt;
    bool m_pressed = false;
    const QHash<qint32, MapNodeItem *> *m_nodes = nullptr;
    mutable QList<qint32> m_order;
    mutable bool m_orderValid = false;
    qint32 m_currentNumero = 0;
    bool m_hasCurrent = false;
    qint32 m_selectedNumero = 0;
    bool m_selected = false;
};
