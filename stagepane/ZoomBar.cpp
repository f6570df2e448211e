/*
 * Couples a slider to the scale of a graphics view and moves the view's scroll bars into the
 * surrounding frame's grid. The slider holds an index, which entry turns into a zoom factor and
 * nearest finds back from one. controlUpdate carries the view's scale to the slider; sliderChanged
 * carries the slider's index to the view and then calls zoomChanged if it is set. Both can lead to
 * scheduleTip, which shows the percentage once control is back in the event loop.
 */
#include "ZoomBar.h"

#include "ScrollCornerWidget.h"

#include <QFrame>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolTip>

#include <cmath>

ZoomBar::ZoomBar(QFrame* frame, QGraphicsView* view, QGridLayout* grid)
    : frame(frame)
    , view(view)
{
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(0);
    bottom->setContentsMargins(0, 0, 0, 0);
    spacerLeft = new QWidget(frame);
    spacerRight = new QWidget(frame);
    zoomSlider = new QSlider(Qt::Horizontal, frame);
    zoomSlider->setFixedWidth(64);
    zoomSlider->setRange(0, kEntries - 1);
    zoomSlider->setBackgroundRole(QPalette::Window);
    QObject::connect(zoomSlider, &QSlider::valueChanged, frame, [this](int value) { sliderChanged(value); });

    QScrollBar* horizontal = view->horizontalScrollBar();
    QScrollBar* vertical = view->verticalScrollBar();
    for (QScrollBar* bar : {horizontal, vertical}) {
        bar->setStyleSheet(QString());
        // Out of the view's own scroll bar box first, so that it moves into
        // the frame's grid quietly.
        if (QWidget* holder = bar->parentWidget()) {
            if (holder->layout())
                holder->layout()->removeWidget(bar);
        }
    }
    bottom->addWidget(horizontal);
    bottom->addWidget(spacerLeft);
    bottom->addWidget(zoomSlider);
    bottom->addWidget(spacerRight);
    // The vertical bar spans the two upper rows of column 2 and the bottom row spans columns 0 and
    // 1, which leaves cell (2, 2) for the corner widget.
    grid->addWidget(vertical, 0, 2, 2, 1);
    grid->addLayout(bottom, 2, 0, 1, 2);
    // The view no longer shows scroll bars of its own; the ones in the frame
    // still drive it.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);

    cornerWidget = new ScrollCornerWidget(frame);
    grid->addWidget(cornerWidget, 2, 2);
}

ZoomBar::~ZoomBar()
{
    // The frame's children outlive this object by a moment.
    QObject::disconnect(zoomSlider, nullptr, frame, nullptr);
}

double ZoomBar::entry(int index)
{
    // Two steps double the zoom: index 0 gives 0.125, index 2 gives 0.25 and index 6 gives 1.0.
    // Dividing by 2.0 keeps the half powers that an integer division would lose.
    return 0.125 * std::pow(2.0, index / 2.0);
}

int ZoomBar::nearest(double zoom)
{
    // Distances are plain differences, not ratios: 0.3 is 0.05 from entry 2 (0.25) and about 0.054
    // from entry 3, so 2 wins. A tie keeps the lower index, and index 0 is returned if no entry is
    // closer than 16.
    double best = 16.0;
    int index = 0;
    for (int i = 0; i < kEntries; ++i) {
        const double distance = std::abs(zoom - entry(i));
        if (distance < best) {
            best = distance;
            index = i;
        }
    }
    return index;
}

QString ZoomBar::text(int index)
{
    if (index < 0 || index >= kEntries)
        return QString();
    return QString::number(entry(index) * 100.0, 'g', 3) + QLatin1Char('%');
}

void ZoomBar::controlUpdate(bool fits)
{
    if (!view)
        return;
    const QTransform transform = view->transform();
    // Keeps the slider in its place while the scroll bar's column is hidden.
    if (fits && cornerWidget->isVisible())
        spacerRight->setFixedWidth(cornerWidget->width());
    // The corner's width has to be read above, before it is hidden here; later calls that still
    // fit keep the stored width.
    view->horizontalScrollBar()->setVisible(!fits);
    view->verticalScrollBar()->setVisible(!fits);
    cornerWidget->setVisible(!fits);
    spacerLeft->setVisible(fits);
    spacerRight->setVisible(fits);
    const int index = nearest(transform.m11());
    if (zoomSlider->value() != index) {
        // This runs sliderChanged at once, so a scale between two entries snaps to the nearest
        // one. If the slider already stands at that index, the view keeps its in-between scale.
        zoomSlider->setValue(index);
        scheduleTip();
    }
}

void ZoomBar::sliderChanged(int index)
{
    if (!view || index < 0 || index >= kEntries)
        return;
    const double zoom = view->transform().m11();
    const double wanted = entry(index);
    // The tolerance ends the round trip when the view already has the wanted scale. The negated
    // test also rejects NaN, along with zero and negative scales, before the division below.
    if (std::abs(zoom - wanted) <= 0.001 || !(zoom > 0.0))
        return;
    // scale multiplies the current transform, so it needs the ratio: going from 0.5 to 1.0 takes a
    // factor of 2.
    view->scale(wanted / zoom, wanted / zoom);
    scheduleTip();
    if (zoomChanged)
        zoomChanged();
}

void ZoomBar::scheduleTip()
{
    // The text and the slider's position are read when the timer fires, not at the time of this
    // call.
    QTimer::singleShot(0, frame, [this]() { showZoomTip(); });
}

void ZoomBar::showZoomTip()
{
    const QString shown = text(zoomSlider->value());
    if (shown.isEmpty())
        return;
    tip = shown;
    QToolTip::showText(zoomSlider->mapToGlobal(QPoint(0, 0)), tip);
}
