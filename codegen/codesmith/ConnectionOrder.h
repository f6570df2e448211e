#pragma once

#include "codesmith_export.h"

#include <QList>
#include <QSharedPointer>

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
    explicit ConnectionOrder(UuidLookup const* lookup);

    // Every connection in the subtree of the container, the container
    // itself excluded.
    static QList<QSharedPointer<Connection>> collect(QSharedPointer<BaseObject> const& container);

    void sort(QList<QSharedPointer<Connection>>& connections) const;
    bool less(QSharedPointer<Connection> const& a, QSharedPointer<Connection> const& b) const;

private:
    UuidLookup const* m_Lookup;
};
