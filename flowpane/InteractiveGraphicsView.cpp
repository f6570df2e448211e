#include "InteractiveGraphicsView.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

const qreal kZoomStep = std::sqrt(2.0);
const qreal kZoomMax = 8.0;
const qreal kZoomMin = 0.125;
const qreal kSnap = 0.05;

} // namespace

InteractiveGraphicsView::InteractiveGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
    , panning(false)
    , lastX(0)
    , lastY(0)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::ContainsItemShape);
}

InteractiveGraphicsView::~InteractiveGraphicsView() = default;

qreal InteractiveGraphicsView::zoom() const
{
    return transform().m11();
}

void InteractiveGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        panning = true;
        // Pan steps measure from here: the last move may lie anywhere, and
        // measuring from it would make the first step jump.
        lastX = event->x();
        lastY = event->y();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void InteractiveGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    const int dx = event->x() - lastX;
    const int dy = event->y() - lastY;
    lastX = event->x();
    lastY = event->y();
    if (panning) {
        setTransformationAnchor(QGraphicsView::NoAnchor);
        // On the viewport, where the view keeps the cursors of its items.
        viewport()->setCursor(Qt::ClosedHandCursor);
        const qreal s = zoom();
        translate(dx / s, dy / s);
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void InteractiveGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && panning) {
        viewport()->setCursor(Qt::ArrowCursor);
        panning = false;
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void InteractiveGraphicsView::wheelEvent(QWheelEvent* event)
{
    // The scene point under the pointer is taken from the event itself: the
    // view's own idea of where the mouse is comes from mouse moves, which do
    // not come while the pointer rests (or while nothing in the scene asks
    // for them), and the pointer may rest on another window's view.
    const QPoint at = event->position().toPoint();
    const QPointF anchor = mapToScene(at);

    const qreal z = zoom();
    setTransformationAnchor(QGraphicsView::NoAnchor);
    // Only the vertical wheel zooms: a sideways wheel or a touchpad's
    // horizontal swipe carries no vertical turn and must not zoom out.
    const int delta = event->angleDelta().y();
    if (delta > 0 && z < kZoomMax)
        scale(kZoomStep, kZoomStep);
    else if (delta < 0 && z > kZoomMin)
        scale(1.0 / kZoomStep, 1.0 / kZoomStep);

    const QTransform current = transform();
    qreal s = current.m11();
    const qreal whole = std::round(s);
    if (std::abs(s - whole) < kSnap)
        s = whole;
    s = qBound(kZoomMin, s, kZoomMax);
    setTransform(QTransform(s, 0, 0, s, std::round(current.dx()), std::round(current.dy())));

    // Scroll so that the anchor is under the pointer again (as far as the
    // scroll bars reach, as centring would).
    const QPoint drift = mapFromScene(anchor) - at;
    if (!drift.isNull()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (isRightToLeft() ? -drift.x() : drift.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + drift.y());
    }

    event->accept();
    emit zoomed();
}
