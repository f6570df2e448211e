#pragma once

#include "stagepane_export.h"

#include <QFrame>

#include <memory>

class QSlider;
class Ruler;
class ScrollCornerWidget;
class WidgetLayoutDesigner;
class ZoomBar;

// The frame the screen canvas is shown in: a ruler along its top and its
// left edge, the canvas's scroll bars in the frame's own grid, and a zoom
// slider beside the horizontal scroll bar. The rulers follow the canvas's
// zoom, scroll position and mouse with every frame it shows; the scroll bars
// hide while the whole screen is in view.
class STAGEPANE_EXPORT RulerLayout : public QFrame
{
    Q_OBJECT

public:
    RulerLayout(WidgetLayoutDesigner* designer, QWidget* parent = nullptr);
    ~RulerLayout() override;

    WidgetLayoutDesigner* designer() const { return widgetDesigner; }
    Ruler* horizontalRuler() const { return hRuler; }
    Ruler* verticalRuler() const { return vRuler; }
    QSlider* zoomSlider() const;
    ScrollCornerWidget* cornerWidget() const;
    QWidget* leftSpacer() const;
    QWidget* rightSpacer() const;
    // The text of the last zoom tooltip shown ("141%").
    QString lastZoomTip() const;

signals:
    // Brings the rulers, scroll bars and slider in step with the canvas.
    void needToUpdate();
    // Settles every control afresh, the slider's place included.
    void needToForceUpdate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void refresh();

    WidgetLayoutDesigner* widgetDesigner;
    Ruler* hRuler;
    Ruler* vRuler;
    std::unique_ptr<ZoomBar> zoomBar;
};
