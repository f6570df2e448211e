#include "Ruler.h"

#include "HeadlessRules.h"
#include "PixelProbe.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>

#include <gtest/gtest.h>

#include <functional>

namespace {

class RulerTest : public ::testing::Test
{
protected:
    void SetUp() override { HeadlessRules::apply(); }

    // A ruler along the top (wide) or the left edge (tall).
    static void shape(Ruler& ruler, bool horizontal) { ruler.resize(horizontal ? QSize(400, 20) : QSize(20, 400)); }

    static QList<int> tickPositions(const Ruler& ruler, int unit)
    {
        QList<int> out;
        const bool horizontal = ruler.width() > ruler.height();
        for (const QLineF& line : ruler.tickLines(unit))
            out << int(horizontal ? line.x1() : line.y1());
        return out;
    }

    static QList<int> labelValues(const Ruler& ruler)
    {
        QList<int> out;
        for (const Ruler::Label& label : ruler.allLabels())
            out << label.value;
        return out;
    }

    static bool hasColour(const QImage& image, QRect area, const QColor& colour)
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (PixelProbe::near(PixelProbe::at(image, QPoint(x, y)), colour, 40))
                    return true;
            }
        }
        return false;
    }
};

TEST_F(RulerTest, TicksAndNumbersFollowScaleGridAndScroll)
{
    const struct
    {
        double scale;
        int grid;
        int scroll;
        QList<int> firstTicks; // of the grid unit, view pixels
        QList<int> firstLabels; // values
        int labelStep; // between consecutive values
    } cases[] = {
        // Every 20 view pixels a tick, every 40 design pixels a number.
        {1.0, 20, 0, {21, 41, 61}, {0, 40, 80}, 40},
        {2.0, 20, 0, {41, 81, 121}, {0, 20, 40}, 20},
        {1.0, 10, 0, {11, 21, 31}, {0, 40, 80}, 40},
        // Scrolled right: ticks stay on the grid of design coordinates.
        {1.0, 20, 50, {11, 31, 51}, {40, 80, 120}, 40},
        // Scrolled into negative space: the first number is minus one
        // interval, never zero.
        {1.0, 20, -30, {31, 51, 71}, {-40, 0, 40}, 40},
        {1.0, 20, -90, {31, 51, 71}, {-80, -40, 0}, 40},
        // Above scale 5: numbers every trunc(40 / scale) design pixels.
        {6.0, 20, 0, {121, 241, 361}, {0, 6, 12}, 6},
        {21.0, 20, 0, {421}, {0, 1, 2}, 1},
    };
    for (bool horizontal : {true, false}) {
        for (const auto& c : cases) {
            Ruler ruler;
            shape(ruler, horizontal);
            ruler.setScale(c.scale);
            ruler.setGrid(true, c.grid, Qt::gray, Qt::DotLine);
            horizontal ? ruler.setHScroll(c.scroll) : ruler.setVScroll(c.scroll);
            const std::string what = (horizontal ? "horizontal scale " : "vertical scale ") + std::to_string(c.scale)
                + " grid " + std::to_string(c.grid) + " scroll " + std::to_string(c.scroll);
            EXPECT_EQ(tickPositions(ruler, c.grid).mid(0, c.firstTicks.size()), c.firstTicks) << what;
            const QList<int> values = labelValues(ruler);
            ASSERT_GE(values.size(), 3) << what;
            EXPECT_EQ(values.mid(0, 3), c.firstLabels) << what;
            for (int i = 1; i < values.size(); ++i)
                ASSERT_EQ(values[i] - values[i - 1], c.labelStep) << what;
        }
    }
}

TEST_F(RulerTest, NumbersStandByTheLengthOfTheirText)
{
    // Scale 1, grid 20, scrolled to -90: numbers every 40 from -80, the
    // first drawn tick (design -40) at view pixel 51.
    const struct
    {
        int value;
        double horizontalX; // left end of the baseline
        double verticalX;
    } cases[] = {
        {-80, 2.0, 0.0}, // a minus sign counts as a digit
        {-40, 42.0, 0.0},
        {0, 91.0, 10.0}, // zero starts one pixel after its tick
        {40, 125.0, 5.0},
        {80, 165.0, 5.0},
        {120, 202.0, 0.0},
    };
    Ruler top;
    Ruler left;
    shape(top, true);
    shape(left, false);
    top.setHScroll(-90);
    left.setVScroll(-90);
    const QList<Ruler::Label> across = top.allLabels();
    const QList<Ruler::Label> down = left.allLabels();
    ASSERT_GE(across.size(), 6);
    ASSERT_GE(down.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(across[i].value, c.value);
        EXPECT_EQ(across[i].at, QPointF(c.horizontalX, 12.0)) << c.value;
        EXPECT_EQ(down[i].value, c.value);
        EXPECT_EQ(down[i].at.x(), c.verticalX) << c.value;
        // The baseline four pixels below its tick, nine for zero.
        EXPECT_EQ(down[i].at.y(), 15.0 + 40 * i + (c.value == 0 ? 5.0 : 0.0)) << c.value;
    }
}

TEST_F(RulerTest, FineTicksAboveScaleFiveAndNothingAtOrBelowPointThree)
{
    Ruler ruler;
    shape(ruler, true);
    ruler.setScale(6.0);
    // One tick per design pixel plus the coarse ones every grid interval.
    const QList<int> fine = tickPositions(ruler, 1);
    ASSERT_GE(fine.size(), 60);
    EXPECT_EQ(fine.mid(0, 3), (QList<int>{7, 13, 19}));
    EXPECT_EQ(ruler.allTickLines().size(), fine.size() + ruler.tickLines(20).size());

    // Tick lengths: from the inner edge, at most 6 pixels across a
    // horizontal ruler and 2 across a vertical one.
    ruler.setScale(1.0);
    for (const QLineF& line : ruler.tickLines(20))
        EXPECT_EQ(line.y2() - line.y1(), 4.0);
    ruler.setScale(4.0);
    for (const QLineF& line : ruler.tickLines(20))
        EXPECT_EQ(line.y2() - line.y1(), 6.0);
    Ruler left;
    shape(left, false);
    left.setScale(4.0);
    for (const QLineF& line : left.tickLines(20)) {
        EXPECT_EQ(line.x2(), 20.0);
        EXPECT_EQ(line.x2() - line.x1(), 2.0);
    }

    for (double scale : {0.3, 0.2, 0.125}) {
        ruler.setScale(scale);
        EXPECT_TRUE(ruler.allTickLines().isEmpty()) << scale;
        EXPECT_TRUE(ruler.allLabels().isEmpty()) << scale;
    }
}

TEST_F(RulerTest, PaintsTicksNumbersAndTheCursorMarkInThePaletteColours)
{
    Ruler ruler;
    shape(ruler, true);
    ruler.setCursorPos(QPoint(150, 5));
    const QPalette palette = ruler.palette();
    const QColor text = palette.color(QPalette::Text);
    const QColor highlight = palette.color(QPalette::Highlight);
    ASSERT_FALSE(PixelProbe::near(text, palette.color(QPalette::Window), 40));

    QImage image = PixelProbe::grab(&ruler);
    // The tick at 41 and the number 40 above it; the cursor line at 151.
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(image, QPoint(41, 18)), text, 40));
    EXPECT_TRUE(hasColour(image, QRect(34, 2, 14, 11), text));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(image, QPoint(151, 10)), highlight, 40));
    EXPECT_FALSE(hasColour(image, QRect(52, 0, 6, 20), text)) << "nothing between ticks and numbers";

    // At a small scale only the background (and the cursor mark) shows.
    ruler.setScale(0.25);
    image = PixelProbe::grab(&ruler);
    EXPECT_FALSE(hasColour(image, QRect(0, 0, 140, 20), text));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(image, QPoint(151, 10)), highlight, 40));
}

TEST_F(RulerTest, TheCacheIsRedrawnOnlyWhenWhatItShowsChanges)
{
    Ruler ruler;
    shape(ruler, true);
    PixelProbe::grab(&ruler);
    const int first = ruler.cacheBuilds();
    ASSERT_GE(first, 1);

    ruler.setScale(1.0);
    ruler.setHScroll(0);
    ruler.setVScroll(0);
    ruler.setCursorPos(QPoint(12, 3));
    PixelProbe::grab(&ruler);
    EXPECT_EQ(ruler.cacheBuilds(), first) << "same values and a cursor move draw from the cache";
    EXPECT_EQ(ruler.getCursorPos(), QPoint(12, 3));

    const struct
    {
        const char* what;
        std::function<void(Ruler&)> change;
    } changes[] = {
        {"scale", [](Ruler& r) { r.setScale(2.0); }},
        {"horizontal scroll", [](Ruler& r) { r.setHScroll(7); }},
        {"vertical scroll", [](Ruler& r) { r.setVScroll(7); }},
        {"same grid again", [](Ruler& r) { r.setGrid(false, r.getGridSize(), QColor(), Qt::SolidLine); }},
        {"font",
            [](Ruler& r) {
                QFont f = r.font();
                f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() + 1 : 11);
                r.setFont(f);
            }},
        {"palette",
            [](Ruler& r) {
                QPalette p = r.palette();
                p.setColor(QPalette::Text, Qt::red);
                r.setPalette(p);
            }},
    };
    for (const auto& c : changes) {
        const int before = ruler.cacheBuilds();
        c.change(ruler);
        EXPECT_EQ(ruler.cacheBuilds(), before + 1) << c.what;
    }

    // A new size is drawn at the next paint, at that size.
    const int before = ruler.cacheBuilds();
    ruler.resize(300, 24);
    EXPECT_EQ(ruler.cacheBuilds(), before);
    PixelProbe::grab(&ruler);
    EXPECT_EQ(ruler.cacheBuilds(), before + 1);
    EXPECT_EQ(ruler.getCache().size(), QSize(300, 24));
}

TEST_F(RulerTest, AGridSizeBelowOneIsIgnored)
{
    Ruler ruler;
    shape(ruler, true);
    ruler.setGrid(true, 25, Qt::gray, Qt::DotLine);
    const int builds = ruler.cacheBuilds();
    for (int size : {0, -1, -40}) {
        ruler.setGrid(true, size, Qt::gray, Qt::DotLine);
        EXPECT_EQ(ruler.getGridSize(), 25) << size;
    }
    EXPECT_EQ(ruler.cacheBuilds(), builds);
    // Painting still ends, with the kept grid.
    PixelProbe::grab(&ruler);
    EXPECT_EQ(tickPositions(ruler, ruler.getGridSize()).mid(0, 2), (QList<int>{26, 51}));
}

TEST_F(RulerTest, MouseMovesAreReported)
{
    Ruler ruler;
    shape(ruler, true);
    // Without buttons held, moves reach a widget only while it tracks them.
    ruler.setMouseTracking(true);
    QList<QPoint> seen;
    QObject::connect(&ruler, &Ruler::mouseMoved, [&seen](QPoint p) { seen << p; });
    QMouseEvent move(QEvent::MouseMove, QPointF(33, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&ruler, &move);
    EXPECT_EQ(seen, QList<QPoint>{QPoint(33, 4)});
}

} // namespace
