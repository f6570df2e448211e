/*
 * Finds the wires in a node tree and puts wires in a total order. A wire's key joins its own uuids
 * and connector with the y position and name of its target, which are kept by node address from
 * the first time they are read. Both key forms and the overload for wires end in the one
 * comparison of views. The kept positions and names are not refreshed here, so an order object
 * should not be used across a move, rename or deletion of the nodes it has met.
 */
#include "ConnectionOrder.h"

#include <Connection.h>

#include <BaseObject.h>
#include <ContainerObject.h>
#include <UuidLookup.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

ConnectionOrder::ConnectionOrder(UuidLookup const* lookup)
    : m_Lookup(lookup)
{ }

void ConnectionOrder::walk(
    QSharedPointer<BaseObject> const& container, void (*visit)(void*, Connection const*), void* function)
{
    if (!container)
        return;
    // The order is decided by sorting; the walk need not sort. Wires are
    // the container's own children; only what may hold more is walked.
    auto const* parent = dynamic_cast<ContainerObject const*>(container.data());
    // Whatever is not a ContainerObject has no child list to loop over here, so its own recursive
    // search supplies the wires. Leaf nodes reached by the recursion below end up here too.
    if (!parent) {
        for (QSharedPointer<BaseObject> object : container->recursive(false, false)) {
            if (auto const* connection = dynamic_cast<Connection const*>(object.data()))
                visit(function, connection);
        }
        return;
    }
    for (QSharedPointer<BaseObject> const& child : parent->getChildren()) {
        // Wires are mostly plain connections, told by their class alone.
        BaseObject const* const object = child.data();
        // An exact Connection needs no more than the cheap static_cast; the dynamic_cast still
        // finds subclasses. A null child gives null as well and is handed to walk, which returns
        // at once.
        auto const* connection = object && typeid(*object) == typeid(Connection)
            ? static_cast<Connection const*>(object)
            : dynamic_cast<Connection const*>(object);
        if (connection)
            visit(function, connection);
        else
            walk(child, visit, function);
    }
}

QPair<int, QString> const& ConnectionOrder::targetOf(QSharedPointer<BaseObject> const& node) const
{
    auto it = m_Targets.find(node.data());
    if (it == m_Targets.end())
        it = m_Targets.insert(node.data(), qMakePair(node->getY(), node->getName()));
    return it.value();
}

ConnectionOrder::Key ConnectionOrder::key(QUuid const& target, QString const& connector, QUuid const& uuid,
    QSharedPointer<BaseObject> const& targetNode) const
{
    Key key;
    key.target = target;
    key.connector = connector;
    key.uuid = uuid;
    // Without a target node the defaults stay: missing is true, y is 0 and the name is empty.
    if (targetNode) {
        key.missing = false;
        QPair<int, QString> const& known = targetOf(targetNode);
        key.y = known.first;
        key.name = known.second;
    }
    return key;
}

ConnectionOrder::KeyView ConnectionOrder::keyView(QUuid const& target, QString const& connector, QUuid const& uuid,
    QSharedPointer<BaseObject> const& targetNode) const
{
    KeyView key;
    key.target = &target;
    key.connector = &connector;
    key.uuid = uuid;
    if (targetNode) {
        key.missing = false;
        QPair<int, QString> const& known = targetOf(targetNode);
        key.y = known.first;
        key.name = &known.second;
    }
    return key;
}

bool ConnectionOrder::less(Key const& a, Key const& b)
{
    // Node and wire are left null, so the comparison uses the name and uuid stored in the keys.
    // The views point into a and b and serve this one call.
    return less(KeyView{a.missing, a.y, &a.name, nullptr, &a.target, &a.connector, a.uuid},
        KeyView{b.missing, b.y, &b.name, nullptr, &b.target, &b.connector, b.uuid});
}

bool ConnectionOrder::less(KeyView const& a, KeyView const& b)
{
    static QString const none;
    // Exactly one is missing here: a found target against a missing one gives true, the reverse
    // false.
    if (a.missing != b.missing)
        return b.missing;
    if (a.y != b.y)
        return a.y < b.y;
    // One node has one name.
    if (!a.node || a.node != b.node) {
        // A name read from a node is held in a local, so the references chosen below have
        // something to refer to.
        QString const readA = a.node ? a.node->getName() : QString();
        QString const readB = b.node ? b.node->getName() : QString();
        QString const& nameA = a.node ? readA : a.name ? *a.name : none;
        QString const& nameB = b.node ? readB : b.name ? *b.name : none;
        if (nameA != nameB)
            return nameA < nameB;
    }
    // Target and connector are dereferenced unchecked, so both views must have them set.
    if (*a.target != *b.target)
        return *a.target < *b.target;
    if (*a.connector != *b.connector)
        return *a.connector < *b.connector;
    return (a.wire ? a.wire->getUuid() : a.uuid) < (b.wire ? b.wire->getUuid() : b.uuid);
}

ConnectionOrder::Key ConnectionOrder::keyOf(QSharedPointer<Connection> const& connection) const
{
    QUuid const target = connection->getTargetObject();
    // Without a lookup each target counts as missing, and target uuid, connector and wire uuid
    // alone decide.
    return key(target, connection->getTargetConnector(), connection->getUuid(),
        m_Lookup ? m_Lookup->get(target) : QSharedPointer<BaseObject>());
}

void ConnectionOrder::sort(QList<QSharedPointer<Connection>>& connections) const
{
    // Keys are built once per wire, since building one looks the target up. The index remembers
    // where the wire stood in the unsorted list, which must stay untouched until the copy is
    // complete.
    std::vector<std::pair<Key, int>> keys;
    keys.reserve(static_cast<size_t>(connections.size()));
    for (int i = 0; i < connections.size(); ++i)
        keys.emplace_back(keyOf(connections.at(i)), i);
    std::stable_sort(keys.begin(), keys.end(),
        [](std::pair<Key, int> const& a, std::pair<Key, int> const& b) { return less(a.first, b.first); });
    QList<QSharedPointer<Connection>> sorted;
    sorted.reserve(connections.size());
    for (auto const& entry : keys)
        sorted.append(connections.at(entry.second));
    connections = sorted;
}

bool ConnectionOrder::less(QSharedPointer<Connection> const& a, QSharedPointer<Connection> const& b) const
{
    return less(keyOf(a), keyOf(b));
}
