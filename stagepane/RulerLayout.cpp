#include "RulerLayout.h"

#include "DummyWidget.h"
#include "Ruler.h"
#include "WidgetLayoutDesigner.h"

#include <QCursor>
#include <QGridLayout>

RulerLayout::RulerLayout(WidgetLayoutDesigner* designer, QWidget* parent)
    : ZoomedViewFrame(parent)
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
    setView(designer, grid);
    connect(designer, &WidgetLayoutDesigner::redrawn, this, [this]() { sync(); });
}

RulerLayout::~RulerLayout() = default;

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
    updateZoomControls(fits);
}
