#pragma once

#include <Connection.h>

#include <QSharedPointer>
#include <QString>
#include <QUuid>

class BaseObject;

// One wire of the document as a generation reads it: its kind, both ends as
// uuids and connector names, and the nodes the uuid lookup finds for them
// (null when missing). Read once per generation; the generation refers to
// it by address from then on.
struct ResolvedConnection
{
    // Held by the document's connection container for the whole generation.
    Connection const* connection = nullptr;
    int kind = Connection::InvalidConnection;
    QUuid targetUuid;
    QUuid sourceUuid;
    QString targetConnector;
    QString sourceConnector;
    // The objects the uuid lookup finds, held for the whole generation by
    // the node records (nodes of the document) or by the run (any other
    // object); null when missing.
    QSharedPointer<BaseObject> const* target = nullptr;
    QSharedPointer<BaseObject> const* source = nullptr;

    QSharedPointer<BaseObject> const& targetNode() const { return target ? *target : none(); }
    QSharedPointer<BaseObject> const& sourceNode() const { return source ? *source : none(); }

private:
    static QSharedPointer<BaseObject> const& none()
    {
        static QSharedPointer<BaseObject> const empty;
        return empty;
    }
};
