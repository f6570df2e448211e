// The host link with the real runner: a page document holding widgets of
// the widget library is generated and compiled in the runner with the
// libraries, frames reach the designer with the expected pixels, property
// edits reach the next frame without a rebuild, and touch reaches the chip.
#include "LivePreview.h"

#include <QImage>

namespace {

QImage lastFrame(LivePreview const& live)
{
    return live.recorder->frames.last().pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the area that do not have the colour. The rectangle's corner
// pixels are left out: the coprocessor draws even square corners as discs
// of one pixel, which blends them with what lies beneath.
int pixelsNotIn(QImage const& image, QRect const& area, quint32 color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool const corner = (x == area.left() || x == area.right()) && (y == area.top() || y == area.bottom());
            if (!corner && (image.pixel(x, y) & 0xFFFFFF) != color)
                ++count;
        }
    return count;
}

// Pixels outside every one of the areas that do not have the colour.
int pixelsNotOutside(QImage const& image, QList<QRect> const& areas, quint32 color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            bool inside = false;
            for (QRect const& area : areas)
                inside = inside || area.contains(x, y);
            if (!inside && (image.pixel(x, y) & 0xFFFFFF) != color)
                ++count;
        }
    return count;
}

int pixelsDiffering(QImage const& a, QImage const& b, QRect const& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

TEST(PortalEndToEnd, PagePreviewFramesEditsAndTouch)
{
    LivePreview live(320, 200, 0x2080C0);
    ASSERT_EQ(live.start().toStdString(), "");
    // The rectangle's colour in the middle and the slider drawn below it.
    bool const shown = waitUntil(
        [&] {
            return live.centreColor() == 0x2080C0
                && pixelsNotIn(lastFrame(live), live.sliderRect, LivePreview::clearColor) > 200;
        },
        120000);
    if (!shown) {
        for (auto const& log : live.recorder->logs)
            ADD_FAILURE() << log.group.toStdString() << ": " << log.message.toStdString();
    }
    ASSERT_TRUE(shown);
    EXPECT_FALSE(live.recorder->versions.isEmpty()); // the emulator announced itself
    EXPECT_TRUE(live.recorder->statuses.contains(0u));
    ASSERT_FALSE(live.recorder->displayLists.isEmpty());
    // The rectangle exactly at its place, the theme's clear colour
    // everywhere but there and at the slider (whose knob stands out of its
    // rectangle).
    QImage const frame = lastFrame(live);
    QRect const knobReach = live.sliderRect.adjusted(-10, -10, 10, 10);
    EXPECT_EQ(frame.size(), QSize(320, 200));
    EXPECT_EQ(pixelsNotIn(frame, live.boxRect, 0x2080C0), 0);
    EXPECT_EQ(pixelsNotOutside(frame, {live.boxRect, knobReach}, LivePreview::clearColor), 0);

    // An edit of the rectangle's colour reaches the next frames without a
    // build; nothing else changes.
    int const statuses = live.recorder->statuses.size();
    live.setColor(0xC04020);
    ASSERT_TRUE(live.waitForColor(0xC04020));
    QImage const edited = lastFrame(live);
    EXPECT_EQ(pixelsNotIn(edited, live.boxRect, 0xC04020), 0);
    EXPECT_EQ(pixelsNotOutside(edited, {live.boxRect}, LivePreview::clearColor),
        pixelsNotOutside(frame, {live.boxRect}, LivePreview::clearColor));
    EXPECT_EQ(pixelsDiffering(edited, frame, knobReach), 0);
    EXPECT_EQ(live.recorder->statuses.size(), statuses);

    // Touch set reaches the chip's touch registers, where the libraries
    // read it: the slider's knob goes under the finger. Touch reset ends
    // that touch, so that the next touch set begins a new one, whose first
    // contact moves the knob again.
    QRect const& s = live.sliderRect;
    QRect const above(0, 0, 320, knobReach.top());
    live.portal->touchSetXY(0, s.left() + s.width() / 5, s.center().y(), 500);
    ASSERT_TRUE(waitUntil([&] { return pixelsDiffering(lastFrame(live), edited, knobReach) > 20; }));
    QImage const first = lastFrame(live);
    EXPECT_EQ(pixelsDiffering(first, edited, above), 0);
    live.portal->touchResetXY(0);
    waitUntil([] { return false; }, 300);
    live.portal->touchSetXY(0, s.right() - s.width() / 5, s.center().y(), 500);
    ASSERT_TRUE(waitUntil([&] { return pixelsDiffering(lastFrame(live), first, knobReach) > 20; }));
    QImage const second = lastFrame(live);
    EXPECT_EQ(pixelsDiffering(second, edited, above), 0);
    live.portal->touchResetXY(0);

    live.portal->setRunState(SimPortal::Stopped);
    waitUntil([] { return false; }, 200);
    for (auto const& log : live.recorder->logs)
        EXPECT_NE(log.type, 0) << log.group.toStdString() << ": " << log.message.toStdString();
}

// The preview keeps its widgets linked while nothing about them changes, so
// the widget a touch began on also gets the touch's end: a previewed button
// is drawn pressed while the finger is down and as before once it is lifted.
TEST(PortalEndToEnd, APreviewedButtonIsReleasedWhenTheTouchEnds)
{
    LivePreview live(320, 200, 0x2080C0, true);
    ASSERT_EQ(live.start().toStdString(), "");
    QRect const& b = live.buttonRect;
    ASSERT_TRUE(waitUntil(
        [&] {
            return live.centreColor() == 0x2080C0
                && pixelsNotIn(lastFrame(live), b, LivePreview::clearColor) > b.width() * b.height() / 2;
        },
        120000));
    waitUntil([] { return false; }, 300);
    QImage const up = lastFrame(live);
    QRect const reach = b.adjusted(-4, -4, 4, 4);

    live.portal->touchSetXY(0, b.center().x(), b.center().y(), 500);
    ASSERT_TRUE(waitUntil([&] { return pixelsDiffering(lastFrame(live), up, reach) > 20; }));
    // Still pressed while the finger stays (touch moves reach it too).
    waitUntil([] { return false; }, 300);
    EXPECT_GT(pixelsDiffering(lastFrame(live), up, reach), 20);

    live.portal->touchResetXY(0);
    EXPECT_TRUE(waitUntil([&] { return pixelsDiffering(lastFrame(live), up, reach) == 0; }))
        << pixelsDiffering(lastFrame(live), up, reach) << " pixels still differ";

    live.portal->setRunState(SimPortal::Stopped);
    waitUntil([] { return false; }, 200);
    for (auto const& log : live.recorder->logs)
        EXPECT_NE(log.type, 0) << log.group.toStdString() << ": " << log.message.toStdString();
}

} // namespace
