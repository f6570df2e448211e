#include "ScrollCornerWidget.h"

#include <QPaintEvent>
#include <QPainter>

ScrollCornerWidget::ScrollCornerWidget(QWidget* parent)
    : QWidget(parent)
{ }

ScrollCornerWidget::~ScrollCornerWidget() = default;

void ScrollCornerWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().brush(QPalette::Window));
    // The border lines span the whole corner, whatever part is repainted.
    painter.setPen(palette().color(QPalette::Base));
    painter.drawLine(0, 0, width(), 0);
    painter.drawLine(0, 0, 0, height());
}
