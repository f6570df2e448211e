#pragma once

#include "codesmith_export.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVector>

#include <type_traits>
#include <vector>

class BaseObject;
class Connection;
class UuidLookup;

// The order in which the generator handles the wires of a document, and so
// the order of every call list it writes: by target node from the top of
// the graph to the bottom. It is a total order, so the generated text is the
// same on every run: wires whose target is missing come last; then the
// target's y position, its name, its uuid, the target connector and the
// wire's own uuid decide. The sort is stable.
class CODESMITH_EXPORT ConnectionOrder
{
public:
    // Everything the order looks at, read once per wire.
    struct Key
    {
        bool missing = true;
        int y = 0;
        QString name;
        QUuid target;
        QString connector;
        QUuid uuid;
    };

    // The same, referring to texts and uuids that outlive it: what a wire
    // read once already holds. A missing target has no name.
    struct KeyView
    {
        bool missing = true;
        int y = 0;
        QString const* name = nullptr;
        // When set, the target node whose name stands in place of `name`,
        // read only when the order comes to it: wires mostly differ in the
        // position before, or go to the same node.
        BaseObject const* node = nullptr;
        QUuid const* target = nullptr;
        QString const* connector = nullptr;
        QUuid uuid;
        // When set, the wire whose uuid stands in place of `uuid`, read only
        // when the order comes to it: wires mostly differ before.
        Connection const* wire = nullptr;
    };

    explicit ConnectionOrder(UuidLookup const* lookup);

    // Hands `visit` every connection in the subtree of the container, the
    // container itself excluded, one by one as the walk meets it: a reader
    // of every wire reads each while it is at hand, where a list of them
    // first would take each wire from memory twice in a large document.
    // The tree holds them.
    template <class Visit>
    static void forEach(QSharedPointer<BaseObject> const& container, Visit&& visit)
    {
        using Function = std::remove_reference_t<Visit>;
        walk(
            container, [](void* function, Connection const* wire) { (*static_cast<Function*>(function))(wire); },
            &visit);
    }

    // The key of a wire whose target node is known already (null when it
    // is missing).
    Key key(QUuid const& target, QString const& connector, QUuid const& uuid,
        QSharedPointer<BaseObject> const& targetNode) const;
    // The same as a view; it refers to `target`, `connector` and this order's
    // own record of the target node.
    KeyView keyView(QUuid const& target, QString const& connector, QUuid const& uuid,
        QSharedPointer<BaseObject> const& targetNode) const;
    static bool less(Key const& a, Key const& b);
    static bool less(KeyView const& a, KeyView const& b);

    // Sorts wires, looking their targets up.
    void sort(QList<QSharedPointer<Connection>>& connections) const;
    bool less(QSharedPointer<Connection> const& a, QSharedPointer<Connection> const& b) const;

private:
    static void walk(
        QSharedPointer<BaseObject> const& container, void (*visit)(void*, Connection const*), void* function);
    Key keyOf(QSharedPointer<Connection> const& connection) const;
    // The position and name of a target node, read once.
    QPair<int, QString> const& targetOf(QSharedPointer<BaseObject> const& node) const;

    UuidLookup const* m_Lookup;
    // The position and name of each target node, read once.
    mutable QHash<BaseObject const*, QPair<int, QString>> m_Targets;
};
