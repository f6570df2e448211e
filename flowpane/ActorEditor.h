#pragma once

#include "LogicEditor.h"

class ActorDocument;

// The logic editor of an actor document: besides the document's nodes it
// shows its actors and update functions, sends new ones to the actor
// container, and takes wires from outputs to variables.
class FLOWPANE_EXPORT ActorEditor : public LogicEditor
{
    Q_OBJECT

public:
    ActorEditor(QSharedPointer<ActorDocument> document, QWidget* parent = nullptr);
    ~ActorEditor() override;

    void init() override;
    bool allowOutputVariable() override;

protected:
    QSharedPointer<ContainerObject> containerForNode(QSharedPointer<BaseObject> object) override;
    void actorAdded(QSharedPointer<BaseObject> object);
};
