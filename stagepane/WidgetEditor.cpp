/*
 * Builds graph nodes for a screen's widgets beside the logic nodes of the base editor. init()
 * watches the document's widget container, which reports to widgetAdded() and widgetRemoved(),
 * while logic objects arrive through nodeAdded(). Render functions get the same node kind on both
 * paths, so it does not matter under which of the two they live.
 */
#include "WidgetEditor.h"

#include "RenderFunctionNode.h"
#include "WidgetNode.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <MetaRenderFunction.h>
#include <MetaWidgetObject.h>
#include <WidgetDocument.h>

#include <QtDebug>

namespace {

const QString kWidgetContainer = QStringLiteral("_WidgetContainer");

// A null object gives false, so callers need not test first.
bool isRenderFunction(const QSharedPointer<BaseObject>& object)
{
    return object && object->getSafeType().dynamicCast<const MetaRenderFunction>();
}

} // namespace

WidgetEditor::WidgetEditor(QSharedPointer<WidgetDocument> document, QWidget* parent)
    : ActorEditor(document, parent)
{ }

WidgetEditor::~WidgetEditor() = default;

void WidgetEditor::init()
{
    const auto document = getLogicDocument();
    auto widgets = document ? document->findChildByType(kWidgetContainer).dynamicCast<ContainerObject>()
                            : QSharedPointer<ContainerObject>();
    // A missing container is not fatal: the base editor still starts below and only the widgets'
    // nodes are absent.
    if (widgets) {
        widgets->watchChildren(
            this, [this](QSharedPointer<BaseObject> widget) { widgetAdded(widget); },
            [this](QSharedPointer<BaseObject> widget) { widgetRemoved(widget); }, false);
    } else {
        qWarning() << "WidgetEditor: the document has no widget container; no widget is shown.";
    }
    ActorEditor::init();
}

// Only objects of a widget type are sent to the widget container; null and other types follow the
// base class. The result is null when the document or its container cannot be found.
QSharedPointer<ContainerObject> WidgetEditor::containerForNode(QSharedPointer<BaseObject> object)
{
    if (object && object->getSafeType().dynamicCast<const MetaWidgetObject>()) {
        const auto document = getLogicDocument();
        return document ? document->findChildByType(kWidgetContainer).dynamicCast<ContainerObject>()
                        : QSharedPointer<ContainerObject>();
    }
    return ActorEditor::containerForNode(object);
}

void WidgetEditor::nodeAdded(QSharedPointer<BaseObject> object)
{
    if (isRenderFunction(object))
        nodeAddedWidget(object, new RenderFunctionNode(object, this, nullptr));
    else
        LogicEditor::nodeAdded(object);
}

void WidgetEditor::widgetAdded(QSharedPointer<BaseObject> widget)
{
    if (!widget)
        return;
    if (isRenderFunction(widget))
        nodeAddedWidget(widget, new RenderFunctionNode(widget, this, nullptr));
    else
        nodeAddedWidget(widget, new WidgetNode(widget, this, nullptr));
}

void WidgetEditor::widgetRemoved(QSharedPointer<BaseObject> widget)
{
    if (!widget)
        return;
    widget->recurse(
        [this](QSharedPointer<BaseObject> object) {
            nodeRemoved(object);
            return true;
        },
        true);
}
