/*
 * Shows the frames of a running program as the backdrop of a graphics scene and lets the user edit
 * the widgets as outline items above it. One scene serves editing, a second one simulation, where
 * the mouse becomes touch input. Two sync numbers exchanged with the portal decide from when on
 * frames are taken. A watch on the widget container keeps widgetViews, the map from objects to
 * outlines, up to date; selection, drops and the context menu work through that map.
 * currentSelection mirrors the edit scene's selection and must change together with it.
 */
#include "WidgetLayoutDesigner.h"

#include "WidgetSelection.h"
#include "WidgetView.h"

#include <BaseObject.h>
#include <CommandSetProperty.h>
#include <ContainerObject.h>
#include <LogicEditor.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaWidgetObject.h>
#include <SimPortal.h>
#include <UndoPush.h>
#include <WidgetDocument.h>

#include <QContextMenuEvent>
#include <QDebug>
#include <QDragEnterEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QUndoStack>

#include <algorithm>
#include <cfloat>

namespace {

const QString kContainerType = QStringLiteral("_WidgetContainer");

double zOf(const QSharedPointer<BaseObject>& object)
{
    // Read at float precision, the same precision in which dropEvent() and pushZ() store it, so a
    // stored value compares equal when it is read back.
    return object->getProperty(QStringLiteral("_z")).toFloat();
}

// A widget's own rectangle in its parent, by the roles of its type; false
// when its type lacks one of them.
bool localRect(const QSharedPointer<BaseObject>& widget, QRectF& rect)
{
    const auto type = widget ? widget->getSafeType() : QSharedPointer<const MetaObject>();
    if (!type)
        return false;
    const QString* x = type->findEditRole(MetaProperty::RoleX);
    const QString* y = type->findEditRole(MetaProperty::RoleY);
    const QString* width = type->findEditRole(MetaProperty::RoleWidth);
    const QString* height = type->findEditRole(MetaProperty::RoleHeight);
    // All four roles are needed. Callers that get true may therefore dereference the role names of
    // this type without testing them again, as placeBesideOriginals() does.
    if (!x || !y || !width || !height)
        return false;
    rect = QRectF(widget->getProperty(*x).toReal(), widget->getProperty(*y).toReal(),
        widget->getProperty(*width).toReal(), widget->getProperty(*height).toReal());
    return true;
}

} // namespace

// How much is wired depends on what is passed in. Without a document the canvas only plays the
// simulation; without an undo stack it shows the edit scene but takes no drops, watches no widgets
// and has no selection frame.
WidgetLayoutDesigner::WidgetLayoutDesigner(
    QSharedPointer<WidgetDocument> document, LogicEditor* logicEditor, SimPortal* portal, QWidget* parent)
    : InteractiveGraphicsView(parent)
    , document(document)
    , logicEditor(logicEditor)
    , selection(nullptr)
    , portal(portal)
    , metaLibrary(nullptr)
    , undoStack(nullptr)
    , leftButtonDown(true)
    , touching(false)
    , touchPending(false)
    , mouseX(0)
    , mouseY(0)
    , touchX(0)
    , touchY(0)
    , syncIdA(0)
    , syncIdB(0)
    , syncState(0)
    , requestBOwed(false)
    , framePending(false)
    , updateWanted(false)
{
    editScene = new QGraphicsScene(this);
    editScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    editFrame = editScene->addPixmap(QPixmap());
    editFrame->setZValue(-2e8);
    simulationScene = new QGraphicsScene(this);
    simulationScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    simulationFrame = simulationScene->addPixmap(QPixmap());
    simulationFrame->setZValue(-2e8);
    setScene(editScene);
    // With this mode a change in a scene does not repaint the view. Code that alters something
    // visible has to set updateWanted, which graphics() honours at its next frame in step, or call
    // viewport()->update() itself.
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { wantUpdate(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { wantUpdate(); });

    if (portal) {
        connect(portal, &SimPortal::buildStatus, this, [this](uint status) {
            if (status == 1)
                setCursor(Qt::BusyCursor);
            else
                unsetCursor();
        });
        connect(portal, &SimPortal::graphics, this, &WidgetLayoutDesigner::graphics);
        connect(portal, &SimPortal::resSyncInt, this, &WidgetLayoutDesigner::onSync);
        // The two numbers of the handshake in onSync(). Without a portal both ids and syncState
        // stay 0, so the test in graphics() finds the canvas in step.
        syncIdA = portal->makeSyncInt();
        syncIdB = portal->makeSyncInt();
    }

    if (!this->document) {
        setScene(simulationScene);
        setInteractive(false);
        return;
    }
    metaLibrary = this->document->getMetaLibrary();
    undoStack = this->document->getUndoStack();
    // selection is still null on this path and on the one above, which is why later code tests it
    // before use.
    if (!undoStack)
        return;

    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    connect(editScene, &QGraphicsScene::selectionChanged, this, &WidgetLayoutDesigner::setSelectedItems);
    // The document's own property drives the mode, so code that wants to switch it sets the
    // property rather than calling modeSwitch().
    this->document->watchProperty(QStringLiteral("simulation"), this,
        [this](BaseObject*, const QString&, const QVariant& value) { modeSwitch(value.toBool()); });
    if (QSharedPointer<BaseObject> container = this->document->findChildByType(kContainerType)) {
        container->watchChildren(
            this, [this](QSharedPointer<BaseObject> w) { addedWidget(w); },
            [this](QSharedPointer<BaseObject> w) { removedWidget(w); }, true);
    }
    if (metaLibrary) {
        // A changed type may give its widgets other roles or another look, so outlines are rebuilt
        // when a type in use changes.
        connect(metaLibrary, &MetaLibrary::metaObjectChanged, this,
            [this](const QString& name, QSharedPointer<MetaObject const>) { rebuildItems(name); });
    }
    selection = new WidgetSelection(this);
    editScene->addItem(selection);
}

WidgetLayoutDesigner::~WidgetLayoutDesigner()
{
    // Cleared while the handler is still connected, so listeners are told of the deselection. The
    // two disconnects after it keep the teardown below from running the handler or sending
    // signals.
    editScene->clearSelection();
    disconnect(editScene, &QGraphicsScene::selectionChanged, this, &WidgetLayoutDesigner::setSelectedItems);
    disconnect(this, nullptr, nullptr, nullptr);
    // The items hold watches on the document's objects; they go before the
    // objects may.
    if (selection) {
        editScene->removeItem(selection);
        delete selection;
        selection = nullptr;
    }
    highlightedContainer.clear();
    currentSelection.clear();
    // Deleting a graphics item deletes its children too, and the map lists parents and children
    // alike. Detaching them all first lets the second loop delete each outline exactly once; in a
    // single loop, a nested one could already be gone when its turn came.
    for (WidgetView* view : widgetViews) {
        if (view->scene())
            view->setParentItem(nullptr);
    }
    for (WidgetView* view : widgetViews) {
        if (view->scene())
            editScene->removeItem(view);
        delete view;
    }
    widgetViews.clear();
    document.clear();
}

QString WidgetLayoutDesigner::newObjectFormat()
{
    return LogicEditor::newObjectFormat();
}

QPixmap WidgetLayoutDesigner::currentPixmap() const
{
    // The interactive flag doubles as the mode: set for editing, clear for simulation.
    return isInteractive() ? editFrame->pixmap() : simulationFrame->pixmap();
}

// --- Mode, sync and frames --------------------------------------------------

void WidgetLayoutDesigner::modeSwitch(bool simulation)
{
    // A repeated value ends at the test below, so a touch in progress is not cut off by a switch
    // to the mode already active.
    const bool wanted = !simulation;
    if (isInteractive() == wanted)
        return;
    // A gesture on the edit scene would never see its release once the
    // canvas stops forwarding the mouse: end it now.
    if (!wanted) {
        if (QGraphicsItem* grabber = editScene->mouseGrabberItem())
            grabber->ungrabMouse();
    }
    setInteractive(wanted);
    touching = false;
    // A touch that was never sent must not press the screen later, in
    // another mode or at wherever the mouse moves next.
    touchPending = false;
    if (wanted) {
        // Frees the simulation's last frame; the edit scene shows the one it kept until graphics()
        // stores a new one there.
        simulationFrame->setPixmap(QPixmap());
        setScene(editScene);
    } else {
        // Hands the edit frame over, so that the simulation does not open on an empty canvas
        // before its first frame arrives.
        simulationFrame->setPixmap(editFrame->pixmap());
        setScene(simulationScene);
    }
    viewport()->update();
}

void WidgetLayoutDesigner::requestSync(int id)
{
    if (portal)
        portal->setSyncInt(id);
}

void WidgetLayoutDesigner::onSync(int id)
{
    // Frames count only after reply A and then reply B. A reply B that does not follow A is out of
    // order: the state goes to A and A is requested again. From state 0, for instance, an early B
    // leads to A being asked, its reply to B being asked, and the next B to state B.
    if (id == syncIdB && syncState != syncIdA) {
        syncState = syncIdA;
        requestBOwed = false;
        requestSync(syncIdA);
    } else {
        // Any other number is stored as it comes. If it is neither A nor B, graphics() sees that
        // the canvas is out of step and asks for A again.
        syncState = id;
        requestBOwed = false;
    }
    if (id == syncIdA) {
        // While hidden the canvas takes no frames, so the request for B is only noted here;
        // graphics() sends it at the first frame after the canvas is visible again.
        if (isVisible())
            requestSync(syncIdB);
        else
            requestBOwed = true;
    }
}

void WidgetLayoutDesigner::graphics(const QPixmap& pixmap, bool changed, bool)
{
    // Returns before framePending is set: a frame that arrives while hidden is neither stored nor
    // remembered.
    if (!isVisible())
        return;
    // Until reply B is in, frames may still belong to an earlier state of the program. They are
    // not shown, only noted in framePending, so that the first frame in step is taken even if it
    // is reported as unchanged.
    if (syncState != syncIdB) {
        if (syncState != syncIdA) {
            requestSync(syncIdA);
        } else if (requestBOwed) {
            // Reply A was taken while hidden: ask for B now, else the canvas
            // would wait for it forever.
            requestBOwed = false;
            requestSync(syncIdB);
        }
        framePending = true;
        return;
    }
    // Touch state goes out once per frame. Of a click pressed and released between two frames
    // touching is already false, but touchPending is still set: the next frame sends the press and
    // clears it, and the frame after that sends the reset.
    const bool touchHeld = !isInteractive() && (touching || touchPending);
    if (touchHeld && touchX >= 0 && touchX < pixmap.width() && touchY >= 0 && touchY < pixmap.height()) {
        touchPending = false;
        if (portal)
            portal->touchSetXY(0, touchX, touchY, 0);
    } else if (portal) {
        // Also reached in edit mode and when the held mouse is outside the frame, so dragging off
        // the screen lifts the touch, and dragging back in presses it again.
        portal->touchResetXY(0);
    }
    // A frame kept while out of step (the first of a restarted program, say)
    // is taken now although this one is unchanged; the viewport does not
    // follow the scene by itself, so it is asked to show it too.
    const bool taken = changed || framePending;
    if (taken) {
        QGraphicsPixmapItem* target = isInteractive() ? editFrame : simulationFrame;
        const bool sizeChanged = target->pixmap().size() != pixmap.size();
        target->setPixmap(pixmap);
        // Resetting the scene rectangle and telling listeners is needed only when the frame's
        // dimensions differ, as with the first frame on an empty pixmap.
        if (sizeChanged) {
            setSceneRect(QRectF(pixmap.rect()));
            emit screenSizeChanged(pixmap.width(), pixmap.height());
        }
    }
    if (taken || updateWanted) {
        viewport()->update();
        updateWanted = false;
    }
    // Sent for unchanged frames too: the ruler layout syncs on it, and the mouse mark and scroll
    // offsets have to move even when the picture stands still.
    emit redrawn();
    framePending = false;
}

// --- Mouse and keys ---------------------------------------------------------

void WidgetLayoutDesigner::storeMousePos(const QPoint& viewPos)
{
    // The frame lies at the scene's origin in its own pixels, so scene coordinates are screen
    // coordinates. At zoom 2 and without scrolling, viewport point (50, 30) gives (25, 15).
    // Fractions are cut toward zero. The touch point follows only while the button is held, which
    // leaves a pending click where it was.
    const QPointF p = mapToScene(viewPos);
    mouseX = int(p.x());
    mouseY = int(p.y());
    if (touching) {
        touchX = mouseX;
        touchY = mouseY;
    }
}

void WidgetLayoutDesigner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right press never changes the selection; during a drag of the
        // selection or of a handle it reaches that item, which cancels.
        QGraphicsItem* grabber = scene() ? scene()->mouseGrabberItem() : nullptr;
        if (grabber && (grabber == selection || grabber->parentItem() == selection) && selection)
            QGraphicsView::mousePressEvent(event);
        event->accept();
        return;
    }
    // Pressing may change the selection or start a drag, and nothing repaints by itself, so a
    // repaint is booked for the next frame.
    if (event->button() == Qt::LeftButton) {
        leftButtonDown = true;
        updateWanted = true;
    }
    storeMousePos(event->pos());
    // In simulation a left press is touch input. The touch point is set here because
    // storeMousePos() ran before touching was set and so left the old one in place.
    if (!isInteractive() && event->button() == Qt::LeftButton) {
        touching = true;
        touchPending = true;
        touchX = mouseX;
        touchY = mouseY;
    }
    // During a touch the base class sees neither press nor move, and mouseReleaseEvent() holds
    // back the matching left release, so no drag starts in the view.
    if (!touching)
        InteractiveGraphicsView::mousePressEvent(event);
}

void WidgetLayoutDesigner::mouseMoveEvent(QMouseEvent* event)
{
    // A drag moves outlines, handles or the rubber band, so each move books a repaint.
    if (leftButtonDown)
        updateWanted = true;
    storeMousePos(event->pos());
    if (!touching)
        InteractiveGraphicsView::mouseMoveEvent(event);
}

void WidgetLayoutDesigner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        leftButtonDown = false;
        updateWanted = true;
        if (touching) {
            touching = false;
            // A click released before the next frame still reaches the chip
            // at its press position; one released outside the frame never
            // will, and must not wait for the mouse to come back in.
            const QSize size = currentPixmap().size();
            if (touchX < 0 || touchY < 0 || touchX >= size.width() || touchY >= size.height())
                touchPending = false;
            return;
        }
    }
    InteractiveGraphicsView::mouseReleaseEvent(event);
}

void WidgetLayoutDesigner::keyReleaseEvent(QKeyEvent* event)
{
    // Deletion is left to the logic editor, not done on the outlines; they go when the container's
    // watch reports the removed objects.
    if (event->key() == Qt::Key_Delete) {
        if (logicEditor)
            logicEditor->commandDelete();
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void WidgetLayoutDesigner::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateWanted = true;
}

// --- Items and selection ----------------------------------------------------

void WidgetLayoutDesigner::addedWidget(QSharedPointer<BaseObject> widget)
{
    // The parent's outline is looked up in the map, so a parent has to be added before its
    // children. A widget whose parent is not listed goes to the top level of the scene.
    auto* item = new WidgetView(widget, this);
    item->setPos(0, 0);
    if (WidgetView* parentView = widgetViews.value(widget->getParent()))
        item->setParentItem(parentView);
    else
        editScene->addItem(item);
    // An object reported twice, for example after it moved to another container, gets a new
    // outline under its present parent, and the old one is replaced.
    if (WidgetView* old = widgetViews.value(widget)) {
        if (old != item) {
            // The old item's nested outlines move to the new one rather than
            // die with it while the map still lists them.
            for (QGraphicsItem* child : old->childItems()) {
                if (dynamic_cast<WidgetView*>(child))
                    child->setParentItem(item);
            }
            // The new outline is not selected yet, so the entry must go with the old one; the
            // selection handler adds it again if the new outline becomes selected.
            currentSelection.remove(widget);
            delete old;
        }
    }
    widgetViews.insert(widget, item);
    // The old selection is dropped in any case, but the new widget is selected only when the edit
    // scene is active, meaning a view in the active window shows it.
    editScene->clearSelection();
    if (editScene->isActive())
        item->setSelected(true);
}

void WidgetLayoutDesigner::removedWidget(QSharedPointer<BaseObject> widget)
{
    // An object without an outline is passed over. rebuildItems() depends on this: removing a
    // parent takes the nested outlines along, and their own calls then find nothing.
    WidgetView* item = widgetViews.value(widget);
    if (!item)
        return;
    // The whole subtree goes: the nested objects left with their parent, and
    // outlines left behind would stay selectable and editable.
    QList<WidgetView*> subtree{item};
    // The list grows while it is walked, so it is read by index; an iterator would be invalidated
    // by append(). Only outlines the map still lists for their object are taken.
    for (int i = 0; i < subtree.size(); ++i) {
        for (QGraphicsItem* child : subtree[i]->childItems()) {
            auto* view = dynamic_cast<WidgetView*>(child);
            if (view && widgetViews.value(view->getWidget()) == view)
                subtree.append(view);
        }
    }
    QSet<QSharedPointer<BaseObject>> dropped;
    for (WidgetView* view : subtree) {
        widgetViews.remove(view->getWidget());
        if (currentSelection.contains(view->getWidget()))
            dropped.insert(view->getWidget());
    }
    // Has to happen before the outlines leave the scene. That makes the scene report a changed
    // selection, and getDifSet() skips objects the map no longer lists, so the handler would never
    // take these out of currentSelection.
    currentSelection.subtract(dropped);
    if (item->scene() == editScene) {
        editScene->removeItem(item);
        viewport()->update();
    }
    // One delete is enough for the whole subtree, since a graphics item deletes its children. The
    // map entries were removed above, so none points at a deleted outline.
    delete item;
    if (!dropped.isEmpty()) {
        emit selectionChanged(dropped.values(), false);
        emit totalSelectionChanged(currentSelection);
        updateWanted = true;
    }
}

void WidgetLayoutDesigner::rebuildItems(const QString& name)
{
    if (!document)
        return;
    QSharedPointer<BaseObject> container = document->findChildByType(kContainerType);
    if (!container)
        return;
    QList<QSharedPointer<BaseObject>> objects;
    container->recurse(
        [&](QSharedPointer<BaseObject> o) {
            objects.append(o);
            return true;
        },
        false);
    // The objects were gathered beforehand, because the loop changes the outlines. A single object
    // of the changed type causes all outlines to be rebuilt: every one is removed first and then
    // added again, so nesting is restored from the objects' parents.
    for (const auto& object : objects) {
        if (object->getTypeName() != name)
            continue;
        QList<QSharedPointer<BaseObject>> all;
        container->recurse(
            [&](QSharedPointer<BaseObject> o) {
                all.append(o);
                return true;
            },
            true);
        for (const auto& o : all)
            removedWidget(o);
        for (const auto& o : all)
            addedWidget(o);
    }
}

// Asks the edit scene, not currentSelection, and Qt gives no particular order; the z commands
// therefore sort the result first.
QList<QSharedPointer<BaseObject>> WidgetLayoutDesigner::getSelectedItems() const
{
    QList<QSharedPointer<BaseObject>> result;
    for (QGraphicsItem* item : editScene->selectedItems()) {
        if (auto* view = dynamic_cast<WidgetView*>(item))
            result.append(view->getWidget());
    }
    return result;
}

// Gives a minus b, limited to objects that have an outline. With a = {A, B, C}, b = {B} and no
// outline for C, the result is {A}.
void WidgetLayoutDesigner::getDifSet(const QSet<QSharedPointer<BaseObject>>& a,
    const QSet<QSharedPointer<BaseObject>>& b, QSet<QSharedPointer<BaseObject>>& out) const
{
    out.clear();
    for (const auto& o : a) {
        if (!b.contains(o) && widgetViews.contains(o))
            out.insert(o);
    }
}

void WidgetLayoutDesigner::addSelectionNodes(QSet<QSharedPointer<BaseObject>>& items)
{
    // setSelected() makes the scene report a change, which would run setSelectedItems() again
    // while the sets are half updated. The earlier blocking state is put back rather than false,
    // so a caller that already blocks the scene stays blocked.
    const bool blocked = editScene->blockSignals(true);
    for (const auto& o : items) {
        WidgetView* view = widgetViews.value(o);
        if (!view)
            continue;
        currentSelection.insert(o);
        if (!view->isSelected())
            view->setSelected(true);
    }
    editScene->blockSignals(blocked);
}

void WidgetLayoutDesigner::removeSelectionNodes(QSet<QSharedPointer<BaseObject>>& items)
{
    // Blocked for the same reason as in addSelectionNodes(); the object leaves currentSelection
    // before its outline is deselected.
    const bool blocked = editScene->blockSignals(true);
    for (const auto& o : items) {
        WidgetView* view = widgetViews.value(o);
        if (!view)
            continue;
        currentSelection.remove(o);
        if (view->isSelected())
            view->setSelected(false);
    }
    editScene->blockSignals(blocked);
}

void WidgetLayoutDesigner::setSelectedItems()
{
    // Carries a change made in the scene to the listeners. The scene's selection is the new state,
    // and currentSelection, still the old one, is brought level through the two differences.
    QSet<QSharedPointer<BaseObject>> newSet;
    for (const auto& o : getSelectedItems()) {
        if (widgetViews.contains(o))
            newSet.insert(o);
    }
    if (currentSelection.isEmpty() && newSet.isEmpty())
        return;
    QSet<QSharedPointer<BaseObject>> removed, added;
    getDifSet(currentSelection, newSet, removed);
    if (!removed.isEmpty())
        removeSelectionNodes(removed);
    getDifSet(newSet, currentSelection, added);
    if (!added.isEmpty())
        addSelectionNodes(added);
    // A selection that became exactly one new widget is reported as a reset. Going from {A} to {B}
    // sends only selectionReset with B, with no separate message that A left. Going from {A} to
    // {A, B} adds one but leaves two, so selectionChanged reports B as added.
    if (added.size() == 1 && currentSelection.size() == 1) {
        emit selectionReset(currentSelection.values());
    } else {
        if (!removed.isEmpty())
            emit selectionChanged(removed.values(), false);
        if (!added.isEmpty())
            emit selectionChanged(added.values(), true);
    }
    qInfo() << "WidgetLayoutDesigner set selected items.";
    emit totalSelectionChanged(currentSelection);
    updateWanted = true;
}

// The opposite direction to setSelectedItems(): a selection made elsewhere is applied to the
// outlines. Neither selectionReset nor selectionChanged is sent, so an editor that listens to them
// and also calls this does not get its own change back. Objects without an outline are left out.
void WidgetLayoutDesigner::syncSelectedItems(const QList<QSharedPointer<BaseObject>>& items)
{
    QSet<QSharedPointer<BaseObject>> newSet;
    for (const auto& o : items) {
        if (widgetViews.contains(o))
            newSet.insert(o);
    }
    if (currentSelection.isEmpty() && newSet.isEmpty())
        return;
    QSet<QSharedPointer<BaseObject>> removed, added;
    getDifSet(currentSelection, newSet, removed);
    if (!removed.isEmpty())
        removeSelectionNodes(removed);
    getDifSet(newSet, currentSelection, added);
    if (!added.isEmpty())
        addSelectionNodes(added);
    emit totalSelectionChanged(currentSelection);
    updateWanted = true;
}

// --- Drops ------------------------------------------------------------------

QSharedPointer<ContainerObject> WidgetLayoutDesigner::findDropContainer(
    const QPoint& viewPos, const QSet<QSharedPointer<BaseObject>>& excluded) const
{
    // The selection frame lies over everything; the search looks through it.
    for (QGraphicsItem* item : items(viewPos)) {
        if (item == selection || (selection && item->parentItem() == selection))
            continue;
        return findDropContainer(item, excluded);
    }
    return {};
}

QSharedPointer<ContainerObject> WidgetLayoutDesigner::findDropContainer(
    QGraphicsItem* item, const QSet<QSharedPointer<BaseObject>>& excluded) const
{
    // Climbs from the hit item to the nearest ancestor that may take widgets. A button inside a
    // layout is passed over and the layout is found.
    for (; item; item = item->parentItem()) {
        auto* view = dynamic_cast<WidgetView*>(item);
        if (!view)
            continue;
        QSharedPointer<BaseObject> object = view->getWidget();
        auto container = object.dynamicCast<ContainerObject>();
        if (!container)
            continue;
        // A container that is itself being moved, or lies inside something that is, cannot be the
        // target, or a widget would end up inside itself. The climb goes on above it.
        bool movedInto = false;
        for (const auto& e : excluded) {
            if (e == object || object->hasHierarchicalParent(e)) {
                movedInto = true;
                break;
            }
        }
        if (movedInto)
            continue;
        // Being able to hold children is not enough: the type must be marked as a layout, or the
        // object must be the widget container itself.
        auto type = object->getSafeType().dynamicCast<MetaWidgetObject const>();
        if ((type && type->layout) || object->getTypeName() == kContainerType)
            return container;
    }
    return {};
}

QSharedPointer<ContainerObject> WidgetLayoutDesigner::pageLayout(const QSharedPointer<ContainerObject>& widgets) const
{
    // What lies directly in a page's widget container is drawn over the
    // whole screen: its layouts cover the screen. Until the running page
    // reports them, their outlines are not known and a drop misses them,
    // which would make the new widget a screen of its own; it goes into the
    // top layout instead, as it would once the outlines are there.
    if (!document || document->getProperty(QStringLiteral("purpose")).toString() != QLatin1String("Page"))
        return widgets;
    // Only direct children count. Layouts at z 2 and 5 give the one at 5; with two at 5 named "a"
    // and "b", "a" is taken. If there is no layout, the container itself is returned.
    QSharedPointer<ContainerObject> top;
    for (const auto& child : widgets->getChildren()) {
        auto layout = child.dynamicCast<ContainerObject>();
        auto type = child->getSafeType().dynamicCast<MetaWidgetObject const>();
        if (!layout || !type || !type->layout)
            continue;
        // Of equal depths the first by name, whatever order they are kept in.
        if (!top || zOf(child) > zOf(top) || (zOf(child) == zOf(top) && child->getName() < top->getName()))
            top = layout;
    }
    return top ? top : widgets;
}

void WidgetLayoutDesigner::setHighlightedContainer(QSharedPointer<ContainerObject> container)
{
    // At most one container is lit, so the old one is unlit before the new one is set. The
    // reference is weak: a container deleted during the drag gives null here and is skipped.
    // Passing null just clears the highlight.
    if (QSharedPointer<ContainerObject> old = highlightedContainer.toStrongRef()) {
        if (WidgetView* view = widgetViews.value(old))
            view->setDropHighlight(false);
    }
    highlightedContainer = container;
    if (container) {
        if (WidgetView* view = widgetViews.value(container))
            view->setDropHighlight(true);
    }
    if (selection)
        selection->setLessOpacity(!container.isNull());
}

bool WidgetLayoutDesigner::acceptableDrag(const QMimeData* mime) const
{
    // The format only says that some new object is dragged; the type name in it must also be known
    // to the library as a widget, so logic nodes dragged from the same source are refused.
    if (!isInteractive() || !document || !mime || !mime->hasFormat(newObjectFormat()) || !metaLibrary)
        return false;
    const QString type = QString::fromLatin1(mime->data(newObjectFormat()));
    return !metaLibrary->get(type).dynamicCast<MetaWidgetObject const>().isNull();
}

void WidgetLayoutDesigner::dragOver(QDragMoveEvent* event, bool move)
{
    if (!acceptableDrag(event->mimeData())) {
        // Only a move can find an older highlight on the canvas, left from the place the mouse was
        // over before.
        if (move)
            setHighlightedContainer({});
        event->ignore();
        return;
    }
    if (selection && itemAt(event->pos()) == selection)
        selection->setLessOpacity(true);
    setHighlightedContainer(findDropContainer(event->pos(), {}));
    // Accepted even when no container lies under the mouse, because dropEvent() then falls back to
    // the document's widget container.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void WidgetLayoutDesigner::dragEnterEvent(QDragEnterEvent* event)
{
    dragOver(event, false);
}

void WidgetLayoutDesigner::dragMoveEvent(QDragMoveEvent* event)
{
    dragOver(event, true);
}

void WidgetLayoutDesigner::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlightedContainer({});
    event->accept();
}

void WidgetLayoutDesigner::dropEvent(QDropEvent* event)
{
    // Taken before the highlight is cleared, since clearing also resets the reference. The drop
    // therefore goes to the container the user saw lit.
    QSharedPointer<ContainerObject> container = highlightedContainer.toStrongRef();
    setHighlightedContainer({});
    if (!isInteractive() || !document || !event->mimeData()->hasFormat(newObjectFormat())) {
        event->ignore();
        return;
    }
    if (!container)
        container = findDropContainer(event->pos(), {});
    if (!container)
        container = document->getWidgetContainer();
    if (!container)
        return;
    // Both a hit on the widget container and the fallback to it end here, so a page's drop goes
    // into its top layout in either case.
    if (container == document->getWidgetContainer())
        container = pageLayout(container);
    auto containerType = container->getSafeType().dynamicCast<MetaWidgetObject const>();
    const bool backToFront = containerType && containerType->backToFront;
    const QString typeName = QString::fromUtf8(event->mimeData()->data(newObjectFormat()));
    auto type = metaLibrary ? metaLibrary->get(typeName).dynamicCast<MetaWidgetObject const>()
                            : QSharedPointer<MetaWidgetObject const>();
    if (!type) {
        qDebug() << "It is not a valid widget";
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    // The new object is configured between commandCreateBegin() and commandCreateFinish():
    // position and z are set before it is put into its container, so it arrives there complete.
    QSharedPointer<BaseObject> object
        = logicEditor ? logicEditor->commandCreateBegin(typeName) : QSharedPointer<BaseObject>();
    if (!object) {
        event->accept();
        return;
    }
    // A widget's position is relative to its container, whose outline gives the corner to
    // subtract. A drop at (120, 80) in a container whose rectangle starts at (100, 50) sets x to
    // 20 and y to 30. Without an outline the corner is (0, 0) and the screen position is used.
    const QPointF p = mapToScene(event->pos());
    const WidgetView* containerView = widgetViews.value(container);
    const QRectF r = containerView ? containerView->boundingRect() : QRectF();
    const auto objectType = object->getSafeType();
    if (objectType) {
        if (const QString* x = objectType->findEditRole(MetaProperty::RoleX))
            object->setProperty(*x, double(p.x() - r.x()));
        if (const QString* y = objectType->findEditRole(MetaProperty::RoleY))
            object->setProperty(*y, double(p.y() - r.y()));
    }
    // Places the widget beyond everything below the container. Where z grows to the front, values
    // 2 and 5 give 6; otherwise the smallest counts, and -3 gives -4. The search starts from 0, so
    // an empty container gives 1 or -1.
    float z = 0;
    container->recurse(
        [&](QSharedPointer<BaseObject> o) {
            const float v = o->getProperty(QStringLiteral("_z")).toFloat();
            z = backToFront ? std::max(z, v) : std::min(z, v);
            return true;
        },
        false);
    object->setProperty(QStringLiteral("_z"), backToFront ? z + 1.0f : z - 1.0f);
    // logicEditor needs no test here: without it object would be null and the method would have
    // returned above.
    logicEditor->commandCreateFinish(object, container);
    // Its node in the screen's logic would otherwise sit on the last one's.
    logicEditor->placeApart({object});
    event->accept();
}

void WidgetLayoutDesigner::placeBesideOriginals(const QList<QSharedPointer<BaseObject>>& objects)
{
    // Copies arrive exactly on top of their originals and would hide them. This shifts the whole
    // group by one common offset to a place where no copy coincides with a widget already there.
    constexpr qreal kGap = 8;
    constexpr int kTries = 64;
    const QSet<QSharedPointer<BaseObject>> pasted(objects.cbegin(), objects.cend());
    QList<QSharedPointer<BaseObject>> moved;
    QList<QRectF> movedRects;
    QList<QRectF> taken;
    QRectF group;
    QSharedPointer<BaseObject> parent;
    for (const auto& object : objects) {
        QRectF rect;
        if (!object->getSafeType().dynamicCast<const MetaWidgetObject>() || !localRect(object, rect))
            continue;
        const QSharedPointer<BaseObject> owner = object->getParent();
        // A copy inside another copy moves along with it and would otherwise be shifted twice.
        // Objects not attached to this document are left alone as well.
        if (!owner || pasted.contains(owner) || !document || !owner->hasHierarchicalParent(document))
            continue;
        // The siblings are read when the parent changes from one object to the next, leaving out
        // the copies, which would otherwise collide with themselves.
        if (owner != parent) {
            parent = owner;
            const auto siblings = owner.dynamicCast<ContainerObject>();
            for (const auto& sibling : siblings ? siblings->getChildren() : QSet<QSharedPointer<BaseObject>>()) {
                QRectF other;
                if (!pasted.contains(sibling) && localRect(sibling, other))
                    taken.append(other);
            }
        }
        moved.append(object);
        movedRects.append(rect);
        group |= rect;
    }
    // Only an equal rectangle, in place and in size, counts as a collision; partial overlap is
    // allowed.
    auto onAnother = [&](const QPointF& shift) {
        for (const QRectF& rect : qAsConst(movedRects)) {
            if (taken.contains(rect.translated(shift)))
                return true;
        }
        return false;
    };
    if (moved.isEmpty() || !onAnother(QPointF()))
        return;
    // Rows of places right of the copies, then below them, within their
    // parent (or the screen); else steps down and to the right.
    QRectF room;
    // Positions are relative to the parent, so only the width and height of the room are used
    // further on, not its corner.
    if (!localRect(parent, room))
        room = QRectF(QPointF(), QSizeF(editFrame->pixmap().size()));
    // For a 100 x 40 group at (10, 10) in a 320 x 240 room the pitch is (108, 48). One column to
    // the right ends at 218 and fits, two would end at 326 and do not. If the first is taken, row
    // 1 starts at column 0 with the shift (0, 48).
    const QPointF pitch(group.width() + kGap, group.height() + kGap);
    QPointF shift;
    bool placed = false;
    for (int row = 0; !placed && group.bottom() + row * pitch.y() <= room.height(); ++row) {
        // Row 0 starts at column 1, because column 0 would be the unshifted place where the
        // collision was found.
        for (int column = row == 0 ? 1 : 0; group.right() + column * pitch.x() <= room.width(); ++column) {
            shift = QPointF(column * pitch.x(), row * pitch.y());
            if (!onAnother(shift)) {
                placed = true;
                break;
            }
        }
    }
    // Used when no place in the room is free. It tries (8, 8), (16, 16) and on up to (512, 512);
    // if all of them are taken, the last shift is applied all the same.
    for (int step = 1; !placed && step <= kTries; ++step) {
        shift = QPointF(step * kGap, step * kGap);
        placed = !onAnother(shift);
    }
    for (const auto& object : qAsConst(moved)) {
        const auto type = object->getSafeType();
        // These roles exist: localRect() succeeded for each object in the list, and it needs all
        // four.
        const QString x = *type->findEditRole(MetaProperty::RoleX);
        const QString y = *type->findEditRole(MetaProperty::RoleY);
        object->setProperty(x, object->getProperty(x).toReal() + shift.x());
        object->setProperty(y, object->getProperty(y).toReal() + shift.y());
    }
}

// --- Z order and context menu -----------------------------------------------

void WidgetLayoutDesigner::pushZ(const QString& text, const QList<QPair<QSharedPointer<BaseObject>, double>>& order,
    std::function<double(const QSharedPointer<BaseObject>&, double)> newZ)
{
    // Each widget sees the values already given to the ones before it: they
    // are written as the gesture goes, and the step records them with their
    // old values.
    auto* macro = new QUndoCommand(text);
    for (const auto& entry : order) {
        const QSharedPointer<BaseObject>& w = entry.first;
        // Must be read before the write below, or undo would restore the new value instead of the
        // old one.
        const QVariant old = w->getProperty(QStringLiteral("_z"));
        const float value = float(newZ(w, entry.second));
        w->setProperty(QStringLiteral("_z"), value);
        new CommandSetProperty(w, QStringLiteral("_z"), value, old, macro);
    }
    UndoPush::push(undoStack, macro);
}

namespace {

QList<QPair<QSharedPointer<BaseObject>, double>> sortedByZ(
    const QList<QSharedPointer<BaseObject>>& widgets, bool ascending)
{
    QList<QPair<QSharedPointer<BaseObject>, double>> list;
    for (const auto& w : widgets)
        list.append({w, zOf(w)});
    // A stable sort keeps widgets of equal z in the order they came. The z stored beside each
    // widget is the one from before the gesture; the four commands ignore it and use the current
    // values.
    std::stable_sort(list.begin(), list.end(),
        [ascending](const auto& a, const auto& b) { return ascending ? a.second < b.second : a.second > b.second; });
    return list;
}

// Every object below the widget's parent, at any depth, but the widget.
template <typename Fn>
void forOthers(const QSharedPointer<BaseObject>& w, Fn fn)
{
    // A widget without a parent has no others, so the callers are left with their starting values.
    QSharedPointer<BaseObject> parent = w->getParent();
    if (!parent)
        return;
    parent->recurse(
        [&](QSharedPointer<BaseObject> o) {
            if (o != w)
                fn(o);
            return true;
        },
        false);
}

} // namespace

// Works from the lowest up, each widget going one above the highest value so far, which keeps
// their order. With A at 1 and B at 3 selected and C at 5, A gets 6 and then B gets 7. The maximum
// starts at 0, so the result is at least 1.
void WidgetLayoutDesigner::commandBringFront(const QString& text)
{
    if (!document)
        return;
    pushZ(text, sortedByZ(getSelectedItems(), true), [](const QSharedPointer<BaseObject>& w, double) {
        double m = 0;
        forOthers(w, [&](const QSharedPointer<BaseObject>& o) { m = std::max(m, zOf(o)); });
        return m + 1;
    });
}

// Works from the highest down, each going one below the lowest value so far. With A at 1 and B at
// 3 selected and C at 0, B gets -1 and then A gets -2, so B stays above A. The minimum starts at
// 1, so the result is at most 0.
void WidgetLayoutDesigner::commandBringBack(const QString& text)
{
    if (!document)
        return;
    pushZ(text, sortedByZ(getSelectedItems(), false), [](const QSharedPointer<BaseObject>& w, double) {
        double m = 1.0;
        forOthers(w, [&](const QSharedPointer<BaseObject>& o) { m = std::min(zOf(o), m); });
        return m - 1;
    });
}

void WidgetLayoutDesigner::commandBringForward(const QString& text)
{
    if (!document)
        return;
    const QList<QSharedPointer<BaseObject>> selected = getSelectedItems();
    const QSet<QSharedPointer<BaseObject>> s(selected.begin(), selected.end());
    // Highest first matters. With A at 1 and B at 2 selected and C at 3, B goes to 4, halfway from
    // 3 to 5; A then finds B as the upper bound and goes to 3.5, still below B. In the other order
    // A would take 4 and B 3.5.
    pushZ(text, sortedByZ(selected, false), [&s](const QSharedPointer<BaseObject>& w, double) {
        const double c = zOf(w);
        double next = FLT_MAX;
        forOthers(w, [&](const QSharedPointer<BaseObject>& o) {
            const double z = zOf(o);
            // Selected widgets are no obstacle to pass, as they move in the same gesture; only the
            // nearest unselected one above counts.
            if (!s.contains(o) && z > c && z < next)
                next = z;
        });
        double value;
        if (next == FLT_MAX) {
            value = c + 1;
        } else {
            // The new place is midway between the obstacle and the next value above it, at most 2
            // further. Over obstacles at 2 and 3 a widget gets 2.5, over one at 2 alone it gets 3.
            double next2 = next + 2.0;
            forOthers(w, [&](const QSharedPointer<BaseObject>& o) {
                const double z = zOf(o);
                if (z > next && z < next2)
                    next2 = z;
            });
            value = (next + next2) * 0.5;
        }
        // Repeated steps cannot raise a widget above 10000.
        return std::min(value, 10000.0);
    });
}

void WidgetLayoutDesigner::commandBringBackward(const QString& text)
{
    if (!document)
        return;
    const QList<QSharedPointer<BaseObject>> selected = getSelectedItems();
    const QSet<QSharedPointer<BaseObject>> s(selected.begin(), selected.end());
    // The mirror of commandBringForward(), so the lowest goes first. With A at 2 and B at 3
    // selected and C at 1, A goes to 0, and B then goes to 0.5, between A and C.
    pushZ(text, sortedByZ(selected, true), [&s](const QSharedPointer<BaseObject>& w, double) {
        const double c = zOf(w);
        double prev = -FLT_MAX;
        forOthers(w, [&](const QSharedPointer<BaseObject>& o) {
            const double z = zOf(o);
            if (!s.contains(o) && z < c && z > prev)
                prev = z;
        });
        double value;
        if (prev == -FLT_MAX) {
            value = c - 1;
        } else {
            // Below obstacles at 2 and 1 a widget gets 1.5; with nothing within 2 below the
            // obstacle it lands exactly 1 under it.
            double prev2 = prev - 2.0;
            forOthers(w, [&](const QSharedPointer<BaseObject>& o) {
                const double z = zOf(o);
                if (z < prev && z > prev2)
                    prev2 = z;
            });
            value = (prev + prev2) * 0.5;
        }
        return std::max(value, -10000.0);
    });
}

QMenu* WidgetLayoutDesigner::buildContextMenu(const QPoint& viewPos)
{
    auto* menu = new QMenu(this);
    QList<WidgetView*> views;
    // Lists the outlines at the point from the topmost down, not just the top one, so a covered
    // widget can be selected from the menu.
    for (QGraphicsItem* item : items(viewPos)) {
        if (auto* view = dynamic_cast<WidgetView*>(item))
            views.append(view);
    }
    if (!views.isEmpty()) {
        QMenu* select = menu->addMenu(tr("Select"));
        for (WidgetView* view : views) {
            QSharedPointer<BaseObject> object = view->getWidget();
            select->addAction(object->getName(), this, [this, object]() {
                // Ctrl adds to the selection; without it the chosen widget replaces the selection.
                if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
                    editScene->clearSelection();
                // The item may have gone while the menu was open.
                if (WidgetView* v = widgetViews.value(object))
                    v->setSelected(true);
            });
        }
    }
    if (!currentSelection.isEmpty())
        menu->addAction(tr("Deselect all"), editScene, &QGraphicsScene::clearSelection);
    menu->addSeparator();
    if (!currentSelection.isEmpty()) {
        // Each text serves twice, as the menu entry and as the name of the undo step that pushZ()
        // creates.
        const QString front = tr("Bring to Top");
        const QString forward = tr("Bring Upward");
        const QString backward = tr("Send Downward");
        const QString back = tr("Send to Bottom");
        menu->addAction(front, this, [this, front]() { commandBringFront(front); });
        menu->addAction(forward, this, [this, forward]() { commandBringForward(forward); });
        menu->addAction(backward, this, [this, backward]() { commandBringBackward(backward); });
        menu->addAction(back, this, [this, back]() { commandBringBack(back); });
    }
    return menu;
}

void WidgetLayoutDesigner::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(event->pos());
    // exec() returns only after the menu has closed, and a chosen action has run by then, so the
    // menu can be deleted right after it.
    menu->exec(event->globalPos());
    delete menu;
}
