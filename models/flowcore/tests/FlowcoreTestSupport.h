#pragma once

#include <ActorDocument.h>
#include <Connection.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>

#include <QSharedPointer>
#include <QString>

#include <memory>

// A catalogue with the logic model registered as the designer does it, plus
// one actor type (`TestTimer`, a container) and one update function
// (`TestTick`) of a pretend widget library.
class FlowcoreCatalogue
{
public:
    FlowcoreCatalogue();

    MetaLibrary* library() { return m_Library.get(); }

    QSharedPointer<LogicDocument> newDocument(const QString& type = QStringLiteral("_LogicDocument"));
    QSharedPointer<ActorDocument> newActorDocument();
    QSharedPointer<LogicDocument> load(const QString& path);

private:
    std::unique_ptr<MetaLibrary> m_Library;
};

// Adds a node of a type to a container of the document.
QSharedPointer<BaseObject> addNode(
    const QSharedPointer<ContainerObject>& container, const QString& type, const QString& name, int y = 0);
// Adds a wire between two nodes to the document's connection container.
QSharedPointer<Connection> addWire(const QSharedPointer<LogicDocument>& document,
    const QSharedPointer<BaseObject>& source, const QString& sourceConnector, const QSharedPointer<BaseObject>& target,
    const QString& targetConnector, Connection::ConnectionType type);

QString fixturePath(const QString& name);
QString readFile(const QString& path);
