#include "ConnectionOrder.h"

#include <Connection.h>

#include <BaseObject.h>
#include <UuidLookup.h>

#include <QHash>
#include <QPair>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

// Everything the order looks at, read once per connection.
struct SortKey
{
    bool missing = true;
    int y = 0;
    QString name;
    QUuid target;
    QString connector;
    QUuid uuid;
    int index = 0;
};

// The position and name of a target node, read once per node.
using TargetCache = QHash<BaseObject const*, QPair<int, QString>>;

SortKey makeKey(QSharedPointer<Connection> const& connection, UuidLookup const* lookup, TargetCache& cache)
{
    SortKey key;
    key.target = connection->getTargetObject();
    key.connector = connection->getTargetConnector();
    key.uuid = connection->getUuid();
    if (lookup) {
        if (QSharedPointer<BaseObject> node = lookup->get(key.target)) {
            key.missing = false;
            auto it = cache.find(node.data());
            if (it == cache.end())
                it = cache.insert(node.data(), qMakePair(node->getY(), node->getName()));
            key.y = it->first;
            key.name = it->second;
        }
    }
    return key;
}

bool keyLess(SortKey const& a, SortKey const& b)
{
    if (a.missing != b.missing)
        return b.missing;
    if (a.y != b.y)
        return a.y < b.y;
    if (a.name != b.name)
        return a.name < b.name;
    if (a.target != b.target)
        return a.target < b.target;
    if (a.connector != b.connector)
        return a.connector < b.connector;
    return a.uuid < b.uuid;
}

} // namespace

ConnectionOrder::ConnectionOrder(UuidLookup const* lookup)
    : m_Lookup(lookup)
{
}

QList<QSharedPointer<Connection>> ConnectionOrder::collect(QSharedPointer<BaseObject> const& container)
{
    QList<QSharedPointer<Connection>> list;
    if (!container)
        return list;
    // The order is decided by sort(); the walk need not sort.
    for (QSharedPointer<BaseObject> object : container->recursive(false, false)) {
        if (auto connection = object.dynamicCast<Connection>())
            list.append(connection);
    }
    return list;
}

void ConnectionOrder::sort(QList<QSharedPointer<Connection>>& connections) const
{
    std::vector<SortKey> keys;
    keys.reserve(static_cast<size_t>(connections.size()));
    TargetCache cache;
    for (int i = 0; i < connections.size(); ++i) {
        keys.push_back(makeKey(connections.at(i), m_Lookup, cache));
        keys.back().index = i;
    }
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    QList<QSharedPointer<Connection>> sorted;
    sorted.reserve(connections.size());
    for (SortKey const& key : keys)
        sorted.append(connections.at(key.index));
    connections = sorted;
}

bool ConnectionOrder::less(QSharedPointer<Connection> const& a, QSharedPointer<Connection> const& b) const
{
    TargetCache cache;
    return keyLess(makeKey(a, m_Lookup, cache), makeKey(b, m_Lookup, cache));
}
