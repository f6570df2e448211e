/*
 * Narrows the pin list of the base class: a wrapping callback drops `_call` while the object's
 * `_active` is true and hands other pins on unchanged, in the same order.
 */
#include "UpdateFunctionNode.h"

#include "ActorEditor.h"

#include <BaseObject.h>

using logicEditor::objectNode::InterfaceInfo;

UpdateFunctionNode::UpdateFunctionNode(QSharedPointer<BaseObject> object, ActorEditor* editor, QGraphicsItem* parent)
    : ObjectNode(object, editor, parent)
{ }

UpdateFunctionNode::~UpdateFunctionNode() = default;

void UpdateFunctionNode::iterateInterfaces(std::function<void(const InterfaceInfo&)> fn) const
{
    // Without an object the node counts as inactive and `_call` stays.
    const bool active = object && object->getProperty(QStringLiteral("_active")).toBool();
    ObjectNode::iterateInterfaces([fn, active](const InterfaceInfo& pin) {
        if (pin.name == QLatin1String("_call") && active)
            return;
        fn(pin);
    });
}
