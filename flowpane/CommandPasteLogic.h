#pragma once

#include "flowpane_export.h"

#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QUndoCommand>

class BaseObject;
class LogicDocument;

// Records a paste that has already happened: the first redo notes where the
// pasted objects went, undo takes them out, later redos put them back.
class FLOWPANE_EXPORT CommandPasteLogic : public QUndoCommand
{
public:
    CommandPasteLogic(
        QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects, QUndoCommand* parent);
    ~CommandPasteLogic() override;

    void undo() override;
    void redo() override;

private:
    QSharedPointer<LogicDocument> document;
    QSet<QSharedPointer<BaseObject>> objects;
    bool done = false;
    QMap<QSharedPointer<BaseObject>, QSharedPointer<BaseObject>> parents;
};
