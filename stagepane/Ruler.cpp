#include "Ruler.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Numbers stand at least about this many view pixels apart.
const double kLabelSpacing = 40.0;
// Above this scale every design pixel gets a tick; at or below the lower
// one the ruler shows its background only.
const double kFineScale = 5.0;
const double kCoarseScale = 0.3;

// The offset of the first tick after the ruler's start, in view pixels.
double firstOffset(int scroll, double step)
{
    return int(scroll / step + 1.0) * step - scroll;
}

} // namespace

Ruler::Ruler(QWidget* parent)
    : QWidget(parent)
{ }

Ruler::~Ruler() = default;

void Ruler::setScale(double value)
{
    if (value == scale)
        return;
    scale = value;
    updateRulerCache();
    update();
}

void Ruler::setHScroll(int scroll)
{
    if (scroll == hScroll)
        return;
    hScroll = scroll;
    updateRulerCache();
    update();
}

void Ruler::setVScroll(int scroll)
{
    if (scroll == vScroll)
        return;
    vScroll = scroll;
    updateRulerCache();
    update();
}

void Ruler::setGrid(bool, int size, QColor, Qt::PenStyle)
{
    // A size of 0 would put every tick at the same place and never reach
    // the end of the ruler; a negative one would walk away from it.
    if (size < 1)
        return;
    gridSize = size;
    updateRulerCache();
    update();
}

void Ruler::setCursorPos(QPoint pos)
{
    // The layouts pass the mouse with every frame; a mouse at rest costs
    // nothing.
    if (pos == cursorPos)
        return;
    cursorPos = pos;
    update();
}

void Ruler::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->pos());
}

void Ruler::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The numbers are drawn in the widget's font: a new font, like a new
    // palette, is a new picture.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        updateRulerCache();
        repaint();
    }
}

void Ruler::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (cache.size() != size())
        updateRulerCache();
    const QRect rect = event->rect();
    if (!cache.isNull())
        painter.drawPixmap(rect, cache, rect);
    drawCursorMark(painter, this->rect());
}

void Ruler::updateRulerCache()
{
    if (QSizeF(cache.size()) != QSizeF(size()))
        cache = QPixmap(width(), height());
    if (cache.isNull())
        return;
    ++builds;
    QPainter painter(&cache);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QColor background = palette().color(QPalette::Window);
    painter.fillRect(rect(), background);
    painter.setPen(QPen(background, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    drawRulers(painter);
}

void Ruler::drawRulers(QPainter& painter)
{
    if (scale > kFineScale)
        drawRulerLines(painter, 1);
    if (scale > kCoarseScale)
        drawRulerLines(painter, gridSize);
    if (scale > kFineScale)
        drawRulerText(painter, 1);
    else if (scale > kCoarseScale)
        drawRulerText(painter, gridSize);
}

QList<QLineF> Ruler::tickLines(int unit) const
{
    QList<QLineF> lines;
    const double step = scale * unit;
    if (!(step > 0.0))
        return lines;
    const int w = width();
    const int h = height();
    const int tick = std::min(15, int(step / 5.0));
    if (isHorizontal()) {
        const double firstX = firstOffset(hScroll, step);
        const double y1 = tick <= 6 ? h - tick : h - 6.0;
        for (double pos = 0; w + step > pos; pos += step) {
            const int x = int(firstX + 1.0 + pos);
            lines.append(QLineF(x, int(y1), x, h));
        }
    } else {
        const double firstY = firstOffset(vScroll, step);
        const double x1 = tick <= 2 ? w - tick : w - 2.0;
        for (double pos = 0; h + step > pos; pos += step) {
            const int y = int(firstY + 1.0 + pos);
            lines.append(QLineF(int(x1), y, w, y));
        }
    }
    return lines;
}

QList<Ruler::Label> Ruler::labels(int unit) const
{
    QList<Label> out;
    double step = scale * unit;
    if (!(step > 0.0))
        return out;
    const int k = int(kLabelSpacing / step);
    if (k > 1) {
        step *= k;
        unit *= k;
    }
    const bool horizontal = isHorizontal();
    const int scroll = horizontal ? hScroll : vScroll;
    const double first = firstOffset(scroll, step);
    int value = int(int(scroll / step) * double(unit));
    if (value == 0 && scroll < 0)
        value = -unit;
    const double length = horizontal ? width() : height();
    for (double pos = 0; length + step > pos; pos += step) {
        Label label;
        label.value = value;
        // Placed by the length of its text: a minus sign takes the room of a
        // digit, so "-40" stands like "140" and is not cut to "-4" by the
        // edge of a vertical ruler.
        const qint64 size = value < 0 ? -10 * qint64(value) : qint64(value);
        if (horizontal) {
            double x;
            if (value == 0)
                x = first + 1.0 + pos - step;
            else if (size < 10)
                x = pos + first - 2.0 - step;
            else if (size < 100)
                x = pos + first - 5.0 - step;
            else if (size < 1000)
                x = pos + first - 8.0 - step;
            else
                x = pos + first - 11.0 - step;
            label.at = QPointF(x, 12.0);
        } else {
            double x;
            double y = first + 5.0 + pos - step;
            if (value == 0) {
                x = 10.0;
                y = first + 10.0 + pos - step;
            } else if (size < 10) {
                x = 10.0;
            } else if (size < 100) {
                x = 5.0;
            } else {
                x = 0.0;
            }
            label.at = QPointF(x, y);
        }
        out.append(label);
        value = value + unit;
    }
    return out;
}

QList<QLineF> Ruler::allTickLines() const
{
    QList<QLineF> lines;
    if (scale > kFineScale)
        lines += tickLines(1);
    if (scale > kCoarseScale)
        lines += tickLines(gridSize);
    return lines;
}

QList<Ruler::Label> Ruler::allLabels() const
{
    if (scale > kFineScale)
        return labels(1);
    if (scale > kCoarseScale)
        return labels(gridSize);
    return {};
}

void Ruler::drawRulerLines(QPainter& painter, int unit)
{
    painter.setPen(QPen(palette().color(QPalette::Text), 1));
    const QList<QLineF> lines = tickLines(unit);
    for (const QLineF& line : lines)
        painter.drawLine(line);
}

void Ruler::drawRulerText(QPainter& painter, int unit)
{
    const QColor text = palette().color(QPalette::Text);
    painter.setPen(QPen(text, 1));
    painter.setBrush(text);
    QPainterPath path;
    const QList<Label> all = labels(unit);
    for (const Label& label : all)
        drawRulerText(path, label);
    // Filled, not stroked, and smoothed: the glyphs are small. The ticks
    // stay sharp, drawn without smoothing on whole pixels.
    painter.setPen(Qt::NoPen);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPath(path);
    painter.restore();
}

void Ruler::drawRulerText(QPainterPath& path, const Label& label)
{
    path.addText(label.at, font(), QString::number(label.value, 10));
}

void Ruler::drawCursorMark(QPainter& painter, const QRect& rect)
{
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    // The ruler's own shape tells its direction: a partial repaint's
    // rectangle may be of any shape.
    if (isHorizontal())
        painter.drawLine(cursorPos.x() + 1, 0, cursorPos.x() + 1, rect.height());
    else
        painter.drawLine(0, cursorPos.y() + 1, rect.width(), cursorPos.y() + 1);
}
