#pragma once

#include "flowpane_export.h"

#include <QGraphicsView>

// The view under every node-graph editor and the screen canvas. Dragging with
// the middle button pans; the wheel zooms in steps of the square root of 2
// between 1/8 and 8 about the point under the mouse, snapping to whole
// numbers so repeated steps do not drift.
class FLOWPANE_EXPORT InteractiveGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit InteractiveGraphicsView(QWidget* parent = nullptr);
    ~InteractiveGraphicsView() override;

    // The current zoom (the view's horizontal scale).
    qreal zoom() const;

signals:
    // After every wheel event, whether or not the zoom changed.
    void zoomed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool panning;
    int lastX;
    int lastY;
};
