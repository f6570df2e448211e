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
    QSharedPointer<BaseObject> target;
    QSharedPointer<BaseObject> source;
};
