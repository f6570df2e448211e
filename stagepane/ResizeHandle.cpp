/*
 * Turns a mouse drag on a handle into calls on the parent WidgetSelection: beginResize() on the
 * press, resizeByHandle() on each move, then either endResize() or abortResize(). The flag
 * resizing spans the drag, and aborted marks a cancelled one whose left button is still down.
 */
#include "ResizeHandle.h"

#include "WidgetSelection.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

ResizeHandle::ResizeHandle(QGraphicsItem* parent, HandlePos pos)
    : QGraphicsItem(parent)
    , resizing(false)
    , aborted(false)
    , handlePos(pos)
    , color(30, 180, 255)
{
    setAcceptHoverEvents(true);
    setZValue(2e9);
}

ResizeHandle::~ResizeHandle() = default;

Qt::CursorShape ResizeHandle::cursorFor(HandlePos pos)
{
    // Indexed by HandlePos, clockwise from Top; opposite handles are four apart and share a
    // cursor, as TopRight (1) and BottomLeft (5) do.
    static const Qt::CursorShape shapes[8] = {Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor};
    return shapes[pos];
}

QRectF ResizeHandle::boundingRect() const
{
    // Centred on the item's origin, so the handle's position is the middle of the square.
    return QRectF(-3, -3, 6, 6);
}

void ResizeHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setBrush(Qt::NoBrush);
    // A pen of width 0 is cosmetic: it stays one pixel wide at any zoom.
    painter->setPen(QPen(QBrush(color), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(boundingRect());
}

void ResizeHandle::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (dynamic_cast<WidgetSelection*>(parentItem())) {
        event->accept();
        setCursor(cursorFor(handlePos));
    }
    QGraphicsItem::hoverEnterEvent(event);
}

void ResizeHandle::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    event->accept();
    setCursor(Qt::ArrowCursor);
    QGraphicsItem::hoverLeaveEvent(event);
}

void ResizeHandle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    auto* selection = dynamic_cast<WidgetSelection*>(parentItem());
    if (event->button() == Qt::LeftButton && selection) {
        event->accept();
        resizing = true;
        aborted = false;
        pressScenePos = event->scenePos();
        selection->beginResize();
    } else if (event->button() == Qt::RightButton && resizing && selection) {
        // A right press during a left drag cancels the resize.
        event->accept();
        resizing = false;
        aborted = true;
        if (!contains(event->pos()))
            setCursor(Qt::ArrowCursor);
        selection->abortResize();
    }
}

void ResizeHandle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (!resizing)
        return;
    // The offset is the whole way from the press, not from the last move: pressed at (100, 50) and
    // now at (110, 45), it is (10, -5).
    if (auto* selection = dynamic_cast<WidgetSelection*>(parentItem()))
        selection->resizeByHandle(handlePos, event->scenePos() - pressScenePos);
}

void ResizeHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (resizing) {
        resizing = false;
        event->accept();
        if (auto* selection = dynamic_cast<WidgetSelection*>(parentItem()))
            selection->endResize();
    } else if (aborted) {
        aborted = false;
        event->accept();
    }
}

bool ResizeHandle::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::UngrabMouse) {
        // After a normal release the flag is already cleared, so the ungrab that follows does not
        // call endResize() a second time.
        if (resizing) {
            resizing = false;
            if (auto* selection = dynamic_cast<WidgetSelection*>(parentItem()))
                selection->endResize();
        }
        aborted = false;
    }
    return QGraphicsItem::sceneEvent(event);
}
