#pragma once

#include "ZoomedViewFrame.h"

// The frame a logic editor is shown in: its view with the view's scroll
// bars in the frame's own grid and a zoom slider beside the horizontal one.
// The scroll bars hide while the whole scene is in view.
class STAGEPANE_EXPORT RulerlessLayout : public ZoomedViewFrame
{
    Q_OBJECT

public:
    RulerlessLayout(InteractiveGraphicsView* view, QWidget* parent = nullptr);
    ~RulerlessLayout() override;

    InteractiveGraphicsView* graphicsView() const { return view; }

protected:
    void sync() override;

private:
    InteractiveGraphicsView* view;
};
