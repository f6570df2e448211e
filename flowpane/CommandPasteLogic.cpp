/*
 * Makes a finished paste undoable by recording each pasted object's parent, detaching the objects
 * on undo and adding them to those parents again on redo.
 */
#include "CommandPasteLogic.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicDocument.h>

CommandPasteLogic::CommandPasteLogic(
    QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects, QUndoCommand* parent)
    : QUndoCommand(parent)
    , document(document)
    , objects(objects)
{ }

CommandPasteLogic::~CommandPasteLogic() = default;

void CommandPasteLogic::redo()
{
    // QUndoStack calls redo on push, when the objects are already in place, so this call must not
    // add them again. The parents have to be read now because undo detaches the objects.
    if (!done) {
        // The paste itself has happened: remember where everything went.
        for (const auto& object : qAsConst(objects))
            parents.insert(object, object->getParent());
        done = true;
        return;
    }
    if (!document)
        return;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        auto container = it.value().dynamicCast<ContainerObject>();
        if (container && container->hasHierarchicalParent(document))
            container->add(it.key());
    }
}

void CommandPasteLogic::undo()
{
    for (const auto& object : qAsConst(objects))
        object->removeFromParent();
}
