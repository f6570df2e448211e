#include "RulerlessLayout.h"

#include "ZoomBar.h"

#include <InteractiveGraphicsView.h>

#include <QGridLayout>
#include <QTimer>

RulerlessLayout::RulerlessLayout(InteractiveGraphicsView* view, QWidget* parent)
    : QFrame(parent, Qt::WindowFlags())
    , view(view)
{
    auto* grid = new QGridLayout();
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(view, 1, 1);
    zoomBar = std::make_unique<ZoomBar>(this, view, grid);
    // Nothing else brings the scroll bars in step after a zoom by the slider.
    zoomBar->zoomChanged = [this]() { QTimer::singleShot(0, this, [this]() { sync(); }); };

    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setObjectName(QStringLiteral("rulerLayout"));
    setStyleSheet(QStringLiteral("#rulerLayout { border: 1px solid palette(base); }"));
    setLayout(grid);

    connect(view, &InteractiveGraphicsView::zoomed, this, &RulerlessLayout::sync);
    connect(this, &RulerlessLayout::needToUpdate, this, &RulerlessLayout::sync);
    connect(this, &RulerlessLayout::needToForceUpdate, this, &RulerlessLayout::refresh);
    QTimer::singleShot(0, this, [this]() { refresh(); });
    setAttribute(Qt::WA_MouseTracking, true);
}

RulerlessLayout::~RulerlessLayout() = default;

QSlider* RulerlessLayout::zoomSlider() const
{
    return zoomBar->slider();
}

ScrollCornerWidget* RulerlessLayout::cornerWidget() const
{
    return zoomBar->corner();
}

QWidget* RulerlessLayout::leftSpacer() const
{
    return zoomBar->leftSpacer();
}

QWidget* RulerlessLayout::rightSpacer() const
{
    return zoomBar->rightSpacer();
}

QString RulerlessLayout::lastZoomTip() const
{
    return zoomBar->lastTip();
}

void RulerlessLayout::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    emit needToUpdate();
}

void RulerlessLayout::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    emit needToForceUpdate();
}

void RulerlessLayout::sync()
{
    const QWidget* viewport = view->viewport();
    const QRectF visible = view->mapToScene(QRect(0, 0, viewport->width(), viewport->height())).boundingRect();
    const QRectF scene = view->sceneRect();
    const bool fits = visible.left() <= scene.left() && visible.top() <= scene.top()
        && visible.bottom() >= scene.bottom() && visible.right() >= scene.right();
    zoomBar->controlUpdate(fits);
}

void RulerlessLayout::refresh()
{
    zoomBar->controlUpdate(true);
    zoomBar->controlUpdate(false);
    sync();
}
