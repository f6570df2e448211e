/*
 * Draws the frame around the selected widgets and turns mouse gestures on it into changes of their
 * properties. A gesture begins with beginResize, which stores the starting rectangles in
 * startRects; each move then writes new values straight into the widgets, computed from that
 * snapshot. It finishes either in endResize, which records the difference as one undo step, or in
 * abortResize, which writes the starting values back. Holding Shift turns a move into a change of
 * container. Watches on the selected widgets call updateBoundingRect, so the frame follows
 * whatever changes their geometry.
 */
#include "WidgetSelection.h"

#include "WidgetLayoutDesigner.h"
#include "WidgetView.h"

#include <BaseObject.h>
#include <BaseObjectSignals.h>
#include <CommandAddObject.h>
#include <CommandSetProperty.h>
#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <UndoPush.h>
#include <WidgetObject.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QUndoCommand>

#include <algorithm>

namespace {

// The names of a widget's geometry properties; x1 and y1 only where the type
// gives its extent by them (it has x1 and x but no width, y1 and y but no
// height).
struct Geometry
{
    const QString* x = nullptr;
    const QString* y = nullptr;
    const QString* width = nullptr;
    const QString* height = nullptr;
    const QString* x1 = nullptr;
    const QString* y1 = nullptr;

    // A pointer stays null when the type lacks that role or the widget has no type, so test each
    // one before dereferencing it.
    explicit Geometry(const QSharedPointer<BaseObject>& widget)
    {
        const auto type = widget->getSafeType();
        if (!type)
            return;
        x = type->findEditRole(MetaProperty::RoleX);
        y = type->findEditRole(MetaProperty::RoleY);
        width = type->findEditRole(MetaProperty::RoleWidth);
        height = type->findEditRole(MetaProperty::RoleHeight);
        const QString* rx1 = type->findEditRole(MetaProperty::RoleX1);
        const QString* ry1 = type->findEditRole(MetaProperty::RoleY1);
        // A width takes precedence: a type with x, x1 and width leaves x1 null here, and its
        // extent is read and written through width alone.
        x1 = (rx1 && x && !width) ? rx1 : nullptr;
        y1 = (ry1 && y && !height) ? ry1 : nullptr;
    }
};

// Dereferences the name unchecked; callers pass only roles they have found to be non-null.
double value(const QSharedPointer<BaseObject>& w, const QString* name)
{
    return w->getProperty(*name).toDouble();
}

} // namespace

// A QGraphicsItem is no QObject, so watchContext stands in as the receiver context of the
// connections made here. The designer has to be set in the initializer list, because the setters
// in the body already reach itemChange, which uses it.
WidgetSelection::WidgetSelection(WidgetLayoutDesigner* designer)
    : QGraphicsItem(nullptr)
    , designer(designer)
    , watchContext(new QObject())
    , moving(false)
    , moved(false)
{
    // Handles are created on demand by updateBoundingRect; null means there is none at that
    // position.
    std::fill(std::begin(handles), std::end(handles), nullptr);
    setZValue(4e9);
    setAcceptHoverEvents(true);
    // Children fade together with the frame when setLessOpacity lowers its opacity.
    setFlag(ItemDoesntPropagateOpacityToChildren, false);
    setFlag(ItemContainsChildrenInShape, false);
    if (const MetaLibrary* library = designer->getMetaLibrary()) {
        QObject::connect(library, &MetaLibrary::metaObjectChanged, watchContext,
            [this](const QString& name, QSharedPointer<MetaObject const>) {
                // Iterates over a copy because replaceSelection assigns selectedWidgets inside the
                // loop. Setting the same selection again renews the watches and the frame after
                // the type of a selected widget has changed.
                const auto current = selectedWidgets;
                for (const auto& w : current) {
                    if (w->getTypeName() == name)
                        replaceSelection(selectedWidgets);
                }
            });
    }
    QObject::connect(designer, &WidgetLayoutDesigner::totalSelectionChanged, watchContext,
        [this](const QSet<QSharedPointer<BaseObject>>&) {
            // An unchanged set is skipped, which saves renewing every watch and repainting.
            if (this->designer->getCurrentSelectedItems() != selectedWidgets)
                replaceSelection(this->designer->getCurrentSelectedItems());
        });
    updateBoundingRect();
}

WidgetSelection::~WidgetSelection()
{
    // The context goes first: its connections end with it, so no signal can call back into an item
    // that is being torn down.
    delete watchContext;
    for (ResizeHandle*& handle : handles) {
        delete handle;
        handle = nullptr;
    }
}

// Swaps the watched set. The old widgets have to be disconnected while selectedWidgets still names
// them; otherwise their changes would keep triggering updates and a widget selected again would be
// watched twice.
void WidgetSelection::replaceSelection(const QSet<QSharedPointer<BaseObject>>& widgets)
{
    for (const auto& w : selectedWidgets)
        QObject::disconnect(w->getSignals(), nullptr, watchContext, nullptr);
    selectedWidgets = widgets;
    for (const auto& w : selectedWidgets)
        WidgetView::watchWidgetRect(w, watchContext, [this]() { updateBoundingRect(); });
    updateBoundingRect();
    if (isUnderMouse() && !selectedWidgets.isEmpty())
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    // updateBoundingRect reports a change only when the frame or the handles differ, so the
    // repaint is requested here as well for a new selection that happens to have the same
    // rectangle.
    designer->viewport()->update();
}

// Recomputes the frame as the union of the selected widgets' rectangles and creates, places or
// removes the handles to match. The item has no parent and stays at the origin, so its own
// coordinates are scene coordinates. prepareGeometryChange has to run before selectionRect
// changes, or the scene would keep outdated bounds in its index.
void WidgetSelection::updateBoundingRect()
{
    setPos(0, 0);
    prepareGeometryChange();
    // The frame starts from the first known rectangle, so that widgets lying
    // anywhere, however far right or down, are framed exactly.
    bool positionKnown = false, sizeKnown = false;
    qreal left = 0, top = 0, right = 0, bottom = 0;
    bool haveLeft = false, haveRight = false;
    for (const auto& w : selectedWidgets) {
        bool pk = false, sk = false;
        const QRectF r = WidgetView::getWidgetRect(w, pk, sk);
        positionKnown |= pk;
        sizeKnown |= sk;
        // A widget without a known position adds nothing to the frame, yet its size flag has
        // already been counted in sizeKnown.
        if (!pk)
            continue;
        if (!haveLeft) {
            left = r.left();
            top = r.top();
            haveLeft = true;
        } else {
            left = std::min(left, r.left());
            top = std::min(top, r.top());
        }
        if (sk) {
            if (!haveRight) {
                right = r.right();
                bottom = r.bottom();
                haveRight = true;
            } else {
                right = std::max(right, r.right());
                bottom = std::max(bottom, r.bottom());
            }
        }
    }
    QRectF frame;
    if (!positionKnown)
        left = top = 0;
    if (!sizeKnown) {
        // With no known size the frame is a 50 by 50 placeholder: a widget at (30, 40) gives the
        // rectangle from (30, 40) to (80, 90). An empty selection gives an empty frame.
        const qreal extent = selectedWidgets.isEmpty() ? 0 : 50;
        frame = QRectF(left, top, extent, extent);
    } else {
        // Reached when one widget supplies the position and a different one the size, so that no
        // single widget had both. The frame then collapses to a point at left, top.
        if (!haveRight) {
            right = left;
            bottom = top;
        }
        // The maximum keeps the frame from inverting if a widget reports a negative extent: left
        // 100 and right 80 give a width of 0 at 100.
        frame = QRectF(QPointF(left, top), QPointF(std::max(left, right), std::max(top, bottom)));
    }
    bool changed = frame != selectionRect;
    if (positionKnown && sizeKnown) {
        for (int i = 0; i < 8; ++i) {
            if (!handles[i]) {
                handles[i] = new ResizeHandle(this, ResizeHandle::HandlePos(i));
                handles[i]->setColor(Qt::white);
                // New handles need placing even if the frame itself is the same as before.
                changed = true;
            }
        }
        if (changed) {
            const qreal midX = (frame.left() + frame.right()) * 0.5;
            const qreal midY = (frame.top() + frame.bottom()) * 0.5;
            // Clockwise from the middle of the top edge. The order has to match the values of
            // ResizeHandle::HandlePos, since the handles were created from the same index.
            const QPointF positions[8] = {{midX, frame.top()}, {frame.right(), frame.top()}, {frame.right(), midY},
                {frame.right(), frame.bottom()}, {midX, frame.bottom()}, {frame.left(), frame.bottom()},
                {frame.left(), midY}, {frame.left(), frame.top()}};
            for (int i = 0; i < 8; ++i)
                handles[i]->setPos(positions[i]);
        }
    } else {
        // Resizing needs both position and size, so the handles go away as soon as either is
        // unknown for the whole selection.
        for (ResizeHandle*& handle : handles) {
            if (!handle)
                continue;
            if (handle->scene())
                handle->scene()->removeItem(handle);
            delete handle;
            handle = nullptr;
            changed = true;
        }
    }
    if (changed) {
        selectionRect = frame;
        designer->wantUpdate();
    }
}

// The default shape of an item is its bounding rectangle, so the whole inside of the frame takes
// the mouse, and the contains() calls in the mouse handlers test against this rectangle too.
QRectF WidgetSelection::boundingRect() const
{
    return selectionRect;
}

void WidgetSelection::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (selectedWidgets.isEmpty())
        return;
    painter->setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    // A pen of width 0 is cosmetic: the line stays one pixel wide at any zoom.
    painter->setPen(QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawRect(selectionRect);
}

// Fades the frame and drops it far down in the stacking order; passing false restores the z value
// set in the constructor.
void WidgetSelection::setLessOpacity(bool less)
{
    setOpacity(less ? 0.25 : 1.0);
    setZValue(less ? -1.5e8 : 4e9);
}

void WidgetSelection::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (!selectedWidgets.isEmpty()) {
        event->accept();
        setCursor(Qt::SizeAllCursor);
    }
    QGraphicsItem::hoverEnterEvent(event);
}

void WidgetSelection::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    event->accept();
    unsetCursor();
    QGraphicsItem::hoverLeaveEvent(event);
}

// State changes such as cursor, opacity or z value pass through here, so each of them asks the
// canvas for a repaint without the setters having to do it.
QVariant WidgetSelection::itemChange(GraphicsItemChange change, const QVariant& value)
{
    designer->wantUpdate();
    return QGraphicsItem::itemChange(change, value);
}

// Reads the rectangle from the widget's own properties, in the coordinates they are stored in,
// unlike WidgetView::getWidgetRect, which the frame uses. A missing role counts as 0, and x = 10
// with x1 = 60 gives a width of 50.
QRectF WidgetSelection::propertyRect(const QSharedPointer<BaseObject>& widget)
{
    const Geometry g(widget);
    const qreal left = g.x ? value(widget, g.x) : 0;
    const qreal top = g.y ? value(widget, g.y) : 0;
    qreal width = 0, height = 0;
    if (g.width)
        width = value(widget, g.width);
    else if (g.x1)
        width = value(widget, g.x1) - left;
    if (g.height)
        height = value(widget, g.height);
    else if (g.y1)
        height = value(widget, g.y1) - top;
    return QRectF(left, top, width, height);
}

// Chooses the objects the gesture acts on and stores their starting rectangles. These may differ
// from the selection: a parent that its child fills exactly is added, and members below another
// member are left out.
void WidgetSelection::beginResize()
{
    startRects.clear();
    QList<QSharedPointer<BaseObject>> list = selectedWidgets.values();
    for (int i = 0; i < list.size(); ++i) {
        // The loop goes by index and takes a copy of the pointer because the list may grow below.
        // Appended parents are visited in turn, so a chain of exactly filled containers is climbed
        // to its top.
        const QSharedPointer<BaseObject> member = list[i];
        QSharedPointer<BaseObject> parent = member->getParent();
        if (!member.dynamicCast<WidgetObject>() || !parent)
            continue;
        bool pk1, sk1, pk2, sk2;
        const QRect r1 = WidgetView::getWidgetRect(member, pk1, sk1).toRect();
        const QRect r2 = WidgetView::getWidgetRect(parent, pk2, sk2).toRect();
        // Rectangles are compared after rounding to whole units, so fractions do not matter. A
        // child and a parent that both cover 100 by 50 at the same place bring in the parent.
        if (pk1 && sk1 && pk2 && sk2 && r1 == r2 && !list.contains(parent))
            list.append(parent);
    }
    for (const auto& member : list) {
        bool covered = false;
        for (const auto& other : list) {
            // An ancestor in the list carries its descendants along; changing both would shift the
            // inner widget twice.
            if (other != member && member->hasHierarchicalParent(other)) {
                covered = true;
                break;
            }
        }
        if (!covered)
            startRects.insert(member, propertyRect(member));
    }
}

// Applies the limits declared for the property, each only if it is set. The maximum comes last and
// wins should the two conflict. Without a type or a matching property the value passes unchanged.
double WidgetSelection::clampProperty(QSharedPointer<BaseObject> widget, const QString& name, double v)
{
    const auto type = widget->getSafeType();
    if (!type || !type->properties.contains(name))
        return v;
    const MetaProperty& property = type->properties.value(name);
    if (property.minimum.isValid())
        v = std::max(v, property.minimum.toDouble());
    if (property.maximum.isValid())
        v = std::min(v, property.maximum.toDouble());
    return v;
}

// The delta is the total distance since the gesture began, not a step since the last call: every
// value derives from startRects, so repeated calls do not add up. A corner handle sets two of the
// flags, and each axis is handled independently.
void WidgetSelection::resizeByHandle(ResizeHandle::HandlePos pos, QPointF delta)
{
    const QPoint d = delta.toPoint();
    const bool top = pos == ResizeHandle::Top || pos == ResizeHandle::TopRight || pos == ResizeHandle::TopLeft;
    const bool bottom
        = pos == ResizeHandle::Bottom || pos == ResizeHandle::BottomRight || pos == ResizeHandle::BottomLeft;
    const bool left = pos == ResizeHandle::Left || pos == ResizeHandle::TopLeft || pos == ResizeHandle::BottomLeft;
    const bool right = pos == ResizeHandle::Right || pos == ResizeHandle::TopRight || pos == ResizeHandle::BottomRight;
    // Extents never go below zero: an edge dragged past the opposite one
    // stops there instead of writing a negative size into the document.
    for (auto it = startRects.cbegin(); it != startRects.cend(); ++it) {
        const QSharedPointer<BaseObject>& w = it.key();
        const QRectF o = it.value();
        const Geometry g(w);
        if (top) {
            // The height is limited first and y derived from the result, so the bottom edge stays
            // put. With y = 20, height = 30 and a drag of 10 the height becomes 20 and y 30; a
            // drag of 40 stops at height 0 and y 50. A type with y1 needs just y written, as y1 is
            // the fixed edge.
            const double raw = std::max(0.0, o.height() - d.y());
            const double height = g.height ? clampProperty(w, *g.height, raw) : raw;
            if (g.y)
                w->setProperty(*g.y, clampProperty(w, *g.y, o.y() + o.height() - height));
            if (g.height)
                w->setProperty(*g.height, height);
        }
        // The top edge is fixed here, so y is not written. For y = 20 and an extent of 30, a drag
        // of -40 gives y1 = 20, level with the top.
        if (bottom) {
            if (g.height)
                w->setProperty(*g.height, clampProperty(w, *g.height, std::max(0.0, o.height() + d.y())));
            else if (g.y1)
                w->setProperty(*g.y1, clampProperty(w, *g.y1, o.y() + std::max(0.0, o.height() + d.y())));
        }
        if (left) {
            // Same scheme as for the top edge: the limited width decides x, which keeps the right
            // edge in place.
            const double raw = std::max(0.0, o.width() - d.x());
            const double width = g.width ? clampProperty(w, *g.width, raw) : raw;
            if (g.x)
                w->setProperty(*g.x, clampProperty(w, *g.x, o.x() + o.width() - width));
            if (g.width)
                w->setProperty(*g.width, width);
        }
        if (right) {
            if (g.width)
                w->setProperty(*g.width, clampProperty(w, *g.width, std::max(0.0, o.width() + d.x())));
            else if (g.x1)
                w->setProperty(*g.x1, clampProperty(w, *g.x1, o.x() + std::max(0.0, o.width() + d.x())));
        }
    }
}

// Shifts the starting positions by the total delta, rounded to whole units. Width and height need
// no change, whereas x1 and y1 are positions and have to move along, or the widget would stretch.
void WidgetSelection::resizeByMove(QPointF delta)
{
    const QPoint d = delta.toPoint();
    for (auto it = startRects.cbegin(); it != startRects.cend(); ++it) {
        const QSharedPointer<BaseObject>& w = it.key();
        const QRectF o = it.value();
        const Geometry g(w);
        if (g.x)
            w->setProperty(*g.x, clampProperty(w, *g.x, o.x() + d.x()));
        if (g.y)
            w->setProperty(*g.y, clampProperty(w, *g.y, o.y() + d.y()));
        if (g.x1)
            w->setProperty(*g.x1, clampProperty(w, *g.x1, o.x() + o.width() + d.x()));
        if (g.y1)
            w->setProperty(*g.y1, clampProperty(w, *g.y1, o.y() + o.height() + d.y()));
    }
}

// Writes the snapshot back unclamped, since these are the values the widgets had before the
// gesture. No undo step is made. The far edges are rebuilt from the extent: x = 10 and width 50
// restore x1 = 60.
void WidgetSelection::abortResize()
{
    for (auto it = startRects.cbegin(); it != startRects.cend(); ++it) {
        const QSharedPointer<BaseObject>& w = it.key();
        const QRectF o = it.value();
        const Geometry g(w);
        if (g.x)
            w->setProperty(*g.x, o.x());
        if (g.y)
            w->setProperty(*g.y, o.y());
        if (g.width)
            w->setProperty(*g.width, o.width());
        if (g.height)
            w->setProperty(*g.height, o.height());
        if (g.x1)
            w->setProperty(*g.x1, o.x() + o.width());
        if (g.y1)
            w->setProperty(*g.y1, o.y() + o.height());
    }
}

// The widgets already hold their final values at this point; what is built here is the pair of new
// and old value for each changed property. The snapshot is not cleared, which is left to the next
// beginResize.
void WidgetSelection::endResize()
{
    if (startRects.isEmpty())
        return;
    // Only values that changed are recorded, and a gesture that changed
    // nothing leaves no step behind.
    auto* macro = new QUndoCommand(QStringLiteral("Widget position and size"));
    for (auto it = startRects.cbegin(); it != startRects.cend(); ++it) {
        const QSharedPointer<BaseObject>& w = it.key();
        const QRectF o = it.value();
        const Geometry g(w);
        const QPair<const QString*, double> entries[] = {{g.x, o.x()}, {g.y, o.y()}, {g.width, o.width()},
            {g.height, o.height()}, {g.x1, o.x() + o.width()}, {g.y1, o.y() + o.height()}};
        for (const auto& e : entries) {
            if (!e.first)
                continue;
            const double now = value(w, e.first);
            // qFuzzyCompare is unreliable when one side is 0, hence the shift by 1 on both sides.
            if (qFuzzyCompare(now + 1.0, e.second + 1.0))
                continue;
            // Passing the macro as parent makes the command its child, so that undo and redo treat
            // all of them as one step and the macro deletes them.
            new CommandSetProperty(w, *e.first, now, e.second, macro);
        }
    }
    if (macro->childCount() == 0) {
        delete macro;
        return;
    }
    // firstKey needs a non-empty map, which the check at the top ensures.
    UndoPush::push(startRects.firstKey(), macro);
}

// The left button starts a move, and the right button pressed during one cancels it.
void WidgetSelection::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !selectedWidgets.isEmpty()) {
        setCursor(Qt::SizeAllCursor);
        moving = true;
        moved = false;
        pressScenePos = event->scenePos();
        beginResize();
        event->accept();
    } else if (event->button() == Qt::RightButton && moving) {
        // Clearing the flag makes the later release of the left button return early, so a
        // cancelled move is not recorded.
        moving = false;
        if (!contains(event->pos()))
            unsetCursor();
        abortResize();
        event->accept();
    }
}

void WidgetSelection::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!moving)
        return;
    event->accept();
    // Stays set even if the pointer returns to its starting point, so dragging away and back does
    // not count as a click.
    if (event->scenePos() != pressScenePos)
        moved = true;
    if (event->modifiers() & Qt::ShiftModifier) {
        // With Shift held the widgets go back to where they started and the container under the
        // pointer is highlighted instead. The key may be pressed or released in the middle of a
        // drag, because both branches compute from the snapshot.
        resizeByMove(QPointF(0, 0));
        designer->setHighlightedContainer(
            designer->findDropContainer(designer->mapFromScene(event->scenePos()), selectedWidgets));
    } else {
        resizeByMove(event->scenePos() - pressScenePos);
        designer->setHighlightedContainer({});
    }
}

void WidgetSelection::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (contains(event->pos()))
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    if (event->button() != Qt::LeftButton || !moving)
        return;
    // Has to be cleared before the work below: the mouse grab ends after the release, and
    // sceneEvent would otherwise finish the gesture a second time.
    moving = false;
    // The positions are compared as well, in case the release arrives at a new place without a
    // move event before it.
    const bool clicked = !moved && event->scenePos() == pressScenePos;
    if (event->modifiers() & Qt::ShiftModifier) {
        // The original coordinates have to be back first, since moveIntoContainer reads them as
        // the old values of its undo step.
        abortResize();
        moveIntoContainer(designer->mapFromScene(event->scenePos()));
    } else {
        endResize();
        // A click that did not move picks the widget under the pointer, so
        // that a widget inside a large selected one can be selected at all.
        if (clicked)
            selectTopmostAt(event->scenePos());
    }
    designer->setHighlightedContainer({});
    event->accept();
}

// If the grab is lost during a move, no release will follow; the changes made so far are then
// recorded as if the button had been released.
bool WidgetSelection::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::UngrabMouse && moving) {
        moving = false;
        endResize();
        designer->setHighlightedContainer({});
    }
    return QGraphicsItem::sceneEvent(event);
}

WidgetView* WidgetSelection::topmostViewAt(const QPointF& scenePos) const
{
    if (!scene())
        return nullptr;
    // The scene returns items from the topmost down, so the first match is the one in front. The
    // cast skips this frame, its handles and other items that are not widget views.
    for (QGraphicsItem* item : scene()->items(scenePos)) {
        auto* view = dynamic_cast<WidgetView*>(item);
        if (view && (view->flags() & ItemIsSelectable))
            return view;
    }
    return nullptr;
}

void WidgetSelection::selectTopmostAt(const QPointF& scenePos)
{
    WidgetView* view = topmostViewAt(scenePos);
    // A widget that is already the sole selection is left alone, which avoids needless deselect
    // and select signals.
    if (!view || (view->isSelected() && selectedWidgets.size() == 1))
        return;
    scene()->clearSelection();
    view->setSelected(true);
}

void WidgetSelection::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The frame lies over the selected widgets and would swallow their
    // double clicks; they belong to the widget under the pointer.
    if (event->button() == Qt::LeftButton) {
        if (WidgetView* view = topmostViewAt(event->scenePos())) {
            emit designer->widgetDoubleClicked(view->getWidget());
            event->accept();
            return;
        }
    }
    QGraphicsItem::mouseDoubleClickEvent(event);
}

// Reparents the selected widgets to the container under the pointer as one undo step. Nothing
// happens if there is no container there or all the widgets are in it already.
void WidgetSelection::moveIntoContainer(const QPoint& viewPos)
{
    QSharedPointer<ContainerObject> target = designer->findDropContainer(viewPos, selectedWidgets);
    if (!target || selectedWidgets.isEmpty())
        return;
    const QList<QSharedPointer<BaseObject>> widgets = selectedWidgets.values();
    bool pk, sk;
    const QRectF targetRect = WidgetView::getWidgetRect(target, pk, sk);
    const bool targetKnown = pk;
    auto* macro = new QUndoCommand(QStringLiteral("Widget container move"));
    for (const auto& w : widgets) {
        QSharedPointer<BaseObject> oldParent = w->getParent();
        if (oldParent == target)
            continue;
        new CommandAddObject(target, w, macro);
        // The coordinates are relative to the container: they follow the
        // change of container so that the widget stays where it is seen.
        bool opk = false, osk = false;
        const QRectF oldRect = oldParent ? WidgetView::getWidgetRect(oldParent, opk, osk) : QRectF();
        // If the position of either container is unknown there is no offset to compute, so the
        // widget changes its parent and keeps its coordinates.
        if (!opk || !targetKnown)
            continue;
        // Moving from a container at (100, 20) to one at (30, 50) gives the offset (70, -30). A
        // widget at x = 10 gets x = 80 and is still seen at 110. Width and height do not depend on
        // the container and are left out.
        const QPointF offset = oldRect.topLeft() - targetRect.topLeft();
        const Geometry g(w);
        const QPair<const QString*, double> entries[]
            = {{g.x, offset.x()}, {g.y, offset.y()}, {g.x1, offset.x()}, {g.y1, offset.y()}};
        for (const auto& e : entries) {
            // Skips roles the type lacks and axes on which both containers start at the same
            // coordinate.
            if (!e.first || qFuzzyIsNull(e.second))
                continue;
            const double old = value(w, e.first);
            new CommandSetProperty(w, *e.first, old + e.second, old, macro);
        }
    }
    if (macro->childCount() == 0) {
        delete macro;
        return;
    }
    UndoPush::push(widgets.first(), macro);
}
