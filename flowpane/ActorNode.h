#pragma once

#include "ObjectNode.h"

class ActorEditor;

// The node of an actor in an actor document. While the actor is active its
// update and idle slots give way to an "Active" input; the lifecycle slots
// the runtime calls itself are never shown.
class FLOWPANE_EXPORT ActorNode : public ObjectNode
{
    Q_OBJECT

public:
    ActorNode(QSharedPointer<BaseObject> object, ActorEditor* editor, QGraphicsItem* parent = nullptr);
    ~ActorNode() override;

    void iterateInterfaces(std::function<void(const logicEditor::objectNode::InterfaceInfo&)> fn) const override;

protected:
    void prepareInterfaces() override;

private:
    bool isActive() const;
};
