#pragma once

#include "core/map/mapgraph.h"
#include "core/map/maplayout.h"
#include "core/map/maplayouter.h"
#include "ui/map/mapitems.h"

#include <QDockWidget>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

class BookDocument;
class MapLegend;
class MapView;
class QAction;
class QGraphicsPathItem;
class QGraphicsScene;
class QLabel;
class QStringListModel;
class QToolButton;
struct TConfig;

/**
 * The live map: every paragraph as a node, every link as an arrow, coloured by state with a
 * legend, laid out by Graphviz in the background; in a book with a game, guarded arrows dashed
 * and the paragraphs with marks badged. It follows the document's signals: colours
 * and arrows change at once, the layout follows shortly after the last change, and the current
 * paragraph stays where it was on screen. Problems with Graphviz show in its status line only.
 */
class MapDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit MapDock(BookDocument *document, QWidget *parent = nullptr);
    ~MapDock() override;

    /** `show` shows and hides the map; the dock's own close button unchecks it. */
    void setShowAction(QAction *show);
    /** The Graphviz program and the layout budget from the settings. */
    void applySettings(const TConfig &config);
    /** How long the map waits after the last change before laying out again. */
    void setRelayoutDelay(int ms) { m_relayoutTimer.setInterval(ms); }
    /** From how many paragraphs sfdp runs beside dot while dot's fate on the book is unknown. */
    void setRaceFrom(int nodes) { m_layouter.setRaceFrom(nodes); }

    MapView *view() const { return m_view; }
    QGraphicsScene *scene() const { return m_scene; }
    /** The node of a paragraph, or null. */
    MapNodeItem *node(qint32 numero) const { return m_nodes.value(numero); }
    QList<MapEdgeItem *> edges() const { return m_edges.values(); }
    /** The reading trace's path, or null while the trace has fewer than two paragraphs shown. */
    QGraphicsPathItem *tracePath() const { return m_tracePath; }
    QString statusText() const;
    /** The name whose paragraphs are lit; empty for none. */
    QString litName() const { return m_litName; }
    /** The legend in the language of the window. */
    void retranslate();
    /** The layout last taken from Graphviz ran on this engine; empty for the quick placement. */
    QString layoutEngine() const { return m_layout.engine; }
    /** A layout runs, or one follows shortly (a change waits to be taken in). */
    bool isLayingOut() const
    {
        return m_layouter.isRunning() || m_relayoutTimer.isActive() ||
               (m_refreshTimer.isActive() && isVisible());
    }

    /** The drawing with a small margin: what `fit` shows and the pictures hold. */
    QRectF pictureRect() const;

    /** Writes the whole map as shown, SVG or PNG by the suffix; false with `error` set. */
    bool saveImage(const QString &path, QString *error) const;

public Q_SLOTS:
    void setCurrentParagraph(qint32 numero);
    void setSearchMatches(const QList<qint32> &numbers);
    /**
     * Lights the paragraphs that give, take or test the game's name (any spelling), until
     * another name or an empty one; another book puts the light out.
     */
    void lightName(const QString &name);
    /** The reading trace as recorded (keys, in order); drawn as a path. */
    void setTrace(const QStringList &entries);
    /** Draws `trace` (the reading trace's list of keys) and follows its changes. */
    void followTrace(QStringListModel *trace);
    void fit();
    void zoomTo100();
    /** Asks where and writes the map there. */
    void exportMap();
    /** Lays the map out again now. */
    void relayout();

Q_SIGNALS:
    /** The author clicked this paragraph's node. */
    void paragraphActivated(qint32 numero);
    /** A Graphviz layout was taken into the picture. */
    void layoutApplied();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh(bool replaced);
    void refresh();
    void rebuild();
    void placeNew(MapNodeItem *item);
    void placeEdge(MapEdgeItem *item);
    void applyLayout(const MapLayout &layout);
    void layoutDone(const MapLayout &layout, const QString &note);
    void layoutFailed(const QString &reason);
    void setStatus(const QString &text, const QString &detail = QString());
    /** A status in the window's language, again after the language changes: the Italian text
     * (through TrMsg), then `tail` as it is. */
    void setStatusMessage(QString italian, QString tail = QString());
    void rebuildLegend();
    /** The node lies wholly inside the view. */
    bool inView(const MapNodeItem *item) const;
    /** The current paragraph's node, when out of view, is brought to the middle of it. */
    void keepCurrentInView();
    void updateHighlights();
    void updateTracePath();
    void updateSceneRect();
    void updatePicture();
    void updateArrows();
    /** Gives every arrow the conditions that guard it now. */
    void applyGuards();
    void readPalette();

    BookDocument *m_document;
    MapView *m_view;
    QGraphicsScene *m_scene;
    QLabel *m_status;
    QToolButton *m_fit;
    QToolButton *m_zoom100;
    QToolButton *m_export;
    MapLegend *m_legend;
    MapColours m_colours;
    MapGraph m_graph;
    MapLayout m_layout;
    MapLayouter m_layouter;
    QHash<qint32, MapNodeItem *> m_nodes;
    /** Nodes just made that `placeNew` has not placed yet. */
    QSet<const MapNodeItem *> m_unplaced;
    QHash<MapEdge, MapEdgeItem *> m_edges;
    QGraphicsPathItem *m_tracePath = nullptr;
    MapArrowLayer *m_arrows = nullptr;
    QRectF m_picture;
    QTimer m_refreshTimer;
    QTimer m_relayoutTimer;
    bool m_replaced = true;
    bool m_dirty = true;
    bool m_firstLayout = true;
    bool m_legendBuilt = false;
    /** The legend shows the game's entries. */
    bool m_legendGame = false;
    /** Arrows drawn on their own, dashed: their links are guarded. */
    int m_guarded = 0;
    QString m_litName;
    QString m_statusItalian;
    QString m_statusTail;
    qint32 m_current = 0;
    bool m_hasCurrent = false;
    QSet<qint32> m_matches;
    QList<qint32> m_trace;
};
