/*
 * Lets widgets of one document be re-parented by drag and drop inside the project tree, on top of
 * the drags the base browser handles. startDrag() packs the UUID of the selection's document into
 * the mime data, not the objects themselves; dragMoveEvent() and dropEvent() compare it with the
 * target's document. On a drop the objects are read again from this browser's selection, so the
 * selection is checked a second time before the undo commands are built.
 */
#include "ScreenProjectBrowser.h"

#include "CommandAddObject.h"
#include "UndoPush.h"

#include "WidgetDocument.h"

#include "BaseObject.h"
#include "ContainerObject.h"
#include "MetaObject.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUndoCommand>

const char* const ScreenProjectBrowser::widgetSelectionMime = "vnd.halvorn.kro4.widget-selection";

namespace {

// The widget container of the object's document; null when the object does
// not belong to a widget or page document.
QSharedPointer<ContainerObject> widgetContainerOf(const QSharedPointer<BaseObject>& object)
{
    auto document = object->getRoot().dynamicCast<WidgetDocument>();
    if (!document)
        return {};
    return document->getWidgetContainer();
}

bool insideWidgetContainer(const QSharedPointer<BaseObject>& object)
{
    QSharedPointer<ContainerObject> container = widgetContainerOf(object);
    return container && object->hasHierarchicalParent(container);
}

} // namespace

ScreenProjectBrowser::ScreenProjectBrowser(const MetaLibrary* library, QWidget* parent)
    : ProjectBrowser(library, parent)
{ }

ScreenProjectBrowser::~ScreenProjectBrowser() = default;

// The first object fixes the container the others must lie below, so a selection spanning two
// documents is refused, as is one with a single locked object. The empty case returns early
// because first() needs an element.
bool ScreenProjectBrowser::widgetsDraggable(const QList<QSharedPointer<BaseObject>>& selection)
{
    if (selection.isEmpty())
        return false;
    QSharedPointer<ContainerObject> container = widgetContainerOf(selection.first());
    if (!container)
        return false;
    for (const QSharedPointer<BaseObject>& object : selection) {
        if (object->isLocked() || !object->hasHierarchicalParent(container))
            return false;
    }
    return true;
}

// Refuses a target nested in a selected widget: moving A into its own child B would make A its own
// ancestor.
bool ScreenProjectBrowser::targetOutsideSelection(
    const QSharedPointer<BaseObject>& target, const QList<QSharedPointer<BaseObject>>& selection)
{
    for (const QSharedPointer<BaseObject>& object : selection) {
        if (target->hasHierarchicalParent(object))
            return false;
    }
    return true;
}

// The payload must equal the UUID of the target's document, so a drag begun in another document is
// refused even over a suitable container.
bool ScreenProjectBrowser::targetAccepts(const QMimeData* data, const QSharedPointer<BaseObject>& target)
{
    if (!data || !target || target->isLocked() || !target.dynamicCast<ContainerObject>())
        return false;
    if (!insideWidgetContainer(target))
        return false;
    const QString payload = QString::fromUtf8(data->data(QString::fromLatin1(widgetSelectionMime)));
    return payload == target->getRoot()->getUuid().toString();
}

QMimeData* ScreenProjectBrowser::widgetDragData(const QList<QSharedPointer<BaseObject>>& selection)
{
    // Passing this check also means the selection is not empty, which first() below relies on.
    if (!widgetsDraggable(selection))
        return nullptr;
    const QSharedPointer<BaseObject>& first = selection.first();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(widgetSelectionMime), first->getRoot()->getUuid().toString().toUtf8());
    data->setText(first->getName());
    return data;
}

void ScreenProjectBrowser::startDrag(Qt::DropActions supportedActions)
{
    const QList<QSharedPointer<BaseObject>> selection = selectedObjects();
    // Without the move action, or with a selection that cannot move as widgets, no data is built
    // and the base class starts its own drag.
    QMimeData* data = (supportedActions & Qt::MoveAction) ? widgetDragData(selection) : nullptr;
    if (!data) {
        ProjectBrowser::startDrag(supportedActions);
        return;
    }
    const QPixmap pixmap = selection.first()->getSafeType()->icon.pixmap(16, 16);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    drag->exec(Qt::MoveAction);
}

void ScreenProjectBrowser::dragEnterEvent(QDragEnterEvent* event)
{
    // On entry the format alone decides; whether the object under the mouse takes the widgets is
    // settled at each move.
    if (event->mimeData()->hasFormat(QString::fromLatin1(widgetSelectionMime))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    ProjectBrowser::dragEnterEvent(event);
}

void ScreenProjectBrowser::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(widgetSelectionMime))) {
        QSharedPointer<BaseObject> target = getObjectAt(event->pos());
        if (target && targetAccepts(event->mimeData(), target)) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
            return;
        }
    }
    ProjectBrowser::dragMoveEvent(event);
}

void ScreenProjectBrowser::dropEvent(QDropEvent* event)
{
    QSharedPointer<BaseObject> target;
    if (event->mimeData()->hasFormat(QString::fromLatin1(widgetSelectionMime)))
        target = getObjectAt(event->pos());
    if (!target || !targetAccepts(event->mimeData(), target)) {
        ProjectBrowser::dropEvent(event);
        return;
    }
    auto container = target.dynamicCast<ContainerObject>();
    const QList<QSharedPointer<BaseObject>> selection = selectedObjects();
    // targetAccepts() compared only documents, so the selection itself is tested here. A failure
    // ignores the drop instead of passing it to the base class.
    if (!widgetsDraggable(selection) || !targetOutsideSelection(target, selection)
        || selection.first()->getRoot() != target->getRoot()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // One step on the document's stack; each command's undo puts its widget
    // back under its previous container.
    auto* gesture = new QUndoCommand(QCoreApplication::translate("ScreenProjectBrowser", "Re-order Widgets"));
    // With the gesture as their parent the commands are its children: Qt undoes them in reverse
    // order and deletes them with it.
    for (const QSharedPointer<BaseObject>& object : selection)
        new CommandAddObject(container, object, gesture);
    UndoPush::push(target, gesture);
}
