/*
 * Runs the frame loop one tick at a time, with no real time passing. Each test builds a chip whose
 * loop reads a fake clock and delivers into a recording output, sets registers or the display
 * list, then ticks and checks the recorded waits, delivery flags and pixels. The clock and output
 * are shared with the loop, so a test can change them between ticks and the next tick sees it. A
 * delivering tick renders, delivers and then waits, so time spent in a wait shows up in the
 * counters on the following tick.
 */
#include "runtime/FrameLoop.h"

#include "DisplayListEncoder.h"
#include "TestChip.h"
#include "graphics/GraphicsProcessor.h"
#include "runtime/FrameOutput.h"
#include "runtime/FrameTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qb2xxemu;
using D = qb2xxemu::test::DisplayListEncoder;

namespace {

// A clock that moves when the loop waits, and by step at every reading (so
// that rendering seems to take time).
class FakeTiming : public FrameTiming
{
public:
    int64_t nowMicros() override
    {
        // The step is added before the value is returned, so two readings around a piece of work
        // differ by at least one step. With step 0, only waits and direct writes to now move time.
        now += step;
        return now;
    }
    void wait(int ms) override
    {
        waits.push_back(ms);
        // Milliseconds become microseconds, widened first so that the product is computed in 64
        // bits.
        now += int64_t(ms) * 1000;
    }
    // Reading the wake also clears it, so one wake is reported once.
    bool consumeWake() override
    {
        const bool woken = wakePending;
        wakePending = false;
        return woken;
    }
    void yield() override { }

    int64_t now = 1000000;
    int64_t step = 0;
    bool wakePending = false;
    std::vector<int> waits;
};

class RecordingOutput : public FrameOutput
{
public:
    struct Delivery
    {
        bool output;
        uint32_t width;
        uint32_t height;
        int flags;
        bool rendered;
    };

    // The lists drawn here clear with alpha 255, so no pixel they paint can equal this value.
    static constexpr uint32_t UNTOUCHED = 0x12345678;

    // 2048 × 2048 is the largest frame the size test expects. The 16 extra words let that test
    // read the word just after such a frame without leaving the vector.
    RecordingOutput()
        : pixels(size_t(2048) * 2048 + 16, UNTOUCHED)
    { }
    uint32_t* buffer() override { return pixels.data(); }
    bool bottomUp() const override { return bottom; }
    void setSize(uint32_t, uint32_t) override { }
    // The delivery is recorded even when the answer is false, which makes the loop end on that
    // tick.
    bool deliver(bool output, uint32_t width, uint32_t height, int flags, bool rendered) override
    {
        deliveries.push_back({output, width, height, flags, rendered});
        return answer;
    }
    // The width is the row stride in pixels and must match the delivered width: with the default,
    // pixel (7, 2) is word 2 × 480 + 7 = 967.
    uint32_t pixel(uint32_t x, uint32_t y, uint32_t width = 480) const { return pixels[size_t(y) * width + x]; }

    std::vector<uint32_t> pixels;
    bool bottom = false;
    bool answer = true;
    std::vector<Delivery> deliveries;
};

// A chip with its frame loop on a fake clock, ticked by the test itself.
struct LoopChip : TestChip
{
    explicit LoopChip(int mode = 0x815, FrameLoop::Settings settings = FrameLoop::Settings())
        : TestChip(mode)
        , graphics(&system, memory.get(), touch.get(), false)
        , loop(FrameLoop::Links{*memory, graphics, *touch, output, timing, frameLock, master, mcuThread,
                   coprocessorThread},
              settings)
    {
        loop.start(true);
    }

    uint32_t reg(uint32_t address) const { return memory->load32(address); }
    // Zeroes the whole list first, so nothing of an earlier list remains behind a shorter one. The
    // words must fit in DISPLAY_LIST_WORDS. This writes through a raw pointer, so tests that need
    // a render follow it with hostWrite32 or addChange.
    void setList(const std::vector<uint32_t>& words)
    {
        uint32_t* list = memory->displayList();
        std::fill(list, list + Memory::DISPLAY_LIST_WORDS, 0u);
        std::copy(words.begin(), words.end(), list);
    }
    // Only for ticks that deliver: on an empty record back() is undefined, and after a tick
    // without delivery it would return an older one. The reference is valid until the next
    // delivery, which may reallocate the vector. Skipped and snapshot ticks therefore call
    // loop.tick() directly.
    const RecordingOutput::Delivery& tick()
    {
        EXPECT_EQ(loop.tick(), FrameLoop::TickResult::Continue);
        return output.deliveries.back();
    }

    ThreadState master;
    GraphicsProcessor graphics;
    FakeTiming timing;
    RecordingOutput output;
    // Declared last because members are built in declaration order: the loop is handed the
    // graphics, timing, output and master thread state above, and is destroyed before them.
    FrameLoop loop;
};

constexpr int CHANGED = 1, COMPLETE = 2, MODIFIED = 4, SWAPPED = 8;

// Fills the frame with one opaque colour, so pixels read back as 0xFF000000 | rgb; 0xFF0000 gives
// 0xFFFF0000.
std::vector<uint32_t> clearList(uint32_t rgb)
{
    return {D::clearRgb(rgb), D::clearAlpha(255), D::clear(true, true, true), D::end()};
}

} // namespace

TEST(FrameLoop, PeriodComesFromTheTimingRegisters)
{
    EXPECT_DOUBLE_EQ(FrameLoop::framePeriod(48000000, 5, 292, 548), 5.0 * 292 * 548 / 48000000);
    EXPECT_EQ(FrameLoop::framePeriod(48000000, 255, 292, 548), 0.0);
    EXPECT_EQ(FrameLoop::framePeriod(48000000, 0, 292, 548), 1.0);
    // A stopped chip clock never ends a frame; a zero total gives no period.
    EXPECT_TRUE(std::isinf(FrameLoop::framePeriod(0, 5, 292, 548)));
    // The stopped clock has to be decided before the zero total, since a plain division would be 0
    // / 0 and give NaN.
    EXPECT_TRUE(std::isinf(FrameLoop::framePeriod(0, 5, 0, 548)));
    EXPECT_EQ(FrameLoop::framePeriod(48000000, 5, 0, 548), 0.0);
}

TEST(FrameLoop, AfterResetTicksEvery20msWithTheOutputOff)
{
    LoopChip chip;
    for (int i = 0; i < 3; ++i) {
        const auto& d = chip.tick();
        EXPECT_FALSE(d.output);
        EXPECT_EQ(d.flags, COMPLETE);
        EXPECT_EQ(d.width, 480u);
        EXPECT_EQ(d.height, 272u);
    }
    EXPECT_EQ(chip.timing.waits, (std::vector<int>{20, 20, 20}));
    EXPECT_EQ(chip.reg(chip.map().REG_FRAME_COUNTER), 0u);
    // 48 MHz over the two 20 ms waits.
    EXPECT_EQ(chip.reg(chip.map().REG_TICK_COUNTER), 2u * 960000u);
    EXPECT_EQ(chip.reg(chip.map().REG_RENDER_STATUS), 0x800u);
}

TEST(FrameLoop, ExternalFrequencyDrivesTheTickCounter)
{
    FrameLoop::Settings settings;
    settings.externalFrequency = 1000000;
    LoopChip chip(0x815, settings);
    chip.tick();
    chip.tick();
    // Two ticks have one 20 ms wait between them, and 1 MHz × 0.02 s is 20000.
    EXPECT_EQ(chip.reg(chip.map().REG_TICK_COUNTER), 20000u);
}

TEST(FrameLoop, RunningPixelClockPacesToTheFramePeriod)
{
    LoopChip chip;
    chip.memory->store32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 5);
    const double period = 5.0 * 292 * 548 / 48000000; // about 16.7 ms
    int total = 0;
    for (int i = 0; i < 12; ++i) {
        const auto& d = chip.tick();
        EXPECT_TRUE(d.output);
        total += chip.timing.waits.back();
        EXPECT_TRUE(chip.timing.waits.back() == 16 || chip.timing.waits.back() == 17);
    }
    // The period is about 16.668 ms but waits are whole milliseconds, so the fraction must carry
    // over. Twelve periods are about 200 ms; always waiting 16 ms would give 192 and fail.
    EXPECT_NEAR(total, 12 * period * 1000, 1.0);
    EXPECT_EQ(chip.reg(chip.map().REG_FRAME_COUNTER), 12u);
}

TEST(FrameLoop, FreeRunningPixelClockWaitsOneMillisecond)
{
    LoopChip chip;
    chip.memory->store32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 255);
    chip.tick();
    chip.tick();
    // The period is 0 for divisor 255, yet the loop still waits 1 ms per tick instead of spinning.
    EXPECT_EQ(chip.timing.waits, (std::vector<int>{1, 1}));
}

TEST(FrameLoop, LongStallResynchronisesInsteadOfRacing)
{
    LoopChip chip;
    chip.memory->store32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 5);
    chip.tick();
    // Two seconds is about 120 periods. If the target kept its old schedule, the loop would run
    // that many ticks without waiting to catch up.
    chip.timing.now += 2000000; // the process was held for two seconds
    chip.tick();
    EXPECT_EQ(chip.timing.waits.size(), 1u); // no wait, the target moved to now
    chip.tick();
    EXPECT_EQ(chip.timing.waits.back(), 16);
}

TEST(FrameLoop, SwapHappensOnTheNextTickAndUnchangedFramesAreNotRenderedAgain)
{
    LoopChip chip;
    const ChipMap& m = chip.map();
    chip.memory->hostWrite32(m.REG_PIXEL_CLOCK_DIVISOR, 5);
    // This tick uses up the change made by the divisor write, so the flags checked below come from
    // the list and its swap.
    EXPECT_EQ(chip.tick().flags, CHANGED | COMPLETE | MODIFIED);

    const auto list = clearList(0xFF0000);
    for (size_t i = 0; i < list.size(); ++i)
        chip.memory->hostWrite32(m.RAM_DL + 4 * uint32_t(i), list[i]);
    // The list goes in through RAM_DL and is shown by this swap, unlike setList, which writes into
    // the list memory directly.
    chip.memory->hostWrite32(m.REG_LIST_SWAP, 2);
    EXPECT_EQ(chip.reg(m.REG_LIST_SWAP), 2u); // the pixel clock runs: the swap waits for the tick

    const auto& swapped = chip.tick();
    EXPECT_EQ(swapped.flags, CHANGED | COMPLETE | MODIFIED | SWAPPED);
    EXPECT_TRUE(swapped.rendered);
    EXPECT_EQ(chip.reg(m.REG_LIST_SWAP), 0u);
    // The swapped list is already visible in this tick's pixels, so the swap comes before
    // rendering.
    EXPECT_EQ(chip.output.pixel(100, 100), 0xFFFF0000u);

    const auto& quiet = chip.tick();
    // An unchanged frame is still delivered, only without being rendered.
    EXPECT_EQ(quiet.flags, COMPLETE);
    EXPECT_FALSE(quiet.rendered);
}

TEST(FrameLoop, IdenticalSwapFromTheCoprocessorRendersNothingButOneFromTheHostDoes)
{
    LoopChip chip;
    const ChipMap& m = chip.map();
    chip.memory->store32(m.REG_PIXEL_CLOCK_DIVISOR, 5);
    chip.tick();

    chip.memory->coprocessorWrite32(m.REG_LIST_SWAP, 2);
    // The swap is reported although the lists are equal, but it does not count as a change. The
    // same write from the host below does, whatever the lists hold.
    EXPECT_EQ(chip.tick().flags, COMPLETE | SWAPPED);

    chip.memory->hostWrite32(m.REG_LIST_SWAP, 2);
    EXPECT_EQ(chip.tick().flags, CHANGED | COMPLETE | MODIFIED | SWAPPED);
}

TEST(FrameLoop, ScreenSizesAreLimitedUnsignedToTheGenerationsLongestLine)
{
    struct Case
    {
        int mode;
        uint32_t width;
        uint32_t height;
        uint32_t deliveredWidth;
        uint32_t deliveredHeight;
    };
    const Case cases[] = {
        {0x815, 4000, 272, 2048, 272},
        {0x815, 0x80000010u, 0xFFFFFFFFu, 2048, 2048}, // top bit set: still limited
        {0x810, 2048, 2048, 2048, 2048},
        {0x800, 600, 0x80000001u, 512, 512},
    };
    for (const Case& c : cases) {
        LoopChip chip(c.mode);
        const ChipMap& m = chip.map();
        chip.setList(clearList(0x00FF00));
        chip.memory->store32(m.REG_SCREEN_WIDTH, c.width);
        chip.memory->store32(m.REG_SCREEN_HEIGHT, c.height);
        chip.memory->hostWrite32(m.REG_PIXEL_CLOCK_DIVISOR, 5);
        const auto& d = chip.tick();
        EXPECT_EQ(d.width, c.deliveredWidth) << std::hex << c.width;
        EXPECT_EQ(d.height, c.deliveredHeight) << std::hex << c.height;
        // The last pixel painted and the next word untouched show that the rows are packed at the
        // limited width. For 600 × 0x80000001 on mode 0x800 the frame is 512 × 512 and last is
        // 262143.
        const size_t last = size_t(d.width) * d.height - 1;
        EXPECT_EQ(chip.output.pixels[last], 0xFF00FF00u);
        EXPECT_EQ(chip.output.pixels[last + 1], RecordingOutput::UNTOUCHED);
    }
}

TEST(FrameLoop, OrientationTurnsTheFrameAndTheWindowBufferRunsBottomUp)
{
    const std::vector<uint32_t> list = {D::clearAlpha(255), D::clear(true, true, true), D::rgb(0xFF0000),
        D::begin(D::Rectangles), D::vertexInt(1, 2), D::vertexInt(30, 9), D::end()};
    // Each call uses a fresh chip and returns a copy of the pixels, because the chip's buffer ends
    // with the call.
    auto render = [&](uint32_t orientation, bool bottomUp) {
        LoopChip chip;
        chip.output.bottom = bottomUp;
        chip.setList(list);
        chip.memory->store32(chip.map().REG_SCREEN_ORIENTATION, orientation);
        chip.memory->hostWrite32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 5);
        chip.tick();
        return std::vector<uint32_t>(chip.output.pixels.begin(), chip.output.pixels.begin() + 480 * 272);
    };
    const auto upright = render(0, false);
    const auto halfTurn = render(1, false);
    const auto window = render(0, true);
    // The first pixel, (5, 3), lies inside the rectangle and the second, (470, 270), outside. A
    // frame of one colour would pass every comparison below whatever the orientation.
    ASSERT_NE(upright[3 * 480 + 5], upright[270 * 480 + 470]);
    for (uint32_t y = 0; y < 272; ++y) {
        for (uint32_t x = 0; x < 480; ++x) {
            // A half turn reverses both axes, so (5, 3) shows upright (474, 268). A bottom-up
            // buffer reverses only the rows, so there (5, 3) shows upright (5, 268).
            ASSERT_EQ(halfTurn[y * 480 + x], upright[(271 - y) * 480 + (479 - x)]) << x << "," << y;
            ASSERT_EQ(window[y * 480 + x], upright[(271 - y) * 480 + x]) << x << "," << y;
        }
    }
}

TEST(FrameLoop, HalfFieldModeRendersAlternateLinesAndReportsIncompleteFrames)
{
    LoopChip chip;
    chip.setList(clearList(0x0000FF));
    chip.memory->store32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 5);
    chip.loop.state().degrade.halfField = true;
    // Each tick's rendering seems to take 8 ms of the 16.7 ms period: too
    // slow to leave half-field mode, fast enough not to skip.
    chip.timing.step = 8000;
    chip.memory->addChange();

    EXPECT_EQ(chip.tick().flags, CHANGED | MODIFIED);
    EXPECT_EQ(chip.output.pixel(7, 0), 0xFF0000FFu);
    EXPECT_EQ(chip.output.pixel(7, 1), RecordingOutput::UNTOUCHED);
    EXPECT_EQ(chip.output.pixel(7, 2), 0xFF0000FFu);

    // The second field of an unchanged state completes the frame.
    EXPECT_EQ(chip.tick().flags, CHANGED | COMPLETE);
    // The output buffer is kept between ticks, so the second field fills in the odd rows beside
    // the even ones already there.
    EXPECT_EQ(chip.output.pixel(7, 1), 0xFF0000FFu);
    EXPECT_EQ(chip.tick().flags, COMPLETE);
}

TEST(FrameLoop, SkipModeDeliversEveryOtherTick)
{
    LoopChip chip;
    chip.memory->store32(chip.map().REG_PIXEL_CLOCK_DIVISOR, 5);
    DegradeState& degrade = chip.loop.state().degrade;
    degrade.halfField = true;
    degrade.skip = true;
    chip.memory->addChange();

    // Called directly because this tick delivers nothing. The frame counter still advances, and
    // the change is held in changePending.
    EXPECT_EQ(chip.loop.tick(), FrameLoop::TickResult::Continue);
    EXPECT_TRUE(chip.output.deliveries.empty());
    EXPECT_TRUE(chip.loop.state().changePending);
    EXPECT_EQ(chip.reg(chip.map().REG_FRAME_COUNTER), 1u);

    // The change seen on the skipped tick is rendered on the next.
    const auto& d = chip.tick();
    EXPECT_EQ(d.flags & CHANGED, CHANGED);
    EXPECT_EQ(chip.output.deliveries.size(), 1u);
}

TEST(FrameLoop, StoppedPixelClockEndsDegradedModes)
{
    // The divisor is left at its reset state, in which the output is off; one tick is enough to
    // clear both modes.
    LoopChip chip;
    chip.loop.state().degrade.halfField = true;
    chip.loop.state().degrade.skip = true;
    chip.tick();
    EXPECT_FALSE(chip.loop.state().degrade.halfField);
    EXPECT_FALSE(chip.loop.state().degrade.skip);
}

TEST(FrameLoop, SnapshotConvertsOneLineIntoTheCaptureArea)
{
    LoopChip chip;
    const ChipMap& m = chip.map();
    chip.setList(clearList(0xFFFFFF));
    chip.memory->store32(m.REG_LINE_SNAPSHOT_MODE, 1);
    chip.memory->store32(m.REG_SNAPSHOT_FORMAT, 7);
    chip.memory->store32(m.REG_SNAPSHOT_LINE, 5);
    // Start is written last, after the mode, format and line, and by hostWrite32: the write itself
    // sets the busy register, before any tick runs.
    chip.memory->hostWrite32(m.REG_SNAPSHOT_START, 1);
    EXPECT_EQ(chip.reg(m.REG_SNAPSHOT_BUSY), 0xFFFFFFFFu);

    EXPECT_EQ(chip.loop.tick(), FrameLoop::TickResult::Continue);
    EXPECT_TRUE(chip.output.deliveries.empty()); // nothing is delivered in snapshot mode
    EXPECT_EQ(chip.reg(m.REG_SNAPSHOT_BUSY), 0u);
    EXPECT_EQ(chip.reg(m.REG_SNAPSHOT_START), 0u);
    for (uint32_t x = 0; x < 480; ++x)
        ASSERT_EQ(chip.memory->load16(m.RAM_LINE_CAPTURE + 2 * x), 0xFFFF) << x;
    // The capture holds 480 pixels of 2 bytes, and the halfword after them stays 0, so conversion
    // stops at the screen width.
    EXPECT_EQ(chip.memory->load16(m.RAM_LINE_CAPTURE + 2 * 480), 0);
    EXPECT_EQ(chip.reg(m.REG_FRAME_COUNTER), 0u);
}

TEST(FrameLoop, FirstGenerationSnapshotsAreAlways32Bit)
{
    LoopChip chip(0x800);
    const ChipMap& m = chip.map();
    chip.setList({D::clearRgb(0x123456), D::clearAlpha(255), D::clear(true, true, true), D::end()});
    chip.memory->store32(m.REG_LINE_SNAPSHOT_MODE, 1);
    // 0x203 & 0x1FF is 3. The last check finds the line in row 3 of the output buffer, so it is
    // rendered at its own row before being copied to the capture area.
    chip.memory->store32(m.REG_SNAPSHOT_LINE, 0x203); // masked to 9 bits: line 3
    chip.memory->hostWrite32(m.REG_SNAPSHOT_START, 1);
    chip.loop.tick();
    EXPECT_EQ(m.RAM_LINE_CAPTURE, 0x1C2000u);
    EXPECT_EQ(chip.memory->load32(m.RAM_LINE_CAPTURE), 0xFF123456u);
    EXPECT_EQ(chip.memory->load32(m.RAM_LINE_CAPTURE + 4 * 479), 0xFF123456u);
    EXPECT_EQ(chip.output.pixel(0, 3), 0xFF123456u);
}

TEST(FrameLoop, AnOutputThatEndsEndsTheLoopOnThatTick)
{
    LoopChip chip;
    chip.output.answer = false;
    EXPECT_EQ(chip.loop.tick(), FrameLoop::TickResult::OutputEnded);
    EXPECT_EQ(chip.output.deliveries.size(), 1u);
    // The loop delivers before it waits, so ending on the delivery leaves no wait recorded.
    EXPECT_TRUE(chip.timing.waits.empty());
}
