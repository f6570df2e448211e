/*
 * Places a graphics view in the frame's grid without rulers and, on each sync, tells the frame
 * whether the visible area covers the whole scene rectangle.
 */
#include "RulerlessLayout.h"

#include <InteractiveGraphicsView.h>

#include <QGridLayout>

RulerlessLayout::RulerlessLayout(InteractiveGraphicsView* view, QWidget* parent)
    : ZoomedViewFrame(parent)
    , view(view)
{
    auto* grid = new QGridLayout();
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The same cell the ruler layout gives its canvas; row 0 and column 0 stay empty here.
    grid->addWidget(view, 1, 1);
    setView(view, grid);
}

RulerlessLayout::~RulerlessLayout() = default;

void RulerlessLayout::sync()
{
    const QWidget* viewport = view->viewport();
    const QRectF visible = view->mapToScene(QRect(0, 0, viewport->width(), viewport->height())).boundingRect();
    const QRectF scene = view->sceneRect();
    const bool fits = visible.left() <= scene.left() && visible.top() <= scene.top()
        && visible.bottom() >= scene.bottom() && visible.right() >= scene.right();
    updateZoomControls(fits);
}
