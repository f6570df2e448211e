/*
 * Makes a cut undoable: cutToString does the first removal and records the removed objects with
 * their containers in parents, and undo and later redos work from that map.
 */
#include "CommandCutLogic.h"

#include "LogicCommands.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicDocument.h>

CommandCutLogic::CommandCutLogic(
    QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects, QUndoCommand* parent)
    : QUndoCommand(parent)
    , document(document)
    , objects(objects)
{ }

CommandCutLogic::~CommandCutLogic() = default;

void CommandCutLogic::redo()
{
    if (!document)
        return;
    // QUndoStack calls redo as soon as the command is pushed, so the first call does the cut
    // itself.
    if (!done) {
        LogicCommands::setClipboardText(document->cutToString(objects, parents));
        done = true;
        return;
    }
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        it.key()->removeFromParent();
}

void CommandCutLogic::undo()
{
    if (!document)
        return;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        auto container = it.value().dynamicCast<ContainerObject>();
        // A container that no longer hangs under the document is passed over, and its objects stay
        // out.
        if (container && container->hasHierarchicalParent(document))
            container->add(it.key());
    }
}
