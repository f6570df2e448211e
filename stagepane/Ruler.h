#pragma once

#include "stagepane_export.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

// The strip along the top or the left edge of the screen canvas that shows
// design coordinates: ticks, numbers at regular intervals and a highlighted
// line at the mouse. A ruler wider than tall is horizontal, any other is
// vertical. Everything but the mouse line is drawn once into a cache and
// redrawn only when the scale, a scroll offset, the grid, the size, the
// palette or the font changes.
class STAGEPANE_EXPORT Ruler : public QWidget
{
    Q_OBJECT

public:
    // One number: its text and the left end of its baseline.
    struct Label
    {
        QPointF at;
        int value = 0;
    };

    explicit Ruler(QWidget* parent = nullptr);
    ~Ruler() override;

    double getScale() const { return scale; }
    int getHScroll() const { return hScroll; }
    int getVScroll() const { return vScroll; }
    int getGridSize() const { return gridSize; }
    QPoint getCursorPos() const { return cursorPos; }
    const QPixmap& getCache() const { return cache; }
    // How often the cache was drawn, for checks that it is not redrawn
    // needlessly.
    int cacheBuilds() const { return builds; }

    // The ticks and numbers the ruler draws at its current size, scale,
    // scroll and grid.
    QList<QLineF> tickLines(int unit) const;
    QList<Label> labels(int unit) const;
    QList<QLineF> allTickLines() const;
    QList<Label> allLabels() const;

public slots:
    void setScale(double scale);
    void setHScroll(int scroll);
    void setVScroll(int scroll);
    // Only the size is used; a size below 1 would give no distance between
    // ticks and is ignored.
    void setGrid(bool showGrid, int gridSize, QColor gridColor, Qt::PenStyle gridType);
    void setCursorPos(QPoint pos);

signals:
    void mouseMoved(QPoint pos);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isHorizontal() const { return width() > height(); }
    void updateRulerCache();
    void drawRulers(QPainter& painter);
    void drawRulerLines(QPainter& painter, int unit);
    void drawRulerText(QPainter& painter, int unit);
    void drawRulerText(QPainterPath& path, const Label& label);
    void drawCursorMark(QPainter& painter, const QRect& rect);

    QPixmap cache;
    QPoint cursorPos{100, 100};
    double scale = 1.0;
    int hScroll = 0;
    int vScroll = 0;
    int gridSize = 20;
    int builds = 0;
};
