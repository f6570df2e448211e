#pragma once

#include "designereditors_export.h"

#include <QPixmap>
#include <QWidget>

// Paints one pixmap, unscaled, at its top-left corner (the status bar's
// render indicator).
class DESIGNEREDITORS_EXPORT PixmapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PixmapWidget(QWidget* parent = nullptr);
    ~PixmapWidget() override;

    // Keeps a copy and repaints at once, so every frame shows.
    void setPixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return m_Pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_Pixmap;
};
