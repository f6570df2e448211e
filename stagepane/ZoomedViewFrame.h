#pragma once

#include "stagepane_export.h"

#include <QFrame>

#include <memory>

class InteractiveGraphicsView;
class QGridLayout;
class QSlider;
class ScrollCornerWidget;
class ZoomBar;

// What the frames of the canvas and of the logic editors share: a view in
// the frame's own grid, its scroll bars beside it with a zoom slider next to
// the horizontal one, the scroll bars hidden while the whole scene is in
// view. A subclass fills the grid, then calls setView(), and brings its own
// controls in step in sync().
class STAGEPANE_EXPORT ZoomedViewFrame : public QFrame
{
    Q_OBJECT

public:
    ~ZoomedViewFrame() override;

    QSlider* zoomSlider() const;
    ScrollCornerWidget* cornerWidget() const;
    QWidget* leftSpacer() const;
    QWidget* rightSpacer() const;
    // The text of the last zoom tooltip shown ("141%").
    QString lastZoomTip() const;

signals:
    // Brings the scroll bars, the slider and the subclass's controls in step
    // with the view.
    void needToUpdate();
    // Settles every control afresh, the slider's place included.
    void needToForceUpdate();

protected:
    explicit ZoomedViewFrame(QWidget* parent);

    // Puts the zoom slider and the scroll bars into the grid, which already
    // holds the view at row 1, column 1, and makes the grid the frame's.
    void setView(InteractiveGraphicsView* view, QGridLayout* grid);
    // Shows or hides the scroll bars and moves the slider to the view's zoom.
    void updateZoomControls(bool sceneFits);
    virtual void sync() = 0;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    std::unique_ptr<ZoomBar> m_ZoomBar;
};
