#pragma once

#include <QString>

class MapView;
struct MapNode;

/**
 * The map as a screen reader finds it: the view is a list whose items are the nodes, each named
 * by its paragraph's number, title and state, and opened by its default action. Qt knows nothing
 * of a scene's items, so the view brings interfaces of its own.
 */
namespace MapAccessible {

/** Makes Qt ask here for a map view's interface; once is enough. */
void install();
/** What a screen reader says of a node: "16, The Dark Water, Deadly". */
QString nodeText(const MapNode &node);
/** The view's nodes came, went or were made anew. */
void nodesChanged(MapView *view);
/** The keyboard is on this node of the view. */
void nodeFocused(MapView *view, qint32 numero);
/** The view goes: so do its nodes' interfaces. */
void forgetNodes(MapView *view);

} // namespace MapAccessible
