/*
 * Holds an implicitly shared copy of a pixmap and paints it synchronously on each change; a null
 * pixmap draws nothing.
 */
#include "PixmapWidget.h"

#include <QPainter>

PixmapWidget::PixmapWidget(QWidget* parent)
    : QWidget(parent)
{ }

PixmapWidget::~PixmapWidget() = default;

void PixmapWidget::setPixmap(const QPixmap& pixmap)
{
    m_Pixmap = pixmap;
    repaint();
}

void PixmapWidget::paintEvent(QPaintEvent*)
{
    if (m_Pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_Pixmap);
}
