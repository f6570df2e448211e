/*
 * Checks how drags and resizes of the selection change widget geometry and the undo stack. A test
 * adds widgets, calls ready() for a canvas at zoom 1 and picks the widgets with select(). It then
 * either calls beginResize() and a resize method on the selection, which checks the computed
 * values alone, or sends mouse events through the view, which also covers the recorded steps and
 * cancelling. The expected numbers rest on two rules: geometry is written in whole units, and a
 * delta counts from the start of the gesture, not from the previous move.
 */
#include "DesignerFixture.h"

#include "UndoInspector.h"
#include "ViewEvents.h"

namespace {

using Objects = QList<QSharedPointer<BaseObject>>;
using DesignerGestureTest = DesignerFixture;

// A screen at zoom 1 with the scene in view.
class Gestures : public DesignerFixture
{
protected:
    void ready()
    {
        makeDesigner();
        // Comes after the canvas is shown, so a zoom or scene rectangle set on showing does not
        // last. At zoom 1 a way of 30 view pixels is 30 scene units, which the expected values of
        // the drags depend on.
        designer->setSceneRect(QRectF(-20, -20, 520, 320));
        designer->resetTransform();
    }
    WidgetSelection* sel() const { return designer->getSelection(); }
    // Sends one single move, and the modifiers are held from the press to the release. A test that
    // changes them on the way, or cancels, sends its events itself.
    void dragOn(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ViewEvents::press(designer.get(), viewAt(from), Qt::LeftButton, mods);
        ViewEvents::move(designer.get(), viewAt(to), Qt::LeftButton, mods);
        ViewEvents::release(designer.get(), viewAt(to), Qt::LeftButton, mods);
    }
};

// Each handle dragged by a delta on a widget of (100, 50, 80, 40): the
// local values written.
TEST_F(Gestures, ResizeByEachHandle)
{
    struct Case
    {
        ResizeHandle::HandlePos pos;
        QPointF delta;
        QRectF expected; // x, y, width, height
    };
    // A handle takes just the axes it lies on, and the results are rounded. Top by (3, -10.4)
    // ignores the 3, brings y from 50 to 39.6, written as 40, and the height to 50. Right by -20.6
    // leaves 59.4 of the 80, written as 59.
    const Case cases[] = {
        {ResizeHandle::Top, {3, -10.4}, {100, 40, 80, 50}},
        {ResizeHandle::TopRight, {10, 10}, {100, 60, 90, 30}},
        {ResizeHandle::Right, {-20.6, 5}, {100, 50, 59, 40}},
        {ResizeHandle::BottomRight, {5, 5}, {100, 50, 85, 45}},
        {ResizeHandle::Bottom, {0, 12}, {100, 50, 80, 52}},
        {ResizeHandle::BottomLeft, {10, 10}, {110, 50, 70, 50}},
        {ResizeHandle::Left, {-10, 0}, {90, 50, 90, 40}},
        {ResizeHandle::TopLeft, {10, 10}, {110, 60, 70, 30}},
        // Past the opposite edge: the extent stops at zero.
        {ResizeHandle::Right, {-200, 0}, {100, 50, 0, 40}},
        {ResizeHandle::Top, {0, 100}, {100, 90, 80, 0}},
        {ResizeHandle::Left, {200, 0}, {180, 50, 0, 40}},
    };
    auto w = add(container, QStringLiteral("TestWidget"), QStringLiteral("w"), QRect(100, 50, 80, 40));
    ready();
    select({w});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pos));
        sel()->beginResize();
        // A side that would pass the opposite one stops on it: Left by 200 would put x at 300, but
        // the right edge is at 180, so x becomes 180 and the width 0.
        sel()->resizeByHandle(c.pos, c.delta);
        EXPECT_EQ(QRectF(num(w, "_widgetX"), num(w, "_widgetY"), num(w, "_widgetWidth"), num(w, "_widgetHeight")),
            c.expected);
        // Puts the start values back, so the next case works from (100, 50, 80, 40) again with the
        // same selection.
        sel()->abortResize();
        EXPECT_EQ(num(w, "_widgetWidth"), 80);
    }
}

TEST_F(Gestures, ResizeLimitsXTypesAndSeveralWidgets)
{
    auto limited = add(container, QStringLiteral("TestLimited"), QStringLiteral("l"), QRect(0, 100, 40, 40));
    auto wide = add(container, QStringLiteral("TestWidget"), QStringLiteral("wide"), QRect(0, 0, 100, 10));
    auto narrow = add(container, QStringLiteral("TestWidget"), QStringLiteral("narrow"), QRect(0, 20, 50, 10));
    // Made without add(), which would give it widget geometry. With y left at its default of 0 it
    // spans from (10, 0) to (30, 20).
    auto span = catalogue.library()->createObject(QStringLiteral("TestSpan"));
    span->setProperty(QStringLiteral("x"), 10.0);
    span->setProperty(QStringLiteral("x1"), 30.0);
    span->setProperty(QStringLiteral("y1"), 20.0);
    container->add(span);
    ready();

    // Top down by 30 with a minimum height of 20: the bottom edge stays.
    select({limited});
    sel()->beginResize();
    sel()->resizeByHandle(ResizeHandle::Top, QPointF(0, 30));
    // A height of 40 - 30 = 10 is raised to the minimum of 20. With the bottom edge held at 140, y
    // becomes 120 and not the 130 that the delta alone would give.
    EXPECT_EQ(num(limited, "_widgetHeight"), 20);
    EXPECT_EQ(num(limited, "_widgetY"), 120);

    // Right by 10 on two widgets: each grows by 10.
    select({wide, narrow});
    sel()->beginResize();
    sel()->resizeByHandle(ResizeHandle::Right, QPointF(10, 0));
    EXPECT_EQ(num(wide, "_widgetWidth"), 110);
    // The delta is added, not scaled with the common frame: growing in proportion from 100 to 110
    // would have made this one 55.
    EXPECT_EQ(num(narrow, "_widgetWidth"), 60);

    // x and x1: the right handle writes x1, the left one x only.
    select({span});
    sel()->beginResize();
    sel()->resizeByHandle(ResizeHandle::Right, QPointF(5, 0));
    EXPECT_EQ(num(span, "x1"), 35);
    // Still counts from the one beginResize() above, but writes x alone, so x1 keeps the 35 from
    // the call before.
    sel()->resizeByHandle(ResizeHandle::Left, QPointF(5, 0));
    EXPECT_EQ(num(span, "x"), 15);
    EXPECT_EQ(num(span, "x1"), 35);
}

TEST_F(Gestures, ParentPromotionAndAncestorsWin)
{
    auto parent = add(container, QStringLiteral("TestLayout"), QStringLiteral("p"), QRect(10, 10, 100, 100));
    // Rendered at (10, 10, 100, 100), exactly over its parent. Resizing it therefore takes the
    // parent in its place.
    auto child = add(parent, QStringLiteral("TestWidget"), QStringLiteral("c"), QRect(0, 0, 100, 100), QPoint(10, 10));
    auto other = add(parent, QStringLiteral("TestWidget"), QStringLiteral("o"), QRect(5, 5, 10, 10), QPoint(10, 10));
    ready();
    select({child});
    sel()->beginResize();
    EXPECT_EQ(sel()->getStartRects().keys(), Objects{parent});
    select({other, parent});
    // With a widget and its ancestor both selected, just the ancestor is kept: the local
    // coordinates of the inner one follow it, and moving both would shift the inner one twice.
    sel()->beginResize();
    EXPECT_EQ(sel()->getStartRects().keys(), Objects{parent});
}

TEST_F(Gestures, HandleDragRecordsOnlyChangesAndRightPressCancels)
{
    auto w = add(container, QStringLiteral("TestWidget"), QStringLiteral("w"), QRect(100, 50, 80, 40));
    ready();
    select({w});
    ResizeHandle* right = sel()->getHandle(ResizeHandle::Right);
    ASSERT_NE(right, nullptr);
    const QPointF at = right->scenePos();
    // The middle of the right edge: 100 + 80 across and 50 + 40 / 2 down.
    EXPECT_EQ(at, QPointF(180, 70));
    const int steps = stack->count();

    // Press and release without moving: no step.
    dragOn(at, at);
    EXPECT_EQ(stack->count(), steps);

    // A drag: one step with the changed width only.
    dragOn(at, at + QPointF(20, 3));
    EXPECT_EQ(num(w, "_widgetWidth"), 100);
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Widget position and size"));
    // One child command for the one property that changed. The 3 units downwards mean nothing to
    // the right handle, so x, y and the height are not recorded.
    EXPECT_EQ(stack->command(stack->count() - 1)->childCount(), 1);
    stack->undo();
    EXPECT_EQ(num(w, "_widgetWidth"), 80);

    // Right press during the drag: back to the start, nothing recorded, the
    // following release does nothing.
    ViewEvents::press(designer.get(), viewAt(at), Qt::LeftButton);
    ViewEvents::move(designer.get(), viewAt(at + QPointF(30, 0)), Qt::LeftButton);
    EXPECT_EQ(num(w, "_widgetWidth"), 110);
    ViewEvents::press(designer.get(), viewAt(at + QPointF(30, 0)), Qt::RightButton);
    EXPECT_EQ(num(w, "_widgetWidth"), 80);
    ViewEvents::release(designer.get(), viewAt(at + QPointF(30, 0)), Qt::LeftButton);
    // The step undone above still counts in count(), so index() is what shows that the cancelled
    // drag pushed nothing.
    EXPECT_EQ(stack->index(), steps);
    EXPECT_EQ(num(w, "_widgetWidth"), 80);
}

TEST_F(Gestures, FrameStartsFromTheWidgetsAnywhere)
{
    auto far = add(container, QStringLiteral("TestWidget"), QStringLiteral("far"), QRect(9000, 9100, 50, 40));
    auto farther = add(container, QStringLiteral("TestWidget"), QStringLiteral("farther"), QRect(9500, 9200, 10, 10));
    ready();
    select({far, farther});
    // From the left of the first to the right of the second, 9510 - 9000 = 510, and likewise 9210
    // - 9100 = 110 down. The far coordinates would expose a union that starts at the origin or at
    // some preset bound.
    EXPECT_EQ(sel()->boundingRect(), QRectF(9000, 9100, 510, 110));
    designer->getEditScene()->clearSelection();
    // An empty selection falls back to an empty rectangle at the origin, without handles.
    EXPECT_EQ(sel()->boundingRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(sel()->getHandle(0), nullptr);
    // No known size: a 50 by 50 frame without handles.
    auto span = catalogue.library()->createObject(QStringLiteral("TestSpan"));
    span->setProperty(QStringLiteral("x"), 30.0);
    container->add(span);
    auto bare = catalogue.library()->createObject(QStringLiteral("TestAllKinds"));
    container->add(bare);
    select({bare});
    EXPECT_EQ(sel()->boundingRect(), QRectF(0, 0, 50, 50));
    EXPECT_EQ(sel()->getHandle(0), nullptr);
}

TEST_F(Gestures, LessOpacityLowersTheFrame)
{
    ready();
    // The same fading that a Shift drag gives the frame. Opacity and stacking order change
    // together, and both have to come back when it ends.
    sel()->setLessOpacity(true);
    EXPECT_EQ(sel()->opacity(), 0.25);
    EXPECT_EQ(sel()->zValue(), -1.5e8);
    sel()->setLessOpacity(false);
    EXPECT_EQ(sel()->opacity(), 1.0);
    EXPECT_EQ(sel()->zValue(), 4e9);
}

TEST_F(Gestures, MovesRoundClampAndKeepSpans)
{
    auto a = add(container, QStringLiteral("TestLimited"), QStringLiteral("a"), QRect(90, 10, 20, 20));
    auto b = add(container, QStringLiteral("TestWidget"), QStringLiteral("b"), QRect(0, 100, 20, 20));
    auto span = catalogue.library()->createObject(QStringLiteral("TestSpan"));
    span->setProperty(QStringLiteral("x"), 10.0);
    span->setProperty(QStringLiteral("x1"), 30.0);
    container->add(span);
    ready();
    select({a, b, span});
    sel()->beginResize();
    // Values are rounded after the move: b goes to 12.4 and 96.4, written as 12 and 96. The span's
    // x and x1 both move, 10 to 22 and 30 to 42, so its length of 20 stays.
    sel()->resizeByMove(QPointF(12.4, -3.6));
    EXPECT_EQ(num(b, "_widgetX"), 12);
    EXPECT_EQ(num(b, "_widgetY"), 96);
    EXPECT_EQ(num(span, "x"), 22);
    EXPECT_EQ(num(span, "x1"), 42);
    // Replaces the previous move instead of adding to it: b ends at 0 + 30, not at 42. The limited
    // widget would reach 120 and is held at its maximum of 100, without holding the others back.
    sel()->resizeByMove(QPointF(30, 0));
    EXPECT_EQ(num(a, "_widgetX"), 100);
    EXPECT_EQ(num(b, "_widgetX"), 30);
    EXPECT_EQ(num(b, "_widgetWidth"), 20);
}

TEST_F(Gestures, FrameDragIsOneStepAndACancelLeavesNone)
{
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(100, 100, 60, 40));
    ready();
    select({a});
    const int steps = stack->count();
    // A way of (10.4, -5.4) ends in whole units: x goes from 100 to 110 and y from 100 to 95.
    dragOn(QPointF(120, 120), QPointF(130.4, 114.6));
    EXPECT_EQ(num(a, "_widgetX"), 110);
    EXPECT_EQ(num(a, "_widgetY"), 95);
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Widget position and size"));
    stack->undo();
    EXPECT_EQ(num(a, "_widgetX"), 100);

    ViewEvents::press(designer.get(), viewAt(QPointF(120, 120)), Qt::LeftButton);
    ViewEvents::move(designer.get(), viewAt(QPointF(150, 150)), Qt::LeftButton);
    EXPECT_EQ(num(a, "_widgetX"), 130);
    ViewEvents::press(designer.get(), viewAt(QPointF(150, 150)), Qt::RightButton);
    EXPECT_EQ(num(a, "_widgetX"), 100);
    ViewEvents::release(designer.get(), viewAt(QPointF(150, 150)), Qt::LeftButton);
    // Compared by index(), as the undone step above is still part of count().
    EXPECT_EQ(stack->index(), steps);
}

// A drag that loses the mouse before its release (the canvas switches to
// simulation, or the selection's grab is taken away) ends as a release
// would: one step, and the next drag starts afresh.
TEST_F(Gestures, AnInterruptedDragEndsAsAReleaseWould)
{
    struct Case
    {
        const char* what;
        bool handle; // a resize handle, else the frame
        bool simulation; // interrupted by the mode switch, else by a lost grab
        const char* name;
        double after;
    };
    // Both kinds are dragged 30 to the right: the frame takes x from 100 to 130, the handle takes
    // the width from 60 to 90.
    const Case cases[] = {
        {"frame, mode switch", false, true, "_widgetX", 130},
        {"frame, lost grab", false, false, "_widgetX", 130},
        {"handle, mode switch", true, true, "_widgetWidth", 90},
        {"handle, lost grab", true, false, "_widgetWidth", 90},
    };
    auto a = add(container, QStringLiteral("TestWidget"), QStringLiteral("a"), QRect(100, 100, 60, 40));
    ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->setProperty(QStringLiteral("_widgetX"), 100.0);
        a->setProperty(QStringLiteral("_widgetWidth"), 60.0);
        // Empties the stack, so that the count of 1 below comes from this case's drag alone.
        stack->clear();
        select({a});
        // The handle is looked up after select() in each pass, not kept from the one before. It
        // sits at (160, 120), the middle of the right edge, while (120, 120) is inside the frame.
        const QPointF from = c.handle ? sel()->getHandle(ResizeHandle::Right)->scenePos() : QPointF(120, 120);
        ViewEvents::press(designer.get(), viewAt(from), Qt::LeftButton);
        ViewEvents::move(designer.get(), viewAt(from + QPointF(30, 0)), Qt::LeftButton);
        ASSERT_EQ(num(a, c.name), c.after);
        // Neither branch sends a release; the drag has to end through the loss of the mouse.
        // Simulation is switched off again at once, so the checks below run on the edit scene.
        if (c.simulation) {
            screen->setProperty(QStringLiteral("simulation"), true);
            screen->setProperty(QStringLiteral("simulation"), false);
        } else {
            ASSERT_NE(designer->scene()->mouseGrabberItem(), nullptr);
            designer->scene()->mouseGrabberItem()->ungrabMouse();
        }
        // The dragged value stays, unlike after a right press, which puts the start value back.
        EXPECT_EQ(num(a, c.name), c.after);
        EXPECT_FALSE(sel()->isMoving());
        EXPECT_EQ(designer->scene()->mouseGrabberItem(), nullptr);
        ASSERT_EQ(stack->count(), 1);
        EXPECT_EQ(stack->undoText(), QStringLiteral("Widget position and size"));
        stack->undo();
        EXPECT_EQ(num(a, "_widgetX"), 100);
        EXPECT_EQ(num(a, "_widgetWidth"), 60);

        // The next drag of the frame works from where the widget is.
        stack->clear();
        // The undo above brought x back to 100, so 10 to the left gives 90. A drag still open from
        // before would show here as a wrong place or a further step.
        dragOn(QPointF(120, 120), QPointF(110, 120));
        EXPECT_EQ(num(a, "_widgetX"), 90);
        EXPECT_EQ(stack->count(), 1);
    }
}

TEST_F(Gestures, ClickWithoutMovingSelectsTheWidgetUnderThePointer)
{
    auto big = add(container, QStringLiteral("TestLayout"), QStringLiteral("big"), QRect(0, 0, 200, 200));
    auto small = add(big, QStringLiteral("TestWidget"), QStringLiteral("small"), QRect(50, 50, 20, 20));
    ready();
    select({big});
    const int steps = stack->count();
    dragOn(QPointF(60, 60), QPointF(60, 60));
    // The point lies in both widgets, and the press lands on the frame of the selected outer one.
    // Released without a move it counts as a click, which replaces the selection with the inner
    // widget and records nothing.
    EXPECT_EQ(designer->getCurrentSelectedItems(), (QSet<QSharedPointer<BaseObject>>{small}));
    EXPECT_EQ(stack->count(), steps);
}

TEST_F(Gestures, ShiftDragMovesIntoAnotherContainerKeepingThePlace)
{
    auto left = add(container, QStringLiteral("TestLayout"), QStringLiteral("left"), QRect(0, 0, 100, 100));
    auto right = add(container, QStringLiteral("TestLayout"), QStringLiteral("right"), QRect(200, 50, 100, 100));
    auto w = add(left, QStringLiteral("TestWidget"), QStringLiteral("w"), QRect(10, 10, 20, 20));
    ready();
    select({w});
    const int steps = stack->count();
    ViewEvents::press(designer.get(), viewAt(QPointF(15, 15)), Qt::LeftButton);
    // With Shift held the move looks for a target container instead of writing geometry.
    ViewEvents::move(designer.get(), viewAt(QPointF(250, 100)), Qt::LeftButton, Qt::ShiftModifier);
    // The widget stays, the container under the pointer is highlighted.
    EXPECT_EQ(num(w, "_widgetX"), 10);
    EXPECT_EQ(designer->getHighlightedContainer(), right);
    EXPECT_TRUE(designer->getView(right)->isDropHighlighted());
    EXPECT_EQ(sel()->opacity(), 0.25);
    ViewEvents::release(designer.get(), viewAt(QPointF(250, 100)), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w->getParent(), right);
    // Same place on the screen: local coordinates follow the container.
    EXPECT_EQ(num(w, "_widgetX"), -190);
    // The widget stays at (10, 10) on the screen; less the new container's corner (200, 50) that
    // is (-190, -40). The pointer's way of (235, 85) is not added.
    EXPECT_EQ(num(w, "_widgetY"), -40);
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Widget container move"));
    EXPECT_EQ(sel()->opacity(), 1.0);
    EXPECT_EQ(designer->getHighlightedContainer(), nullptr);
    stack->undo();
    EXPECT_EQ(w->getParent(), left);
    EXPECT_EQ(num(w, "_widgetX"), 10);

    // Nowhere to go (the widget's own inside is excluded): nothing happens.
    w->setProperty(QStringLiteral("_widgetGlobalRect"), QRect(10, 10, 20, 20));
    select({w});
    const int before = stack->count();
    // Widened to take in the target below, (-500, -500), which lies outside both layouts and
    // outside the scene rectangle from ready().
    designer->setSceneRect(QRectF(-1000, -1000, 2000, 2000));
    dragOn(QPointF(15, 15), QPointF(-500, -500), Qt::ShiftModifier);
    EXPECT_EQ(stack->count(), before);
    EXPECT_EQ(w->getParent(), left);
    EXPECT_EQ(designer->getHighlightedContainer(), nullptr);
}

TEST_F(Gestures, ShiftOnlyAtTheReleaseMovesFromTheStartPlace)
{
    auto left = add(container, QStringLiteral("TestLayout"), QStringLiteral("left"), QRect(0, 0, 100, 100));
    auto right = add(container, QStringLiteral("TestLayout"), QStringLiteral("right"), QRect(200, 50, 100, 100));
    auto w = add(left, QStringLiteral("TestWidget"), QStringLiteral("w"), QRect(10, 10, 20, 20));
    ready();
    select({w});
    ViewEvents::press(designer.get(), viewAt(QPointF(15, 15)), Qt::LeftButton);
    ViewEvents::move(designer.get(), viewAt(QPointF(250, 100)), Qt::LeftButton);
    // Without Shift this is a plain move, written at once: 10 + 235 = 245.
    EXPECT_EQ(num(w, "_widgetX"), 245);
    ViewEvents::release(designer.get(), viewAt(QPointF(250, 100)), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w->getParent(), right);
    // The plain move is taken back before the change of container, so this matches a drag with
    // Shift held on the way: 10 - 200 = -190. Working from the dragged place (245, 95) would have
    // given (45, 45).
    EXPECT_EQ(num(w, "_widgetX"), -190);
    EXPECT_EQ(num(w, "_widgetY"), -40);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Widget container move"));
}

} // namespace
