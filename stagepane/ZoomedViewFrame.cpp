/*
 * Keeps a frame's zoom slider and scroll bars in step with its view by leading the triggers to the
 * subclass's sync(). A zoom of the view or a resize gets there directly, a zoom by the slider one
 * turn of the event loop later, and showing the frame goes through refresh(). setView() has to
 * come before the accessors and updateZoomControls(), which dereference the bar it creates.
 */
#include "ZoomedViewFrame.h"

#include "ZoomBar.h"

#include <InteractiveGraphicsView.h>

#include <QGridLayout>
#include <QTimer>

ZoomedViewFrame::ZoomedViewFrame(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags())
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setObjectName(QStringLiteral("rulerLayout"));
    setStyleSheet(QStringLiteral("#rulerLayout { border: 1px solid palette(base); }"));
    setAttribute(Qt::WA_MouseTracking, true);
}

ZoomedViewFrame::~ZoomedViewFrame() = default;

void ZoomedViewFrame::setView(InteractiveGraphicsView* view, QGridLayout* grid)
{
    m_ZoomBar = std::make_unique<ZoomBar>(this, view, grid);
    // Nothing else brings the scroll bars in step after a zoom by the slider.
    m_ZoomBar->zoomChanged = [this]() { QTimer::singleShot(0, this, [this]() { sync(); }); };
    setLayout(grid);

    connect(view, &InteractiveGraphicsView::zoomed, this, [this]() { sync(); });
    connect(this, &ZoomedViewFrame::needToUpdate, this, [this]() { sync(); });
    connect(this, &ZoomedViewFrame::needToForceUpdate, this, &ZoomedViewFrame::refresh);
    // Waits for the event loop so that a subclass calling setView() from its constructor is
    // complete before the pure virtual sync() runs; with the frame as context, the call is dropped
    // if the frame is gone by then.
    QTimer::singleShot(0, this, [this]() { refresh(); });
}

QSlider* ZoomedViewFrame::zoomSlider() const
{
    return m_ZoomBar->slider();
}

ScrollCornerWidget* ZoomedViewFrame::cornerWidget() const
{
    return m_ZoomBar->corner();
}

QWidget* ZoomedViewFrame::leftSpacer() const
{
    return m_ZoomBar->leftSpacer();
}

QWidget* ZoomedViewFrame::rightSpacer() const
{
    return m_ZoomBar->rightSpacer();
}

QString ZoomedViewFrame::lastZoomTip() const
{
    return m_ZoomBar->lastTip();
}

void ZoomedViewFrame::updateZoomControls(bool sceneFits)
{
    m_ZoomBar->controlUpdate(sceneFits);
}

void ZoomedViewFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Before setView() has made its connections this leads to no sync(), so an early resize does
    // not touch the missing bar.
    emit needToUpdate();
}

void ZoomedViewFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    emit needToForceUpdate();
}

void ZoomedViewFrame::refresh()
{
    // The first pass records the corner's width while it still shows, the
    // second shows the scroll bars, and the sync settles the real state.
    m_ZoomBar->controlUpdate(true);
    m_ZoomBar->controlUpdate(false);
    sync();
}
