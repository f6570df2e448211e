#pragma once

#include "flowpane_export.h"

#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QUndoCommand>

class BaseObject;
class LogicDocument;

// Cuts nodes (and the wires the document removes with them) to the
// clipboard. The first redo writes the clipboard; later redos and undos only
// move the recorded objects out of and back into their containers.
class FLOWPANE_EXPORT CommandCutLogic : public QUndoCommand
{
public:
    CommandCutLogic(
        QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects, QUndoCommand* parent);
    ~CommandCutLogic() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<LogicDocument> document;
    QSet<QSharedPointer<BaseObject>> objects;
    bool done = false;
    QMap<QSharedPointer<BaseObject>, QSharedPointer<BaseObject>> parents;
};
