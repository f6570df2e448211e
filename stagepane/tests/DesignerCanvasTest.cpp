#include "DesignerFixture.h"

#include "PixelProbe.h"
#include "ViewEvents.h"

#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QScreen>
#include <QWindow>

namespace {

using DesignerCanvasTest = DesignerFixture;

QPixmap framePixmap(int w, int h, QColor c = Qt::darkGray)
{
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

TEST_F(DesignerCanvasTest, TwoDesignersTakeConsecutiveIdsAndAForeignReplyPutsOneOutOfStep)
{
    makeDesigner();
    TestDesigner second(screen, editor.get(), &portal);
    second.resize(320, 240);
    ASSERT_TRUE(HeadlessRules::showActive(&second));
    EXPECT_EQ(designer->getSyncIdB(), designer->getSyncIdA() + 1);
    EXPECT_EQ(second.getSyncIdA(), designer->getSyncIdB() + 1);
    EXPECT_EQ(second.getSyncIdB(), second.getSyncIdA() + 1);

    Spy redrawn(&second, &WidgetLayoutDesigner::redrawn);
    portal.frame(framePixmap(100, 50), true);
    EXPECT_TRUE(second.isFramePending());
    EXPECT_TRUE(portal.requests.contains(second.getSyncIdA()));
    portal.reply(second.getSyncIdA());
    EXPECT_EQ(portal.requests.last(), second.getSyncIdB());
    portal.reply(second.getSyncIdB());
    EXPECT_EQ(second.getSyncState(), second.getSyncIdB());
    // The first frame in step is drawn even though it did not change.
    portal.frame(framePixmap(100, 50), false);
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_EQ(second.currentPixmap().size(), QSize(100, 50));
    // The first designer's reply puts the second out of step.
    portal.reply(designer->getSyncIdA());
    portal.frame(framePixmap(100, 50), true);
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_TRUE(second.isFramePending());
}

TEST_F(DesignerCanvasTest, StaleBRequestsAAgainAndOnlyAThenBBringsInStep)
{
    makeDesigner();
    const int a = designer->getSyncIdA(), b = designer->getSyncIdB();
    portal.reply(b);
    EXPECT_EQ(designer->getSyncState(), a);
    EXPECT_EQ(portal.requests.last(), a);
    portal.reply(a);
    EXPECT_EQ(portal.requests.last(), b);
    portal.reply(b);
    EXPECT_EQ(designer->getSyncState(), b);
}

TEST_F(DesignerCanvasTest, SuppressionAnswersZeroAndKeepsFramesPending)
{
    makeDesigner();
    inStep();
    portal.suppressed = true;
    portal.reply(designer->getSyncIdA()); // the request of B turns into 0 at once
    EXPECT_EQ(designer->getSyncState(), 0);
    Spy redrawn(designer.get(), &WidgetLayoutDesigner::redrawn);
    portal.frame(framePixmap(480, 272), true);
    EXPECT_EQ(redrawn.count(), 0);
    EXPECT_TRUE(designer->isFramePending());
    portal.suppressed = false;
    portal.frame(framePixmap(480, 272), true);
    EXPECT_EQ(portal.requests.last(), designer->getSyncIdA());
}

TEST_F(DesignerCanvasTest, SceneFollowsTheFrameSizeOnce)
{
    makeDesigner();
    Spy sized(designer.get(), &WidgetLayoutDesigner::screenSizeChanged);
    inStep(QSize(480, 272));
    EXPECT_EQ(sized.count(), 1);
    EXPECT_EQ(designer->sceneRect(), QRectF(0, 0, 480, 272));
    portal.frame(framePixmap(480, 272), true);
    EXPECT_EQ(sized.count(), 1);
    portal.frame(framePixmap(800, 480), true);
    ASSERT_EQ(sized.count(), 2);
    EXPECT_EQ(sized.last().at(0).toInt(), 800);
    EXPECT_EQ(designer->sceneRect(), QRectF(0, 0, 800, 480));
}

TEST_F(DesignerCanvasTest, HiddenDesignerIgnoresFramesAndAsksForBOnceVisible)
{
    makeDesigner();
    designer->hide();
    portal.requests.clear();
    portal.frame(framePixmap(100, 100), true);
    EXPECT_TRUE(portal.requests.isEmpty());
    EXPECT_FALSE(designer->isFramePending());
    // Reply A while hidden: no request of B yet.
    portal.reply(designer->getSyncIdA());
    EXPECT_TRUE(portal.requests.isEmpty());
    designer->show();
    portal.frame(framePixmap(100, 100), true);
    ASSERT_EQ(portal.requests.size(), 1);
    EXPECT_EQ(portal.requests.last(), designer->getSyncIdB());
    portal.reply(designer->getSyncIdB());
    EXPECT_EQ(designer->getSyncState(), designer->getSyncIdB());
}

TEST_F(DesignerCanvasTest, TouchBetweenFramesAndOutsideTheFrame)
{
    screen->setProperty(QStringLiteral("simulation"), true);
    makeDesigner();
    inStep(QSize(480, 272));
    EXPECT_FALSE(designer->isInteractive());
    designer->resetTransform();
    portal.touches.clear();

    // A click released between two frames still presses the screen once.
    const QPoint at = viewAt(QPointF(40.5, 30.7));
    ViewEvents::press(designer.get(), at, Qt::LeftButton);
    ViewEvents::release(designer.get(), at, Qt::LeftButton);
    ViewEvents::move(designer.get(), viewAt(QPointF(100, 100)));
    portal.frame(framePixmap(480, 272), false);
    portal.frame(framePixmap(480, 272), false);
    ASSERT_EQ(portal.touches.size(), 2);
    const QPointF scenePoint = designer->mapToScene(at);
    EXPECT_EQ(portal.touches[0], QPoint(int(scenePoint.x()), int(scenePoint.y())));
    EXPECT_EQ(portal.touches[1], QPoint(-1, -1));

    // Released outside the frame: the touch is dropped, and moving back in
    // later presses nothing.
    portal.touches.clear();
    designer->setSceneRect(QRectF(-50, -50, 600, 400));
    const QPoint outside = viewAt(QPointF(-10, 20));
    ViewEvents::press(designer.get(), outside, Qt::LeftButton);
    ViewEvents::release(designer.get(), outside, Qt::LeftButton);
    portal.frame(framePixmap(480, 272), false);
    ViewEvents::move(designer.get(), viewAt(QPointF(50, 50)));
    portal.frame(framePixmap(480, 272), false);
    EXPECT_EQ(portal.touches, (QList<QPoint>{QPoint(-1, -1), QPoint(-1, -1)}));
}

TEST_F(DesignerCanvasTest, ModeSwitchesCopyAndClearFramesAndDropTouches)
{
    makeDesigner();
    inStep(QSize(200, 100));
    EXPECT_TRUE(designer->isInteractive());
    EXPECT_EQ(designer->scene(), designer->getEditScene());
    screen->setProperty(QStringLiteral("simulation"), true);
    EXPECT_EQ(designer->scene(), designer->getSimulationScene());
    EXPECT_EQ(designer->currentPixmap().size(), QSize(200, 100));

    // A press in simulation mode, then back to edit mode before any frame:
    // nothing is ever sent for it.
    portal.touches.clear();
    ViewEvents::press(designer.get(), viewAt(QPointF(10, 10)), Qt::LeftButton);
    screen->setProperty(QStringLiteral("simulation"), false);
    ViewEvents::release(designer.get(), viewAt(QPointF(10, 10)), Qt::LeftButton);
    portal.frame(framePixmap(200, 100, Qt::red), true);
    EXPECT_EQ(portal.touches, QList<QPoint>{QPoint(-1, -1)});
    EXPECT_EQ(designer->scene(), designer->getEditScene());
    EXPECT_TRUE(designer->getSimulationScene()->items().size() == 1);
    EXPECT_EQ(designer->currentPixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    screen->setProperty(QStringLiteral("simulation"), true);
    screen->setProperty(QStringLiteral("simulation"), false);
    EXPECT_EQ(
        static_cast<QGraphicsPixmapItem*>(designer->getSimulationScene()->items().first())->pixmap().isNull(), true);
}

TEST_F(DesignerCanvasTest, BusyCursorFollowsTheBuildStatus)
{
    makeDesigner();
    const struct
    {
        uint status;
        bool busy;
    } cases[] = {{1, true}, {0, false}, {1, true}, {2, false}, {1, true}, {3, false}};
    for (const auto& c : cases) {
        portal.status(c.status);
        EXPECT_EQ(designer->testAttribute(Qt::WA_SetCursor) && designer->cursor().shape() == Qt::BusyCursor, c.busy)
            << c.status;
    }
}

TEST_F(DesignerCanvasTest, DeleteKeyDeletesThroughThePairedEditor)
{
    auto node = PanelDocuments::addNode(screen, QStringLiteral("TestAllKinds"), QStringLiteral("n"));
    makeDesigner();
    editor->syncSelectedWidgets({node});
    ASSERT_TRUE(editor->hasSelectedNodes());
    EXPECT_TRUE(ViewEvents::keyRelease(designer.get(), Qt::Key_Delete));
    EXPECT_FALSE(node->getParent());
    EXPECT_EQ(stack->undoText(), QStringLiteral("Delete"));
}

// The colour the window shows at the middle of the canvas once the pending
// repaints are done: the screen's picture of the window, not a fresh
// rendering of the widget.
QColor shownAtCentre(QWidget* canvas)
{
    // A repaint asked for while painting (the first expose) comes a pass later.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QWidget* window = canvas->window();
    const QImage shown = window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    return PixelProbe::at(shown, canvas->mapTo(window, canvas->rect().center()));
}

TEST_F(DesignerCanvasTest, FirstFrameOfARestartedProgramReplacesTheOldOne)
{
    // The application's canvas shows a frame of the running program.
    TestDesigner canvas(QSharedPointer<WidgetDocument>(), nullptr, &portal);
    canvas.resize(200, 100);
    ASSERT_TRUE(HeadlessRules::showActive(&canvas));
    const QPixmap before = framePixmap(200, 100, Qt::red);
    portal.frame(before, true);
    portal.reply(canvas.getSyncIdA());
    portal.reply(canvas.getSyncIdB());
    portal.frame(before, true);
    shownAtCentre(&canvas); // the showing's own resizes and repaints
    portal.frame(before, false); // takes the last repaint they asked for
    ASSERT_FALSE(canvas.isUpdateWanted());
    ASSERT_EQ(shownAtCentre(&canvas), QColor(Qt::red));

    // Off and on again: the set-up suppresses the exchange, and the restarted
    // program's first frame, its only changed one, comes before the canvas is
    // back in step; the frames after it are unchanged.
    portal.reply(0);
    const QPixmap after = framePixmap(200, 100, Qt::green);
    portal.frame(after, true);
    ASSERT_TRUE(canvas.isFramePending());
    portal.reply(canvas.getSyncIdA());
    portal.reply(canvas.getSyncIdB());
    portal.frame(after, false);
    EXPECT_EQ(canvas.currentPixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(shownAtCentre(&canvas), QColor(Qt::green));
}

TEST_F(DesignerCanvasTest, NoDocumentIsFixedInSimulationMode)
{
    TestDesigner bare(QSharedPointer<WidgetDocument>(), nullptr, &portal);
    EXPECT_FALSE(bare.isInteractive());
    EXPECT_EQ(bare.scene(), bare.getSimulationScene());
    EXPECT_EQ(bare.getSelection(), nullptr);
}

} // namespace
