#pragma once

#include "ZoomedViewFrame.h"

class Ruler;
class WidgetLayoutDesigner;

// The frame the screen canvas is shown in: a ruler along its top and its
// left edge, the canvas's scroll bars in the frame's own grid, and a zoom
// slider beside the horizontal scroll bar. The rulers follow the canvas's
// zoom, scroll position and mouse with every frame it shows; the scroll bars
// hide while the whole screen is in view.
class STAGEPANE_EXPORT RulerLayout : public ZoomedViewFrame
{
    Q_OBJECT

public:
    RulerLayout(WidgetLayoutDesigner* designer, QWidget* parent = nullptr);
    ~RulerLayout() override;

    WidgetLayoutDesigner* designer() const { return widgetDesigner; }
    Ruler* horizontalRuler() const { return hRuler; }
    Ruler* verticalRuler() const { return vRuler; }

protected:
    // The rulers follow the canvas's zoom, scroll position and the mouse.
    void sync() override;

private:
    WidgetLayoutDesigner* widgetDesigner;
    Ruler* hRuler;
    Ruler* vRuler;
};
