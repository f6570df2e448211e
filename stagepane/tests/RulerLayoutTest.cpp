/*
 * Checks that a view and the frame around it stay in step: a wheel step, a slider move or a
 * transform set directly on the view changes the zoom, and slider, tooltip, rulers and scroll bars
 * have to agree with it. One fixture puts the designer canvas into a layout with rulers and feeds
 * it pictures through a fake portal; the other puts a logic editor into a layout without rulers.
 * Changes may take effect through the event loop, so the tests run settle() before they read the
 * outcome. Slider position v stands for the zoom 0.125 * 2^(v/2), which makes 6 the unscaled view.
 */
#include "DesignerFixture.h"
#include "DummyWidget.h"
#include "Ruler.h"
#include "RulerLayout.h"
#include "RulerlessLayout.h"
#include "ScrollCornerWidget.h"

#include "PixelProbe.h"
#include "ViewEvents.h"

#include <QApplication>
#include <QGridLayout>
#include <QScrollBar>
#include <QSlider>

#include <cmath>

namespace {

// Indexed by slider position, 0 to 12. Neighbours differ by a factor of the square root of two, so
// every second entry doubles: 6 is 100%, 7 is 141%, 8 is 200%. Fractions of a percent appear only
// below 100%.
const char* const kTips[]
    = {"12.5%", "17.7%", "25%", "35.4%", "50%", "70.7%", "100%", "141%", "200%", "283%", "400%", "566%", "800%"};

// The canvas in its ruler layout, shown, with frames from a fake runner.
class RulerLayoutTest : public DesignerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the canvas is built from its screen, editor
        // and portal.
        DesignerFixture::SetUp();
        canvas = new TestDesigner(screen, editor.get(), &portal);
        layout = std::make_unique<RulerLayout>(canvas);
        layout->resize(800, 600);
        ASSERT_TRUE(HeadlessRules::showActive(layout.get()));
        settle();
        QPixmap pixmap(480, 272);
        pixmap.fill(Qt::darkGray);
        // Kept in the member because nextFrame() sends this same picture again, here and later in
        // the tests.
        frame = pixmap;
        portal.frame(frame, true);
        portal.reply(canvas->getSyncIdA());
        portal.reply(canvas->getSyncIdB());
        nextFrame();
    }

    void TearDown() override
    {
        // The layout takes the canvas with it, so the canvas is gone before the base fixture tears
        // down what it was built on.
        layout.reset();
        DesignerFixture::TearDown();
    }

    static void settle()
    {
        // Handling one event can lead to more, such as a new layout pass once a scroll bar
        // appears, so the queue is run several times.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    void nextFrame()
    {
        portal.frame(frame, false);
        settle();
    }

    // Not the opposite of barsHidden(): each demands that both bars and the corner agree. With
    // only one bar visible both return false, so a half-switched state fails whichever of the two
    // a test expects.
    bool barsShown() const
    {
        return canvas->horizontalScrollBar()->isVisible() && canvas->verticalScrollBar()->isVisible()
            && layout->cornerWidget()->isVisible();
    }
    bool barsHidden() const
    {
        return !canvas->horizontalScrollBar()->isVisible() && !canvas->verticalScrollBar()->isVisible()
            && !layout->cornerWidget()->isVisible();
    }
    bool spacersShown() const { return layout->leftSpacer()->isVisible() && layout->rightSpacer()->isVisible(); }

    QPoint centre() const { return canvas->viewport()->rect().center(); }

    // Owned by the layout through Qt's parent link and therefore never deleted here; the pointer
    // dangles once the layout is reset.
    TestDesigner* canvas = nullptr;
    std::unique_ptr<RulerLayout> layout;
    QPixmap frame;
};

TEST_F(RulerLayoutTest, TheFrameHoldsRulersCanvasScrollBarsAndSlider)
{
    auto* grid = qobject_cast<QGridLayout*>(layout->layout());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->spacing(), 0);
    // An empty cell gives null instead of a crash, so a missing widget shows up as a failed
    // comparison.
    auto cell = [grid](int row, int column) {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    };
    // Fills the square where the two rulers, each 20 pixels thick, meet.
    auto* dummy = qobject_cast<DummyWidget*>(cell(0, 0));
    ASSERT_TRUE(dummy);
    EXPECT_EQ(dummy->size(), QSize(20, 20));
    EXPECT_EQ(cell(0, 1), layout->horizontalRuler());
    EXPECT_EQ(cell(1, 0), layout->verticalRuler());
    EXPECT_EQ(cell(1, 1), canvas);
    // Row 0 is the ruler's row, so the vertical bar reaches up beside the ruler and not just
    // beside the canvas.
    EXPECT_EQ(cell(0, 2), canvas->verticalScrollBar());
    EXPECT_EQ(cell(2, 2), layout->cornerWidget());
    EXPECT_EQ(layout->designer(), canvas);
    EXPECT_EQ(layout->horizontalRuler()->height(), 20);
    EXPECT_EQ(layout->verticalRuler()->width(), 20);
    EXPECT_EQ(layout->zoomSlider()->width(), 64);
    EXPECT_EQ(layout->zoomSlider()->maximum(), 12);
    // With its own policy off, the view does not place the bar itself; the bar is a child of the
    // layout instead.
    EXPECT_EQ(canvas->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(canvas->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(canvas->horizontalScrollBar()->parentWidget(), layout.get());
    EXPECT_EQ(layout->objectName(), "rulerLayout");
}

TEST_F(RulerLayoutTest, ScrollBarsShowOnlyWhileTheScreenDoesNotFit)
{
    EXPECT_TRUE(barsHidden());
    EXPECT_TRUE(spacersShown());
    EXPECT_EQ(layout->zoomSlider()->value(), 6);
    // The slider keeps its place: the right spacer is as wide as the corner.
    EXPECT_EQ(layout->rightSpacer()->width(), canvas->verticalScrollBar()->width());

    // Each step of 120 multiplies the zoom by the square root of two, so two steps give exactly
    // 2.0 and two steps back return to the size that fits.
    ViewEvents::wheel(canvas, centre(), 120);
    ViewEvents::wheel(canvas, centre(), 120);
    settle();
    EXPECT_DOUBLE_EQ(canvas->zoom(), 2.0);
    EXPECT_TRUE(barsShown());
    EXPECT_FALSE(layout->leftSpacer()->isVisible() || layout->rightSpacer()->isVisible());

    ViewEvents::wheel(canvas, centre(), -120);
    ViewEvents::wheel(canvas, centre(), -120);
    settle();
    EXPECT_TRUE(barsHidden());
    EXPECT_TRUE(spacersShown());
}

TEST_F(RulerLayoutTest, AWheelStepMovesTheSliderAndShowsTheZoom)
{
    ViewEvents::wheel(canvas, centre(), 120);
    settle();
    EXPECT_NEAR(canvas->zoom(), std::sqrt(2.0), 1e-9);
    EXPECT_EQ(layout->zoomSlider()->value(), 7);
    // The tip is a whole percentage here: 1.41421 becomes 141%.
    EXPECT_EQ(layout->lastZoomTip(), "141%");
    EXPECT_DOUBLE_EQ(layout->horizontalRuler()->getScale(), canvas->zoom());
    EXPECT_DOUBLE_EQ(layout->verticalRuler()->getScale(), canvas->zoom());
}

TEST_F(RulerLayoutTest, EverySliderPositionSetsItsZoomAndTooltip)
{
    QSlider* slider = layout->zoomSlider();
    // The slider starts at 6 and a QSlider reports only real changes. Going down from 12 makes
    // each of the 13 settings a change, the first included.
    for (int v = 12; v >= 0; --v) {
        slider->setValue(v);
        settle();
        // For example 12 gives 0.125 * 64 = 8, shown as 800%, and 0 gives 0.125, shown as 12.5%.
        const double entry = 0.125 * std::pow(2.0, v / 2.0);
        EXPECT_NEAR(canvas->zoom(), entry, 1e-9) << v;
        EXPECT_EQ(layout->lastZoomTip(), QLatin1String(kTips[v])) << v;
    }
}

TEST_F(RulerLayoutTest, AZoomSetElsewhereSnapsToTheNearestEntryOnlyWhenTheSliderMoves)
{
    canvas->setTransform(QTransform::fromScale(3.0, 3.0));
    // The transform was set directly on the view, so the layout's signal is raised by hand. Zoom 3
    // lies between 2.83 (position 9) and 4 (position 10) and is nearer to 9; moving the slider
    // there then pulls the zoom to 2.83.
    emit layout->needToUpdate();
    settle();
    EXPECT_EQ(layout->zoomSlider()->value(), 9);
    EXPECT_NEAR(canvas->zoom(), 2.0 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(layout->lastZoomTip(), "283%");

    // The slider already stands at 9: the zoom stays.
    canvas->setTransform(QTransform::fromScale(3.0, 3.0));
    emit layout->needToUpdate();
    settle();
    EXPECT_EQ(layout->zoomSlider()->value(), 9);
    EXPECT_DOUBLE_EQ(canvas->zoom(), 3.0);
}

TEST_F(RulerLayoutTest, ASliderPositionMatchingTheZoomChangesNothing)
{
    // Position 7 means 1.41421, only about 0.0003 away. The slider does move from 6 to 7, but so
    // small a difference must count as equal; applying the entry would change the zoom and fail
    // the exact comparison below.
    canvas->setTransform(QTransform::fromScale(1.4145, 1.4145));
    const QString tipBefore = layout->lastZoomTip();
    layout->zoomSlider()->setValue(7);
    settle();
    EXPECT_DOUBLE_EQ(canvas->zoom(), 1.4145);
    EXPECT_EQ(layout->lastZoomTip(), tipBefore);
}

TEST_F(RulerLayoutTest, RulersFollowTheCanvasAfterEveryFrame)
{
    ViewEvents::wheel(canvas, centre(), 120);
    ViewEvents::wheel(canvas, centre(), 120);
    ViewEvents::wheel(canvas, centre(), 120);
    settle();
    ASSERT_TRUE(barsShown());
    // The two offsets differ, so rulers that took each other's axis would be noticed. The bars
    // must be in use for this, hence the three zoom steps before.
    canvas->horizontalScrollBar()->setValue(canvas->horizontalScrollBar()->minimum() + 37);
    canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->minimum() + 11);
    nextFrame();
    const QTransform t = canvas->viewportTransform();
    // The view's translation is the negated scroll offset, so the sign is turned round before
    // comparing.
    EXPECT_EQ(layout->horizontalRuler()->getHScroll(), int(-t.dx()));
    EXPECT_EQ(layout->verticalRuler()->getVScroll(), int(-t.dy()));
    // Rules out a match in which both sides are merely zero.
    EXPECT_NE(layout->horizontalRuler()->getHScroll(), 0);

    // The mouse mark follows the cursor, in the canvas's coordinates.
    const QPoint cursor = canvas->mapFromGlobal(QCursor::pos());
    EXPECT_EQ(layout->horizontalRuler()->getCursorPos(), cursor);
    EXPECT_EQ(layout->verticalRuler()->getCursorPos(), cursor);
}

TEST(LayoutCornersTest, CornersArePaintedInThePaletteColours)
{
    HeadlessRules::apply();
    ScrollCornerWidget corner;
    corner.resize(16, 16);
    DummyWidget dummy;
    dummy.resize(20, 20);
    const QPalette palette = corner.palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    // If the two colours were close, the border checks below would pass even without a border.
    ASSERT_FALSE(PixelProbe::near(window, base, 8));
    const QImage cornerImage = PixelProbe::grab(&corner);
    // A border line on top and on the left, the window colour inside.
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(cornerImage, QPoint(8, 0)), base));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(cornerImage, QPoint(0, 8)), base));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(cornerImage, QPoint(8, 8)), window));
    // The far corner shows that no line runs along the right or bottom edge.
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(cornerImage, QPoint(15, 15)), window));
    const QImage dummyImage = PixelProbe::grab(&dummy);
    for (QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(19, 19)})
        EXPECT_TRUE(PixelProbe::near(PixelProbe::at(dummyImage, p), window));
}

// A logic editor in the ruler-less layout.
class RulerlessLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessRules::apply();
        document = documents.logic();
        // The nodes lie on a diagonal from (0, 0) to (900, 600), so whether the scene fits depends
        // on both zoom and frame size.
        for (int i = 0; i < 4; ++i)
            PanelDocuments::addNode(
                document, QStringLiteral("TestAllKinds"), QStringLiteral("n%1").arg(i), i * 300, i * 200);
        editor = new LogicEditor(document);
        editor->init();
        layout = std::make_unique<RulerlessLayout>(editor);
        layout->resize(900, 700);
        ASSERT_TRUE(HeadlessRules::showActive(layout.get()));
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    bool barsShown() const
    {
        return editor->horizontalScrollBar()->isVisible() && editor->verticalScrollBar()->isVisible()
            && layout->cornerWidget()->isVisible();
    }

    // Order matters: the documents are built from the catalogue's library, and the layout,
    // declared last, is destroyed first, before the document and the catalogue.
    PanelCatalogue catalogue;
    PanelDocuments documents{catalogue.library()};
    QSharedPointer<LogicDocument> document;
    LogicEditor* editor = nullptr;
    std::unique_ptr<RulerlessLayout> layout;
};

TEST_F(RulerlessLayoutTest, ScrollBarsFollowWheelResizeAndSlider)
{
    EXPECT_EQ(layout->graphicsView(), editor);
    EXPECT_TRUE(layout->findChildren<Ruler*>().isEmpty());
    const QPoint centre = editor->viewport()->rect().center();
    // Zoomed out far enough, the whole scene fits.
    for (int i = 0; i < 4; ++i)
        ViewEvents::wheel(editor, centre, -120);
    settle();
    // Four steps down from 6; position 2 is 0.125 * 2 = 0.25.
    EXPECT_EQ(layout->zoomSlider()->value(), 2);
    EXPECT_EQ(layout->lastZoomTip(), "25%");
    EXPECT_FALSE(barsShown());
    EXPECT_TRUE(layout->leftSpacer()->isVisible());

    // Shrinking the frame makes the scene overflow.
    layout->resize(120, 90);
    // At 25% the outermost nodes are still 225 by 150 pixels apart, more than the 120 by 90 frame
    // can show.
    settle();
    EXPECT_TRUE(barsShown());
    layout->resize(900, 700);
    settle();
    EXPECT_FALSE(barsShown());

    // The slider zooms in; the scroll bars come with it.
    layout->zoomSlider()->setValue(10);
    settle();
    // Position 10 is 0.125 * 32.
    EXPECT_DOUBLE_EQ(editor->zoom(), 4.0);
    EXPECT_TRUE(barsShown());
    EXPECT_EQ(layout->lastZoomTip(), "400%");
}

} // namespace
