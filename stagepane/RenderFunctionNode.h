#pragma once

#include "stagepane_export.h"

#include <ObjectNode.h>

class WidgetEditor;

// The node of a render function in a widget or page editor: a drawing call
// that can be called by a wire only while it is not active (an active one
// draws every frame by itself).
class STAGEPANE_EXPORT RenderFunctionNode : public ObjectNode
{
    Q_OBJECT

public:
    RenderFunctionNode(QSharedPointer<BaseObject> object, WidgetEditor* editor, QGraphicsItem* parent = nullptr);
    ~RenderFunctionNode() override;

    void iterateInterfaces(std::function<void(const logicEditor::objectNode::InterfaceInfo&)> fn) const override;
};
