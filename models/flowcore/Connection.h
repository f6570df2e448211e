#pragma once

#include "ConnectionTypeReg.h"
#include "flowcore_export.h"

#include <BaseObject.h>

#include <QUuid>

class MetaLibrary;

// One wire of a logic graph: joins a named connector of a source node to a
// named connector of a target node. Its whole state lies in five
// properties, so it saves, loads and copies like any other object.
class FLOWCORE_EXPORT Connection
    : public BaseObject
    , public ConnectionTypeReg
{
public:
    // Kind of a connector on a node.
    enum InterfaceType {
        InterfaceNone = 0,
        InterfaceSlot = 1,
        InterfaceSignal = 2,
        InterfaceInput = 3,
        InterfaceOutput = 4,
        InterfaceVariable = 5,
        InterfaceWriter = 6,
    };

    // Kind of a wire: ConnectionTypeReg::ConnectionType, inherited. A wire
    // whose stored kind is no key name (missing or misspelt) has this one,
    // which documents never store.
    static constexpr ConnectionType UnknownConnection = ConnectionType(-1);

    Connection(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    Connection(const Connection& other);
    Connection& operator=(const Connection& other);
    ~Connection() override;

    // UnknownConnection when the stored text is no key name.
    ConnectionType getConnectionType() const;
    void setConnectionType(ConnectionType type);

    QUuid getSourceObject() const;
    QUuid getTargetObject() const;
    void setSourceObject(const QUuid& uuid);
    void setTargetObject(const QUuid& uuid);

    QString getSourceConnector() const;
    QString getTargetConnector() const;
    void setSourceConnector(const QString& name);
    void setTargetConnector(const QString& name);

    // What the getters above give, read in one walk over the stored values:
    // for readers of every wire of a document.
    struct Ends
    {
        ConnectionType type = UnknownConnection;
        QUuid sourceObject;
        QString sourceConnector;
        QUuid targetObject;
        QString targetConnector;
    };
    Ends getEnds() const;
    // The same with the connector names referred to where the wire keeps
    // them, for readers of every wire of a document that leave the wires
    // unchanged while they read: copies would each be released again, one
    // more visit to memory per wire. A name is null where the wire keeps no
    // text for it (getEnds then gives it converted).
    struct EndsInPlace
    {
        ConnectionType type = UnknownConnection;
        QUuid sourceObject;
        const QString* sourceConnector = nullptr;
        QUuid targetObject;
        const QString* targetConnector = nullptr;
    };
    EndsInPlace getEndsInPlace() const;

    // The wire kind that joins a source connector to a target connector;
    // InterfaceNone stands for an end not known yet.
    static ConnectionType getConnectionFromInterface(InterfaceType source, InterfaceType target);
    // As above with the ends given in either order: `aIsSource` tells which.
    static ConnectionType getConnectionFromInterface(InterfaceType a, InterfaceType b, bool aIsSource);
    // The wire kind implied by one connector whose other end is unknown.
    static ConnectionType getConnectionFromInterface(InterfaceType type, bool isSource);

    // Drawing style group of a wire kind.
    static ConnectionType getStyle(ConnectionType type);
    // Connectors drawn on the right side of a node.
    static bool isMajorRight(InterfaceType type);

    static void registerMetaObjects(MetaLibrary* library);

    // Candidates for the node references: the nodes of the logic document
    // the connection belongs to.
    void listUuidPropertyValues(const QString& name, std::function<void(QSharedPointer<BaseObject>)> fn) override;

private:
    // A property read as text or as a uuid, as getProperty(name) converted
    // would give it, without copying the stored value first.
    QString textOf(const QString& name) const;
    QUuid uuidOf(const QString& name) const;
    // The same given the stored value for the current target (null when the
    // property reads as its default).
    ConnectionType typeOf(const QVariant* stored) const;
    QString textOf(const QVariant* stored, const QString& name) const;
    QUuid uuidOf(const QVariant* stored, const QString& name) const;
    // The stored values of the five properties getEnds reads, found in one
    // walk over the stored properties (null where a property reads as its
    // default): the type, the source object and connector, the target
    // object and connector.
    enum EndValue {
        EndType,
        EndSourceObject,
        EndSourceConnector,
        EndTargetObject,
        EndTargetConnector,
        EndCount
    };
    void findEnds(const QVariant* (&stored)[EndCount]) const;
};
