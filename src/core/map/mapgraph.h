#pragma once

#include "core/game/vocabulary.h"
#include "core/model/bookfile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class ListaParagrafi;

/** How a paragraph is drawn on the map; one state per paragraph, the first that applies. */
enum class MapState { Start, Final, Deadly, Empty, DeadEnd, Unreachable, Normal };

/** The look of a state: colours, a Graphviz shape and a line style, so that shape tells the
 * states apart as well as colour (colour-blind readers, dark palettes). */
struct MapStateLook
{
    /** "#RRGGBB"; empty for Normal, which takes the palette's own colours. */
    QString fill;
    QString text;
    /** A Graphviz shape name: ellipse, box, octagon, diamond, hexagon. */
    QString shape;
    /** solid, dashed or dotted. */
    QString line;
    /** The legend's Italian text (through TrMsg when shown). */
    QString legend;
};

struct MapNode
{
    qint32 numero = 0;
    QString titolo;
    MapState state = MapState::Normal;
    bool fixed = false;
    /** The book check found an error in it (missing target, unreadable link, shared number). */
    bool error = false;
    /**
     * Its game marks as written ("@+brass key@"), each once in reading order: those that give
     * (gain, note, set or raise), take (lose, lower) and test a name. Empty in a book without a
     * game.
     */
    QStringList gives;
    QStringList takes;
    QStringList tests;

    bool hasMarks() const { return !gives.isEmpty() || !takes.isEmpty() || !tests.isEmpty(); }
};

struct MapEdge
{
    qint32 from = 0;
    qint32 to = 0;
    bool operator==(const MapEdge &o) const { return from == o.from && to == o.to; }
};

inline size_t qHash(const MapEdge &e, size_t seed = 0)
{
    return ::qHash((quint64(quint32(e.from)) << 32) | quint32(e.to), seed);
}

/**
 * The book as the map draws it: one node per paragraph number with its state from the book
 * check, one arrow per distinct link between paragraphs that exist.
 */
struct MapGraph
{
    QList<MapNode> nodes;
    QList<MapEdge> edges;
    /**
     * The arrows a condition guards on every link they stand for (an arrow that also stands for
     * an open link is always open): each guarded link's condition ("@?brass key@ @!Crimson@"),
     * each once, in book order. Empty in a book without a game.
     */
    QHash<MapEdge, QStringList> guards;
    /** Every name of the book's game; empty without one. */
    game::Vocabulary vocabulary;

    bool hasGame() const { return !vocabulary.isEmpty(); }
    /** The paragraphs that give, take or test the name (in any spelling), each once. */
    QList<qint32> paragraphsOf(QStringView name) const;

    static MapGraph build(const ListaParagrafi &lista, const LinkSymbols &symbols);

    /** Position in `nodes`, or -1. */
    int indexOf(qint32 numero) const { return m_index.value(numero, -1); }

    static MapStateLook look(MapState state);
    /** Every state, in legend order. */
    static QList<MapState> states();
    /** The outline colour of a paragraph with check errors. */
    static QString errorColour() { return QStringLiteral("#D55E00"); }
    /** The legend's texts for fixed paragraphs and for errors. */
    static QString fixedLegend() { return QStringLiteral("Fisso (doppio bordo)"); }
    static QString errorLegend() { return QStringLiteral("Errori (bordo spesso)"); }

    struct DotOptions
    {
        /** The legend as a cluster of sample nodes (pictures); a layout leaves it out. */
        bool legend = true;
    };
    /**
     * The DOT text (UTF-8 safe: titles escaped), laid out top to bottom from the start; guarded
     * arrows dashed, their conditions as tooltips.
     */
    QString toDot(const DotOptions &options) const;

private:
    /** The game's marks on the nodes and arrows, for a book that has a game. */
    void readGame(const ListaParagrafi &lista, const LinkSymbols &symbols,
                  const QSet<MapEdge> &seen);

    QHash<qint32, int> m_index;
};
