/*
 * Makes the map view readable by assistive tools. A factory gives each MapView a list interface
 * whose children are one list item per node, in paragraph-number order. Node interfaces are made
 * when first asked for and registered in Qt's accessibility cache. Their ids are kept in a
 * per-view registry so the same interface is returned on later queries. nodesChanged drops the
 * entries of nodes that are gone and announces a reorder, forgetNodes drops all of a view's
 * entries, and install registers the factory once.
 */
#include "ui/map/mapaccessible.h"

#include "core/i18n/trmsg.h"
#include "core/map/mapgraph.h"
#include "ui/map/mapitems.h"
#include "ui/map/mapview.h"

#include <QAccessibleWidget>
#include <QGraphicsItem>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace {

/** The node interfaces of each view, by paragraph number; Qt's cache owns them. */
QHash<const MapView *, QHash<qint32, QAccessible::Id>> &registry()
{
    // Function-local static, created on first use and shared by all views.
    static QHash<const MapView *, QHash<qint32, QAccessible::Id>> ids;
    return ids;
}

/** One node: a list item that says its paragraph and opens it. */
class MapNodeAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MapNodeAccessible(MapView *view, qint32 numero) : m_view(view), m_numero(numero) {}

    qint32 numero() const { return m_numero; }

    // Invalid once the view is destroyed (the pointer is cleared) or once the view no longer has
    // an item for this number.
    bool isValid() const override { return m_view && m_view->nodeItem(m_numero); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const MapNodeItem *item = node();
        // Only the name has a value. Every other kind of text is empty.
        return item && t == QAccessible::Name ? MapAccessible::nodeText(item->node()) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const MapNodeItem *item = node();
        if (!item)
            return QRect();
        // Goes from scene to view coordinates, then to screen coordinates through the viewport.
        const QRect local = m_view->mapFromScene(item->sceneRect()).boundingRect();
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const MapNodeItem *item = node();
        if (!item) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // Selected when it is the view's selected node; focused only when the view also has focus.
        const bool on = m_view->selectedNode() == item;
        s.selected = on;
        s.focused = on && m_view->hasFocus();
        s.invisible = !m_view->isVisible();
        const QRect shown = m_view->mapFromScene(item->sceneRect()).boundingRect();
        // Offscreen when its rectangle does not meet the visible viewport.
        s.offscreen = !m_view->viewport()->rect().intersects(shown);
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered. Any other type gives null.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction()) {
            // Press opens the paragraph. Set focus first focuses the view, then selects the node.
            m_view->openNode(m_numero);
        } else if (name == setFocusAction()) {
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->selectNode(m_numero);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    MapNodeItem *node() const { return m_view ? m_view->nodeItem(m_numero) : nullptr; }

    // Guarded, so a node interface that outlives its view reports invalid instead of reading a
    // destroyed view.
    QPointer<MapView> m_view;
    qint32 m_numero;
};

/** The interface of a view's node, made when first asked for. */
QAccessibleInterface *nodeInterface(MapView *view, qint32 numero)
{
    // Indexing inserts an empty table the first time a view is seen.
    QHash<qint32, QAccessible::Id> &ids = registry()[view];
    // A missing number, or an id Qt no longer knows, falls through to making a new interface whose
    // id replaces the old entry.
    if (const QAccessible::Id id = ids.value(numero)) {
        if (QAccessibleInterface *found = QAccessible::accessibleInterface(id))
            return found;
    }
    auto *made = new MapNodeAccessible(view, numero);
    ids.insert(numero, QAccessible::registerAccessibleInterface(made));
    return made;
}

/** The view: a list of its nodes in the order of their numbers. */
class MapViewAccessible : public QAccessibleWidget
{
public:
    explicit MapViewAccessible(MapView *view) : QAccessibleWidget(view, QAccessible::List) {}

    // Counts the view's node numbers, not its scene items.
    int childCount() const override { return int(view()->nodeNumbers().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<qint32> &numbers = view()->nodeNumbers();
        // An index outside the range gives null.
        return index >= 0 && index < numbers.size() ? nodeInterface(view(), numbers.at(index))
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *node = dynamic_cast<const MapNodeAccessible *>(child);
        if (!node)
            return -1;
        const QList<qint32> &numbers = view()->nodeNumbers();
        // The binary search relies on nodeNumbers being sorted ascending. With numbers 3, 7 and
        // 12, node 7 gives index 1. Node 8 lands on 12, which does not match, so it gives -1.
        const auto at = std::lower_bound(numbers.cbegin(), numbers.cend(), node->numero());
        return at != numbers.cend() && *at == node->numero() ? int(at - numbers.cbegin()) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const auto found = view()->items(at);
        for (const QGraphicsItem *item : found) {
            // Node items hold their paragraph number in data slot 0. The first item under the
            // point that has a number is the one returned.
            const QVariant numero = item->data(0);
            if (numero.isValid())
                return nodeInterface(view(), numero.toInt());
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // A node is reported as focused only while the view itself has focus.
        const MapNodeItem *selected = view()->hasFocus() ? view()->selectedNode() : nullptr;
        return selected ? nodeInterface(view(), selected->numero()) : nullptr;
    }

private:
    MapView *view() const { return static_cast<MapView *>(widget()); }
};

QAccessibleInterface *mapFactory(const QString &key, QObject *object)
{
    // Chosen by class name, then confirmed by the cast before the interface is made.
    if (key == QLatin1String("MapView")) {
        if (auto *view = qobject_cast<MapView *>(object))
            return new MapViewAccessible(view);
    }
    return nullptr;
}

} // namespace

namespace MapAccessible {

void install()
{
    // The static initialiser runs once, so repeated calls add the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(mapFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Joins the number, the title if any, the state's legend unless it is the normal state, and the
// fixed and error marks with commas. For example, node 12 titled "Cave", normal, fixed and without
// errors reads "12, Cave, " followed by the translation of "fisso".
QString nodeText(const MapNode &node)
{
    QStringList parts{QString::number(node.numero)};
    if (!node.titolo.isEmpty())
        parts << node.titolo;
    // A plain paragraph has no state worth saying.
    if (node.state != MapState::Normal)
        parts << TrMsg(MapGraph::look(node.state).legend);
    if (node.fixed)
        parts << TrMsg(QStringLiteral("fisso"));
    if (node.error)
        parts << TrMsg(QStringLiteral("con errori"));
    return parts.join(QStringLiteral(", "));
}

void nodesChanged(MapView *view)
{
    // Looked up with find, so a view that never had a node interface is not added to the registry.
    auto found = registry().find(view);
    if (found != registry().end()) {
        for (auto it = found->begin(); it != found->end();) {
            // A number is kept while the view still has its item. Otherwise its interface leaves
            // Qt's cache and erase moves to the next entry.
            if (view->nodeItem(it.key())) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = found->erase(it);
        }
    }
    // The registry is pruned either way, but the reorder event is sent only while accessibility is
    // active.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(view, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void nodeFocused(MapView *view, qint32 numero)
{
    // A number with no item in the view raises no event. Otherwise the node's interface is made
    // first if needed.
    if (!QAccessible::isActive() || !view->nodeItem(numero))
        return;
    QAccessibleEvent event(nodeInterface(view, numero), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void forgetNodes(MapView *view)
{
    // Takes the whole entry away, so the view's next query starts a fresh table.
    const QHash<qint32, QAccessible::Id> ids = registry().take(view);
    for (const QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

} // namespace MapAccessible
