/*
 * Adapts an actor's pins to its _active property. isActive reads the property afresh on each call;
 * prepareInterfaces uses it to decide whether to add an extra pin, and iterateInterfaces to decide
 * which pins reach the caller.
 */
#include "ActorNode.h"

#include "ActorEditor.h"

#include <BaseObject.h>
#include <MetaLogicObject.h>

using logicEditor::objectNode::InterfaceInfo;

ActorNode::ActorNode(QSharedPointer<BaseObject> object, ActorEditor* editor, QGraphicsItem* parent)
    : ObjectNode(object, editor, parent)
{
    temporaryLine = nullptr;
}

ActorNode::~ActorNode() = default;

bool ActorNode::isActive() const
{
    return object && object->getProperty(QStringLiteral("_active")).toBool();
}

void ActorNode::prepareInterfaces()
{
    const auto logic
        = object ? object->getSafeType().dynamicCast<const MetaLogicObject>() : QSharedPointer<const MetaLogicObject>();
    // Being active is not enough: an actor whose type has neither callback gets no extra pin.
    if (logic && isActive()
        && (logic->slotCallbacks.contains(QStringLiteral("Update"))
            || logic->slotCallbacks.contains(QStringLiteral("Idle")))) {
        InterfaceInfo active;
        active.interfaceType = Connection::InterfaceInput;
        active.name = QStringLiteral("_active");
        active.label = QStringLiteral("Active");
        active.leftConnectable = true;
        active.rightConnectable = false;
        active.color = QColor(33, 185, 223);
        addInterface(active);
    }
    ObjectNode::prepareInterfaces();
}

void ActorNode::iterateInterfaces(std::function<void(const InterfaceInfo&)> fn) const
{
    // Read once, so one pass judges its pins by the same state. With pins Start, Update and Reset,
    // an active actor passes on Reset alone, an inactive one Update and Reset.
    const bool active = isActive();
    ObjectNode::iterateInterfaces([fn, active](const InterfaceInfo& pin) {
        if (pin.name == QLatin1String("Initialize") || pin.name == QLatin1String("Start")
            || pin.name == QLatin1String("End"))
            return;
        if (active && (pin.name == QLatin1String("Update") || pin.name == QLatin1String("Idle")))
            return;
        fn(pin);
    });
}
