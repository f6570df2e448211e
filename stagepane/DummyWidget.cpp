/*
 * Repaints just the exposed rectangle, using the palette's Window brush.
 */
#include "DummyWidget.h"

#include <QPaintEvent>
#include <QPainter>

DummyWidget::DummyWidget(QWidget* parent)
    : QWidget(parent)
{ }

DummyWidget::~DummyWidget() = default;

void DummyWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().brush(QPalette::Window));
}
