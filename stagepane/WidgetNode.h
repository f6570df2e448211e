#pragma once

#include "stagepane_export.h"

#include <ObjectNode.h>

// The node of a widget or a page in a widget, page or application editor. It
// leads with a pointer output to the widget itself and, for a lazily
// allocated widget, the slots that create and free it; the eight lifecycle
// events the runtime drives itself are never offered for wiring.
class STAGEPANE_EXPORT WidgetNode : public ObjectNode
{
    Q_OBJECT

public:
    WidgetNode(QSharedPointer<BaseObject> object, LogicEditor* editor, QGraphicsItem* parent = nullptr);
    ~WidgetNode() override;

    void iterateInterfaces(std::function<void(const logicEditor::objectNode::InterfaceInfo&)> fn) const override;

    // The lifecycle events no widget node shows.
    static const QStringList& standardEvents();

protected slots:
    void onPropertyChanged(BaseObject* sender, const QString& name, const QVariant& value) override;

protected:
    void prepareInterfaces() override;
};
