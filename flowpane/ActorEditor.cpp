/*
 * Puts a document's actors and update functions on the canvas beside the nodes that the base
 * editor handles. init looks up the _ActorContainer child and watches it: additions pass through
 * actorAdded, which picks the kind of node to build, and removals go to nodeRemoved.
 * containerForNode looks up the same container when it is asked where an actor or update function
 * belongs.
 */
#include "ActorEditor.h"

#include "ActorNode.h"
#include "UpdateFunctionNode.h"

#include <ActorDocument.h>
#include <BaseObject.h>
#include <ContainerObject.h>
#include <MetaActorObject.h>
#include <MetaUpdateFunction.h>

ActorEditor::ActorEditor(QSharedPointer<ActorDocument> document, QWidget* parent)
    : LogicEditor(document, parent)
{ }

ActorEditor::~ActorEditor() = default;

void ActorEditor::init()
{
    const auto document = getLogicDocument();
    // A missing document, or a child that is not a ContainerObject, gives null here; the watch is
    // then skipped and the base init still runs.
    auto actors = document ? document->findChildByType(QStringLiteral("_ActorContainer")).dynamicCast<ContainerObject>()
                           : QSharedPointer<ContainerObject>();
    // Actors come first, so they are in the scene before the nodes and wires.
    if (actors) {
        actors->watchChildren(
            this, [this](QSharedPointer<BaseObject> object) { actorAdded(object); },
            [this](QSharedPointer<BaseObject> object) { nodeRemoved(object); }, false);
    }
    LogicEditor::init();
}

bool ActorEditor::allowOutputVariable()
{
    return true;
}

QSharedPointer<ContainerObject> ActorEditor::containerForNode(QSharedPointer<BaseObject> object)
{
    const auto type = object ? object->getSafeType() : QSharedPointer<const MetaObject>();
    // A null object has a null type, so both casts fail and the base class decides.
    if (type.dynamicCast<const MetaActorObject>() || type.dynamicCast<const MetaUpdateFunction>()) {
        const auto document = getLogicDocument();
        return document ? document->findChildByType(QStringLiteral("_ActorContainer")).dynamicCast<ContainerObject>()
                        : QSharedPointer<ContainerObject>();
    }
    return LogicEditor::containerForNode(object);
}

void ActorEditor::actorAdded(QSharedPointer<BaseObject> object)
{
    if (!object)
        return;
    if (object->getSafeType().dynamicCast<const MetaUpdateFunction>())
        nodeAddedWidget(object, new UpdateFunctionNode(object, this, nullptr));
    else
        nodeAddedWidget(object, new ActorNode(object, this, nullptr));
}
