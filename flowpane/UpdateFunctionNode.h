#pragma once

#include "ObjectNode.h"

class ActorEditor;

// The node of an update function in an actor document: it can be called by
// a wire only while it is not active (an active one runs every frame).
class FLOWPANE_EXPORT UpdateFunctionNode : public ObjectNode
{
    Q_OBJECT

public:
    UpdateFunctionNode(QSharedPointer<BaseObject> object, ActorEditor* editor, QGraphicsItem* parent = nullptr);
    ~UpdateFunctionNode() override;

    void iterateInterfaces(std::function<void(const logicEditor::objectNode::InterfaceInfo&)> fn) const override;
};
