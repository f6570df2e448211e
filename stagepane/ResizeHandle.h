#pragma once

#include "stagepane_export.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPointF>

// One of the eight squares around the selection frame; dragging it moves
// the frame's edges it stands for on every selected widget.
class STAGEPANE_EXPORT ResizeHandle : public QGraphicsItem
{
public:
    enum HandlePos {
        Top = 0,
        TopRight,
        Right,
        BottomRight,
        Bottom,
        BottomLeft,
        Left,
        TopLeft
    };

    ResizeHandle(QGraphicsItem* parent, HandlePos pos);
    ~ResizeHandle() override;

    HandlePos getHandlePos() const { return handlePos; }
    void setColor(const QColor& c) { color = c; }
    QColor getColor() const { return color; }
    static Qt::CursorShape cursorFor(HandlePos pos);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // A resize that loses the mouse before its release is recorded as the
    // release would record it.
    bool sceneEvent(QEvent* event) override;

private:
    bool resizing;
    bool aborted;
    HandlePos handlePos;
    QPointF pressScenePos;
    QColor color;
};
