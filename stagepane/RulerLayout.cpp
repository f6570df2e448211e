#include "RulerLayout.h"

#include "DummyWidget.h"
#include "Ruler.h"
#include "WidgetLayoutDesigner.h"
#include "ZoomBar.h"

#include <QCursor>
#include <QGridLayout>
#include <QTimer>

RulerLayout::RulerLayout(WidgetLayoutDesigner* designer, QWidget* parent)
    : QFrame(parent, Qt::WindowFlags())
    , widgetDesigner(designer)
    , hRuler(new Ruler(this))
    , vRuler(new Ruler(this))
{
    // The numbers' places along the ruler are made for digits about six
    // pixels wide; in the application's font the numbers of a 20-pixel
    // ruler would overlap their ticks and be cut at its edge.
    QFont numbers = font();
    numbers.setPixelSize(9);
    hRuler->setFont(numbers);
    vRuler->setFont(numbers);

    auto* grid = new QGridLayout();
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* dummy = new DummyWidget(this);
    dummy->setBackgroundRole(QPalette::Window);
    // Sets the rulers' thickness.
    dummy->setFixedSize(20, 20);
    grid->addWidget(dummy, 0, 0);
    grid->addWidget(hRuler, 0, 1);
    grid->addWidget(vRuler, 1, 0);
    grid->addWidget(designer, 1, 1);
    zoomBar = std::make_unique<ZoomBar>(this, designer, grid);
    zoomBar->zoomChanged = [this]() { QTimer::singleShot(0, this, [this]() { sync(); }); };

    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setObjectName(QStringLiteral("rulerLayout"));
    setStyleSheet(QStringLiteral("#rulerLayout { border: 1px solid palette(base); }"));
    setLayout(grid);

    connect(designer, &WidgetLayoutDesigner::redrawn, this, &RulerLayout::sync);
    connect(designer, &InteractiveGraphicsView::zoomed, this, &RulerLayout::sync);
    connect(this, &RulerLayout::needToUpdate, this, &RulerLayout::sync);
    connect(this, &RulerLayout::needToForceUpdate, this, &RulerLayout::refresh);
    QTimer::singleShot(0, this, [this]() { refresh(); });
    setAttribute(Qt::WA_MouseTracking, true);
}

RulerLayout::~RulerLayout() = default;

QSlider* RulerLayout::zoomSlider() const
{
    return zoomBar->slider();
}

ScrollCornerWidget* RulerLayout::cornerWidget() const
{
    return zoomBar->corner();
}

QWidget* RulerLayout::leftSpacer() const
{
    return zoomBar->leftSpacer();
}

QWidget* RulerLayout::rightSpacer() const
{
    return zoomBar->rightSpacer();
}

QString RulerLayout::lastZoomTip() const
{
    return zoomBar->lastTip();
}

void RulerLayout::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    emit needToUpdate();
}

void RulerLayout::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    emit needToForceUpdate();
}

void RulerLayout::sync()
{
    const QTransform transform = widgetDesigner->viewportTransform();
    hRuler->setHScroll(int(-transform.dx()));
    vRuler->setVScroll(int(-transform.dy()));
    hRuler->setScale(transform.m11());
    vRuler->setScale(transform.m11());

    const QPoint cursor = widgetDesigner->mapFromGlobal(QCursor::pos());
    hRuler->setCursorPos(cursor);
    vRuler->setCursorPos(cursor);

    const QWidget* viewport = widgetDesigner->viewport();
    const QRectF visible
        = widgetDesigner->mapToScene(QRect(0, 0, viewport->width(), viewport->height())).boundingRect();
    const QSize screen = widgetDesigner->currentPixmap().size();
    const bool fits = visible.left() <= 0 && visible.top() <= 0 && visible.bottom() >= screen.height()
        && visible.right() >= screen.width();
    zoomBar->controlUpdate(fits);
}

void RulerLayout::refresh()
{
    // The first pass records the corner's width while it still shows, the
    // second shows the scroll bars, and the sync settles the real state.
    zoomBar->controlUpdate(true);
    zoomBar->controlUpdate(false);
    sync();
}
