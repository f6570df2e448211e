/*
 * Forwards the base node's pins to the caller, leaving out "_call" while the object's "_active"
 * property is true.
 */
#include "RenderFunctionNode.h"

#include "WidgetEditor.h"

#include <BaseObject.h>

using logicEditor::objectNode::InterfaceInfo;

RenderFunctionNode::RenderFunctionNode(QSharedPointer<BaseObject> object, WidgetEditor* editor, QGraphicsItem* parent)
    : ObjectNode(object, editor, parent)
{ }

RenderFunctionNode::~RenderFunctionNode() = default;

void RenderFunctionNode::iterateInterfaces(std::function<void(const InterfaceInfo&)> fn) const
{
    // Read anew on each call; a null object counts as inactive and keeps the pin.
    const bool active = object && object->getProperty(QStringLiteral("_active")).toBool();
    ObjectNode::iterateInterfaces([fn, active](const InterfaceInfo& pin) {
        if (active && pin.name == QLatin1String("_call"))
            return;
        fn(pin);
    });
}
