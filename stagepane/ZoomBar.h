#pragma once

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QFrame;
class QGraphicsView;
class QGridLayout;
class QSlider;
class QWidget;
class ScrollCornerWidget;

// What the ruler layouts share around their view: the view's own scroll
// bars moved into the frame's grid, the zoom slider between two spacers
// below, the corner square, and the rules that show the scroll bars only
// while the view's content does not fit and keep the slider on the zoom.
// Internal to the library.
class ZoomBar
{
public:
    static constexpr int kEntries = 13;

    // Builds the bottom bar and the corner and places them, with the view's
    // scroll bars, into the grid of `frame`.
    ZoomBar(QFrame* frame, QGraphicsView* view, QGridLayout* grid);
    ~ZoomBar();

    // Entry i of the zoom table: 1/8 times the i-th power of the square root
    // of 2, the steps of the wheel zoom.
    static double entry(int index);
    // The first table entry nearest to a zoom.
    static int nearest(double zoom);
    // The tooltip text of a slider position ("100%"); empty outside the table.
    static QString text(int index);

    // Shows the scroll bars and the corner exactly when the content does not
    // fit, the spacers when it does; moves the slider to the nearest entry.
    void controlUpdate(bool fits);
    // Sets the view's zoom to the entry of the slider position.
    void sliderChanged(int index);
    void showZoomTip();

    QSlider* slider() const { return zoomSlider; }
    QWidget* leftSpacer() const { return spacerLeft; }
    QWidget* rightSpacer() const { return spacerRight; }
    ScrollCornerWidget* corner() const { return cornerWidget; }
    // The text of the last zoom tooltip shown.
    const QString& lastTip() const { return tip; }

    // Run after the slider has changed the view's zoom.
    std::function<void()> zoomChanged;

private:
    void scheduleTip();

    QFrame* frame;
    QPointer<QGraphicsView> view;
    QSlider* zoomSlider = nullptr;
    QWidget* spacerLeft = nullptr;
    QWidget* spacerRight = nullptr;
    ScrollCornerWidget* cornerWidget = nullptr;
    QString tip;
};
