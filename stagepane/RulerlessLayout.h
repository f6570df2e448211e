#pragma once

#include "stagepane_export.h"

#include <QFrame>

#include <memory>

class InteractiveGraphicsView;
class QSlider;
class ScrollCornerWidget;
class ZoomBar;

// The frame a logic editor is shown in: its view with the view's scroll
// bars in the frame's own grid and a zoom slider beside the horizontal one.
// The scroll bars hide while the whole scene is in view.
class STAGEPANE_EXPORT RulerlessLayout : public QFrame
{
    Q_OBJECT

public:
    RulerlessLayout(InteractiveGraphicsView* view, QWidget* parent = nullptr);
    ~RulerlessLayout() override;

    InteractiveGraphicsView* graphicsView() const { return view; }
    QSlider* zoomSlider() const;
    ScrollCornerWidget* cornerWidget() const;
    QWidget* leftSpacer() const;
    QWidget* rightSpacer() const;
    // The text of the last zoom tooltip shown ("141%").
    QString lastZoomTip() const;

signals:
    void needToUpdate();
    void needToForceUpdate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void refresh();

    InteractiveGraphicsView* view;
    std::unique_ptr<ZoomBar> zoomBar;
};
