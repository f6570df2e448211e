/*
 * Keeps the actors of a logic document in a container of their own, beside the node graph.
 * Validation lets the base class do its part, gathers actors from the graph into that container
 * and then drops the start and end wires of older documents, a step that relies on the actors
 * having been moved already. Visiting the nodes covers both places, so callers that know only the
 * base class meet the actors too. Registration makes the document type and the container type
 * available through factories in the library.
 */
#include "ActorDocument.h"

#include "Connection.h"
#include "MetaActorObject.h"
#include "MetaUpdateFunction.h"
#include "YSortedContainerObject.h"

#include <MetaLibrary.h>
#include <UuidLookup.h>

#include <QIcon>

namespace {

// Serves both as the type name in the library and as the name by which the document finds its
// container, so the two uses cannot drift apart.
const QString kActorContainer = QStringLiteral("_ActorContainer");
// Before this version actors were started and ended through wires.
constexpr int kActorWiresBelow = 30102;

// Goes by the class of the type description, not by the type's name. An object without a type
// gives a null pointer, both casts stay null and the answer is false.
bool isActor(const QSharedPointer<BaseObject>& object)
{
    const QSharedPointer<const MetaObject> type = object->getSafeType();
    return type.dynamicCast<const MetaActorObject>() || type.dynamicCast<const MetaUpdateFunction>();
}

} // namespace

ActorDocument::ActorDocument(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : LogicDocument(library, typeName, superTypeName)
{ }

ActorDocument::ActorDocument(const ActorDocument& other) = default;

ActorDocument& ActorDocument::operator=(const ActorDocument& other) = default;

ActorDocument::~ActorDocument() = default;

void ActorDocument::validate()
{
    LogicDocument::validate();
    QSharedPointer<ContainerObject> actors = findOrCreateContainer(kActorContainer);

    // Actors that stray into the node graph belong in the actor container,
    // switched off until the user starts them.
    QList<QSharedPointer<BaseObject>> strays;
    // The walk only collects. Moving an actor from inside the callback would change the containers
    // while they are being walked.
    getNodeContainer()->recurse(
        [&strays](QSharedPointer<BaseObject> object) {
            if (isActor(object))
                strays.append(object);
            return true;
        },
        false);
    for (const QSharedPointer<BaseObject>& actor : strays) {
        // The list holds a shared pointer to the actor, which keeps it alive between leaving its
        // old parent and joining the container.
        actor->removeFromParent();
        actor->setProperty(QStringLiteral("_active"), false);
        actors->add(actor);
    }

    UuidLookup* lookup = getUuidLookup();
    // A version of 30101 has its wires cleaned, 30102 does not. A version that does not convert to
    // a number reads as 0 and so counts as old.
    if (getProperty(QStringLiteral("_version")).toInt() < kActorWiresBelow && lookup) {
        QList<QSharedPointer<Connection>> obsolete;
        for (const QSharedPointer<BaseObject>& object : getConnectionContainer()->recursive(true, false)) {
            auto connection = object.dynamicCast<Connection>();
            if (!connection)
                continue;
            QSharedPointer<BaseObject> target = lookup->get(connection->getTargetObject());
            const QString connector = connection->getTargetConnector();
            // Only the target end is looked at; a wire that leaves an actor stays. Actors moved a
            // moment ago are already below the container and so count as well.
            if (target && target->hasHierarchicalParent(actors)
                && (connector == QLatin1String("Start") || connector == QLatin1String("End")))
                obsolete.append(connection);
        }
        for (const QSharedPointer<Connection>& connection : obsolete)
            connection->removeFromParent();
    }
}

void ActorDocument::iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visitor)
{
    LogicDocument::iterateNodes(visitor);
    visitBelow(findContainer(kActorContainer), visitor);
}

void ActorDocument::registerMetaObjects(MetaLibrary* library)
{
    const QString documentName = QStringLiteral("_ActorDocument");
    if (!library->get(documentName)) {
        // Derived from the logic document type, which is registered first.
        QSharedPointer<MetaObject> meta = library->clone(QStringLiteral("_LogicDocument"));
        // Leaves before the container type is registered too. Nothing has been added by then, so a
        // later call starts afresh.
        if (!meta)
            return;
        meta->factory = [](const MetaLibrary* lib, const QString& typeName, const QString& superTypeName) {
            auto* document = new ActorDocument(lib, typeName, superTypeName);
            // Taken before init(), so that a reference which init() might take and release is not
            // the last one to the document.
            QSharedPointer<BaseObject> shared = document->getSharedPointer();
            document->init();
            return shared;
        };
        meta->icon = QIcon(QStringLiteral(":/icons/sticky-note.png"));
        library->add(documentName, documentName, meta);
    }
    if (!library->get(kActorContainer)) {
        auto meta = QSharedPointer<MetaObject>::create();
        meta->displayName = QStringLiteral("Actors");
        meta->icon = QIcon(QStringLiteral(":/icons/sticky-notes-stack.png"));
        meta->factory = [](const MetaLibrary* lib, const QString& typeName, const QString& superTypeName) {
            return (new YSortedContainerObject(lib, typeName, superTypeName))->getSharedPointer();
        };
        library->add(kActorContainer, kActorContainer, meta);
    }
}
