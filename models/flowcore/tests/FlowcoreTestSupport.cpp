/*
 * Builds the small world the tests run in: a library with the logic and actor types plus two
 * pretend widgets, and helpers that create documents, place nodes and draw wires. The constructor
 * fills the library first, and documents are then created or loaded through that library. The
 * helpers reach it through the container or document they are given, so what they add comes from
 * the same catalogue.
 */
#include "FlowcoreTestSupport.h"

#include <MetaActorObject.h>
#include <MetaUpdateFunction.h>

#include <ContainerObject.h>

#include <QFile>

#include <gtest/gtest.h>

FlowcoreCatalogue::FlowcoreCatalogue()
    : m_Library(std::make_unique<MetaLibrary>())
{
    LogicDocument::registerMetaObjects(m_Library.get());
    ActorDocument::registerMetaObjects(m_Library.get());

    auto timer = QSharedPointer<MetaActorObject>::create();
    timer->displayName = QStringLiteral("Timer");
    // Builds a ContainerObject rather than a plain object, because tests put nodes inside the
    // timer and cast it to a container.
    timer->factory = [](const MetaLibrary* lib, const QString& typeName, const QString& superTypeName) {
        return (new ContainerObject(lib, typeName, superTypeName))->getSharedPointer();
    };
    // The index operator inserts the missing entry, so this line both creates the slot and names
    // it.
    timer->slotCallbacks[QStringLiteral("Start")].displayName = QStringLiteral("Start");
    timer->slotCallbacks[QStringLiteral("End")].displayName = QStringLiteral("End");
    timer->slotCallbacks[QStringLiteral("Reset")].displayName = QStringLiteral("Reset");
    m_Library->add(QStringLiteral("timer.h"), QStringLiteral("TestTimer"), timer);

    auto tick = QSharedPointer<MetaUpdateFunction>::create();
    tick->displayName = QStringLiteral("Tick");
    m_Library->add(QStringLiteral("timer.h"), QStringLiteral("TestTick"), tick);
}

QSharedPointer<LogicDocument> FlowcoreCatalogue::newDocument(const QString& type)
{
    // Gives null if the created object is no LogicDocument. "_ActorDocument" is accepted too,
    // since the cast looks at the class and not at the type name.
    return m_Library->createObject(type).dynamicCast<LogicDocument>();
}

QSharedPointer<ActorDocument> FlowcoreCatalogue::newActorDocument()
{
    return m_Library->createObject(QStringLiteral("_ActorDocument")).dynamicCast<ActorDocument>();
}

QSharedPointer<LogicDocument> FlowcoreCatalogue::load(const QString& path)
{
    return BaseObject::internaliseFile(m_Library.get(), path, nullptr).dynamicCast<LogicDocument>();
}

QSharedPointer<BaseObject> addNode(
    const QSharedPointer<ContainerObject>& container, const QString& type, const QString& name, int y)
{
    QSharedPointer<BaseObject> node = container->getMetaLibrary()->createObjectEx(type, QString());
    node->setName(name);
    node->setY(y);
    container->add(node);
    return node;
}

QSharedPointer<Connection> addWire(const QSharedPointer<LogicDocument>& document,
    const QSharedPointer<BaseObject>& source, const QString& sourceConnector, const QSharedPointer<BaseObject>& target,
    const QString& targetConnector, Connection::ConnectionType type)
{
    auto wire = document->getMetaLibrary()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
    // A wire stores the uuids of its ends, not pointers, so giving an end a new uuid detaches the
    // wire from it.
    wire->setSourceObject(source->getUuid());
    wire->setSourceConnector(sourceConnector);
    wire->setTargetObject(target->getUuid());
    wire->setTargetConnector(targetConnector);
    wire->setConnectionType(type);
    document->getConnectionContainer()->add(wire);
    return wire;
}

QString fixturePath(const QString& name)
{
    // Adjacent literals are joined by the compiler, so FLOWCORE_FIXTURES has to be defined as a
    // string literal.
    return QStringLiteral(FLOWCORE_FIXTURES "/") + name;
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
