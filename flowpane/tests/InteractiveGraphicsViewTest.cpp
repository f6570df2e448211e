/*
 * Drives an InteractiveGraphicsView with synthetic mouse and wheel events and checks how it pans
 * and zooms. The fixture shows the view over a large empty scene and counts its zoomed signals.
 * Most tests note which scene point lies under a fixed viewport point, send events, and compare
 * that point or the zoom afterwards. Zoom is expected to move by factors of the square root of two
 * between 0.125 and 8, and panning to follow the middle button only.
 */
#include "InteractiveGraphicsView.h"

#include "HeadlessRules.h"
#include "ViewEvents.h"

#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Each test gets a new scene, view and counter. A fatal failure while showing the view in SetUp
// keeps the test body from running.
class InteractiveGraphicsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessRules::apply();
        // The fixed rectangle leaves room to scroll in every test: even at the lowest zoom of
        // 0.125 the 8000 units make 1000 pixels, more than the 400 by 300 view. With little room
        // the scroll bars would stop early and the moved distances would come out short.
        scene = std::make_unique<QGraphicsScene>(-4000, -4000, 8000, 8000);
        view = std::make_unique<InteractiveGraphicsView>();
        view->setScene(scene.get());
        view->resize(400, 300);
        ASSERT_TRUE(HeadlessRules::showActive(view.get()));
        // Connected after the view is shown, so the count starts with the test's own events. The
        // lambda may hold this because the view belongs to the fixture.
        QObject::connect(view.get(), &InteractiveGraphicsView::zoomed, [this]() { ++zoomedCount; });
    }

    // Replaces the whole transform without going through a wheel step, so it does not add to
    // zoomedCount.
    void setZoom(qreal zoom) { view->setTransform(QTransform::fromScale(zoom, zoom)); }
    QPointF sceneAt(QPoint viewportPoint) const { return view->mapToScene(viewportPoint); }
    void wheel(int delta, bool vertical = true, QPoint at = QPoint(200, 150))
    {
        ViewEvents::wheel(view.get(), at, delta, vertical);
    }

    // Declared before the view, so it is destroyed after it and the view never points to a scene
    // that is gone.
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<InteractiveGraphicsView> view;
    int zoomedCount = 0;
};

TEST_F(InteractiveGraphicsViewTest, StartsWithRubberBandSelection)
{
    EXPECT_EQ(view->dragMode(), QGraphicsView::RubberBandDrag);
    EXPECT_EQ(view->rubberBandSelectionMode(), Qt::ContainsItemShape);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(view->zoom(), 1.0);
}

// The content follows the mouse pixel for pixel, so the scene distance is the step divided by the
// zoom: 10 pixels at zoom 2 are 5 units, -6 pixels at zoom 0.5 are -12 units.
TEST_F(InteractiveGraphicsViewTest, PanningMovesTheContentAsFarAsTheMouseAtAnyZoom)
{
    const struct
    {
        qreal zoom;
        QPoint step;
        QPointF sceneMoved;
    } cases[] = {
        {1.0, {10, 4}, {10, 4}},
        {2.0, {10, 4}, {5, 2}},
        {0.5, {-6, 8}, {-12, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        setZoom(c.zoom);
        // A move far away before the press must not count in the first step.
        ViewEvents::move(view.get(), QPoint(5, 5));
        ViewEvents::press(view.get(), QPoint(100, 100), Qt::MiddleButton);
        const QPointF before = sceneAt(QPoint(100, 100));
        ViewEvents::move(view.get(), QPoint(100, 100) + c.step, Qt::MiddleButton);
        EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
        // The content moves with the mouse, so the scene point under a fixed viewport point moves
        // the other way; hence before minus after.
        const QPointF after = sceneAt(QPoint(100, 100));
        EXPECT_NEAR(before.x() - after.x(), c.sceneMoved.x(), 1e-6);
        EXPECT_NEAR(before.y() - after.y(), c.sceneMoved.y(), 1e-6);
        ViewEvents::release(view.get(), QPoint(100, 100) + c.step, Qt::MiddleButton);
        EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(view->transformationAnchor(), QGraphicsView::NoAnchor);
    }
}

// The pointer is last seen at (300, 200) and then pressed at (50, 50). If the press did not set
// the starting point of the pan, the view could jump by (-250, -150).
TEST_F(InteractiveGraphicsViewTest, PressAndReleaseWithoutMoveLeaveEverythingAsItWas)
{
    const QTransform before = view->transform();
    const QPointF corner = sceneAt(QPoint(0, 0));
    ViewEvents::move(view.get(), QPoint(300, 200));
    ViewEvents::press(view.get(), QPoint(50, 50), Qt::MiddleButton);
    ViewEvents::release(view.get(), QPoint(50, 50), Qt::MiddleButton);
    EXPECT_EQ(view->transform(), before);
    EXPECT_EQ(sceneAt(QPoint(0, 0)), corner);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// A left release in the middle of a pan is ignored: the next 10 pixels still move the content by
// 10 units at zoom 1. Once the middle button is released, a plain move leaves the view alone.
TEST_F(InteractiveGraphicsViewTest, ReleasingAnotherButtonDoesNotEndPanning)
{
    ViewEvents::press(view.get(), QPoint(100, 100), Qt::MiddleButton);
    ViewEvents::release(view.get(), QPoint(100, 100), Qt::LeftButton);
    const QPointF before = sceneAt(QPoint(100, 100));
    ViewEvents::move(view.get(), QPoint(110, 100), Qt::MiddleButton);
    EXPECT_NEAR(before.x() - sceneAt(QPoint(100, 100)).x(), 10.0, 1e-6);
    ViewEvents::release(view.get(), QPoint(110, 100), Qt::MiddleButton);
    const QPointF idle = sceneAt(QPoint(100, 100));
    ViewEvents::move(view.get(), QPoint(150, 150));
    EXPECT_EQ(sceneAt(QPoint(100, 100)), idle);
}

// Seven steps each way, the last one held at the limit. The exact comparison with 8.0 shows that
// the rounding errors of repeated factors do not add up.
TEST_F(InteractiveGraphicsViewTest, WheelStepsClimbAndFallBetweenTheLimitsWithoutDrift)
{
    const qreal r = std::sqrt(2.0);
    const qreal up[] = {r, 2, 2 * r, 4, 4 * r, 8, 8};
    for (qreal expected : up) {
        wheel(120);
        EXPECT_NEAR(view->zoom(), expected, 1e-9);
    }
    EXPECT_EQ(view->zoom(), 8.0);
    setZoom(1.0);
    const qreal down[] = {1 / r, 0.5, 0.5 / r, 0.25, 0.25 / r, 0.125, 0.125};
    for (qreal expected : down) {
        wheel(-120);
        EXPECT_NEAR(view->zoom(), expected, 1e-9);
    }
    // Seven up and seven down: the two steps that the limits held back are reported as well.
    EXPECT_EQ(zoomedCount, 14);
    // Both axes alike, no rotation.
    EXPECT_EQ(view->transform().m22(), view->transform().m11());
    EXPECT_EQ(view->transform().m12(), 0.0);
}

TEST_F(InteractiveGraphicsViewTest, ZoomsSetFromOutsideSnapOnlyNearWholeNumbers)
{
    const struct
    {
        qreal start;
        int delta;
        qreal expected;
    } cases[] = {
        {1.96, 120, 1.96 * std::sqrt(2.0)}, // 2.77..., 0.23 from 3: kept
        {5.98, 120, 8.0}, // 8.457... limited
        {2.85, -120, 2.0}, // 2.015...: snapped
        {0.13, -120, 0.125}, // below the limit after the step
        {8.0, 120, 8.0},
        {0.125, -120, 0.125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        setZoom(c.start);
        const int before = zoomedCount;
        wheel(c.delta);
        EXPECT_NEAR(view->zoom(), c.expected, 1e-9);
        EXPECT_EQ(zoomedCount, before + 1);
        // The translation must be whole after a step, so the content is not drawn at fractions of
        // a pixel.
        EXPECT_EQ(view->transform().dx(), std::round(view->transform().dx()));
        EXPECT_EQ(view->transform().dy(), std::round(view->transform().dy()));
    }
}

// The zoom stays, yet zoomed is emitted for both events, so a listener cannot take the signal as
// proof that the zoom changed.
TEST_F(InteractiveGraphicsViewTest, AWheelWithoutVerticalTurnDoesNotZoom)
{
    setZoom(2.0);
    wheel(120, false);
    wheel(-120, false);
    EXPECT_EQ(view->zoom(), 2.0);
    EXPECT_EQ(zoomedCount, 2);
}

TEST_F(InteractiveGraphicsViewTest, WheelStepsKeepThePointUnderThePointerInteractiveOrNot)
{
    // No mouse move before the wheel, and wherever the system's cursor is:
    // the wheel event's own position is the point that stays.
    for (const bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        setZoom(1.0);
        // Both states are tried because the view must keep the point in place and leave this
        // setting as it found it.
        view->setInteractive(interactive);
        const QPoint at(300, 80);
        const QPointF before = sceneAt(at);
        wheel(120, true, at);
        wheel(120, true, at);
        EXPECT_EQ(view->zoom(), 2.0);
        // Each step ends on whole pixels: within a pixel.
        const QPointF after = sceneAt(at);
        // The tolerance is in scene units: at zoom 2 one pixel is half a unit. All later positions
        // are compared with the one taken before the first step, so errors that add up would show.
        EXPECT_NEAR(after.x(), before.x(), 1.0);
        EXPECT_NEAR(after.y(), before.y(), 1.0);
        wheel(-120, true, at);
        EXPECT_NEAR(sceneAt(at).x(), before.x(), 1.0);
        EXPECT_NEAR(sceneAt(at).y(), before.y(), 1.0);
        EXPECT_EQ(view->isInteractive(), interactive);
        EXPECT_EQ(view->transformationAnchor(), QGraphicsView::NoAnchor);
    }
}

} // namespace
