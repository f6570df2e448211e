/*
 * Builds the pins a widget's node shows in the logic editor and filters them whenever they are
 * enumerated. prepareInterfaces adds the widget's own pins and then hands over to ObjectNode for
 * the rest. iterateInterfaces wraps the caller's visitor, so a lifecycle event is skipped during
 * enumeration and not removed from the node.
 */
#include "WidgetNode.h"

#include <BaseObject.h>
#include <Connection.h>

using logicEditor::objectNode::InterfaceInfo;

WidgetNode::WidgetNode(QSharedPointer<BaseObject> object, LogicEditor* editor, QGraphicsItem* parent)
    : ObjectNode(object, editor, parent)
{
    temporaryLine = nullptr;
}

WidgetNode::~WidgetNode() = default;

const QStringList& WidgetNode::standardEvents()
{
    static const QStringList events{QStringLiteral("Initialize"), QStringLiteral("Start"), QStringLiteral("Enable"),
        QStringLiteral("Update"), QStringLiteral("Render"), QStringLiteral("Idle"), QStringLiteral("Disable"),
        QStringLiteral("End")};
    return events;
}

void WidgetNode::prepareInterfaces()
{
    InterfaceInfo pointer;
    pointer.interfaceType = Connection::InterfaceOutput;
    pointer.name = QStringLiteral("_context");
    pointer.label = tr("Pointer");
    pointer.leftConnectable = false;
    pointer.rightConnectable = true;
    pointer.color = QColor(224, 41, 36);
    addInterface(pointer);

    // Without an object the string stays empty, so the node gets the pointer pin but neither of
    // the two lazy slots.
    const QString allocation = object ? object->getProperty(QStringLiteral("_allocation")).toString() : QString();
    if (allocation == QLatin1String("Lazy") || allocation == QLatin1String("Lazy Persistent")) {
        const struct
        {
            const char* name;
            QString label;
        } lazySlots[] = {{"_activate", tr("Activate")}, {"_destroy", tr("Destroy")}};
        for (const auto& slot : lazySlots) {
            InterfaceInfo pin;
            pin.interfaceType = Connection::InterfaceSlot;
            pin.name = QLatin1String(slot.name);
            pin.label = slot.label;
            pin.leftConnectable = true;
            pin.rightConnectable = true;
            pin.color = QColor(204, 204, 204);
            addInterface(pin);
        }
    }
    // The base runs last so that the pins added above come before its own.
    ObjectNode::prepareInterfaces();
}

void WidgetNode::iterateInterfaces(std::function<void(const InterfaceInfo&)> fn) const
{
    const QStringList& hidden = standardEvents();
    // The list may be captured by reference because it is a function-local static that outlives
    // this call. Pins are matched by name, not by label.
    ObjectNode::iterateInterfaces([fn, &hidden](const InterfaceInfo& pin) {
        if (!hidden.contains(pin.name))
            fn(pin);
    });
}

void WidgetNode::onPropertyChanged(BaseObject* sender, const QString& name, const QVariant& value)
{
    ObjectNode::onPropertyChanged(sender, name, value);
}
