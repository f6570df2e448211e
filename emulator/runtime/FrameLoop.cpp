/*
 * Runs the display side of the chip as a sequence of ticks on one thread: start sets the time
 * base, then tick is called until it reports that the output has ended. Registers in Memory are
 * the input; the picture goes through GraphicsProcessor into the buffer of FrameOutput, and the
 * time spent feeds DegradeControl, whose state shapes the next tick's render. Clock, swap and
 * rendering happen under the frame lock, while delivery and pacing run after its release.
 */
#include "runtime/FrameLoop.h"

#include "core/Memory.h"
#include "core/ThreadState.h"
#include "core/Touch.h"
#include "graphics/GraphicsProcessor.h"
#include "runtime/DegradeControl.h"
#include "runtime/FrameOutput.h"
#include "runtime/FrameTiming.h"
#include "runtime/SnapshotConverter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb2xxemu {

namespace {

constexpr uint32_t FREE_RUNNING = 255;
// Waits of the loop, in milliseconds and seconds.
constexpr int FREE_RUNNING_WAIT_MS = 1;
constexpr int STOPPED_WAIT_MS = 20;
constexpr double STOPPED_PERIOD = 0.02;
constexpr double LONGEST_WAIT = 0.25;

// An infinite period becomes the largest 32-bit value, and zero, negative or NaN become 0, so the
// cast is always in range.
int64_t saturatedMicros(double seconds)
{
    const double micros = seconds * 1000000.0;
    if (!(micros > 0))
        return 0;
    if (micros >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(micros);
}

} // namespace

// The snapshot mask is applied with AND, which wraps a line number correctly only if maxLineLength
// is a power of two.
FrameLoop::FrameLoop(const Links& links, const Settings& settings)
    : m_links(links)
    , m_settings(settings)
    , m_sizeLimit(links.graphics.rules().maxLineLength)
    , m_snapshotLineMask(links.graphics.rules().maxLineLength - 1)
{ }

double FrameLoop::framePeriod(uint32_t clockHz, uint32_t divisor, uint32_t frameTotal, uint32_t lineTotal)
{
    if (divisor == FREE_RUNNING)
        return 0.0;
    if (divisor == 0)
        return 1.0;
    // The first operand is a double, so a zero total cannot cause an integer division by zero. For
    // example 60 MHz, divisor 2 and totals 1000 and 500 give 60 frames per second.
    const double frameRate = static_cast<double>(clockHz) / divisor / frameTotal / lineTotal;
    // A stopped chip clock (0, or 0 / 0 with a zero total) never ends a
    // frame; the pacing then waits its longest wait on every tick.
    if (!(frameRate > 0))
        return std::numeric_limits<double>::infinity();
    return 1.0 / frameRate;
}

uint32_t FrameLoop::limitSize(uint32_t value, uint32_t limit)
{
    return std::min(value, limit);
}

// Must run before the first tick: target and previousMicros share one reading, so the first tick
// counts only the time since this call.
void FrameLoop::start(bool callerIsMaster)
{
    m_links.masterThread.enter(callerIsMaster ? "VX1XXEMU Graphics Master" : "VX1XXEMU Graphics Master Async",
        ThreadHandle::Priority::TimeCritical, true);
    const int64_t now = m_links.timing.nowMicros();
    m_state.target = static_cast<double>(now) / 1000000.0;
    m_state.previousMicros = now;
}

FrameLoop::Orientation FrameLoop::orientation() const
{
    const Memory& memory = m_links.memory;
    const uint32_t r = memory.load8(memory.map().REG_SCREEN_ORIENTATION);
    Orientation o;
    if (memory.generation() == Generation::First) {
        // A half turn only.
        o.upsideDown = o.mirrored = (r & 1) != 0;
        return o;
    }
    // Bit 1 swaps the axes and also inverts upsideDown; bit 0 inverts both directions. So 1 is a
    // half turn, 2 is swapped and upside down, 4 is mirrored only, and 3 is swapped and mirrored.
    o.upsideDown = ((r ^ (r >> 1)) & 1) != 0;
    o.mirrored = ((r ^ (r >> 2)) & 1) != 0;
    o.swapXY = (r & 2) != 0;
    return o;
}

// Serves one requested line; nothing happens unless the start bit is set and the busy register is
// not 0.
void FrameLoop::takeSnapshot(const Orientation& o, uint32_t width, uint32_t height)
{
    Memory& memory = m_links.memory;
    const ChipMap& m = memory.map();
    if (!(memory.load32(m.REG_SNAPSHOT_START) & 1) || memory.load8(m.REG_SNAPSHOT_BUSY) == 0)
        return;
    memory.store32(m.REG_SNAPSHOT_START, 0);
    const uint32_t requested = memory.load32(m.REG_SNAPSHOT_LINE);
    const uint32_t line = (o.upsideDown ? height - requested : requested) & m_snapshotLineMask;
    uint32_t* buffer = m_links.output.buffer();
    // The range from line to line + 1 draws a single row, which lands at its normal place in the
    // buffer, where convertRow picks it up.
    m_links.graphics.process(buffer, false, o.mirrored, o.swapXY, width, line + 1, line, 1);
    SnapshotConverter::convertRow(memory.load32(m.REG_SNAPSHOT_FORMAT), buffer + static_cast<size_t>(line) * width,
        width, line, memory, m.RAM_LINE_CAPTURE);
    // Cleared last, after the row has been converted into RAM_LINE_CAPTURE, so that busy covers
    // the whole job.
    memory.store32(m.REG_SNAPSHOT_BUSY, 0);
}

// Returns true only when a picture or a field was drawn into the output buffer; a snapshot or a
// skipped tick returns false.
bool FrameLoop::render(bool snapshotMode, bool changed, uint32_t width, uint32_t height)
{
    const Orientation o = orientation();
    if (snapshotMode) {
        takeSnapshot(o, width, height);
        return false;
    }
    DegradeState& degrade = m_state.degrade;
    if (degrade.skip) {
        degrade.skipPhase = (degrade.skipPhase + 1) % 2;
        if (degrade.skipPhase == 1) {
            m_links.graphics.updateBitmapHandles();
            // tick has already stored the new change count, so without this flag the change would
            // be forgotten and the next tick might not render.
            m_state.changePending = changed;
            return false;
        }
    }
    // The window's rows run bottom-up, so its picture is the right way up
    // when rendered upside down.
    const bool flip = m_links.output.bottomUp() ? !o.upsideDown : o.upsideDown;
    uint32_t* buffer = m_links.output.buffer();
    // Draws every second row: 0, 2, 4 and so on with parity 0, then 1, 3, 5 on the next field. The
    // other rows keep what an earlier render left there.
    if (degrade.halfField) {
        m_links.graphics.process(
            buffer, flip, o.mirrored, o.swapXY, width, height, static_cast<uint32_t>(degrade.fieldParity), 2);
        degrade.fieldParity = (degrade.fieldParity + 1) % 2;
        m_state.changePending = false;
        // A field of a new state beside a field of the old one is no whole
        // frame; the second field of an unchanged state completes it.
        m_state.bufferComplete = !changed;
    } else {
        m_links.graphics.process(buffer, flip, o.mirrored, o.swapXY, width, height, 0, 1);
        m_state.bufferComplete = true;
        m_state.changePending = false;
    }
    return true;
}

// The argument must be a RenderPriority value. The master thread and the render threads are
// changed together, and Unchanged leaves both as an earlier tick set them.
void FrameLoop::applyPriority(int priority)
{
    switch (static_cast<RenderPriority>(priority)) {
    case RenderPriority::Realtime:
        m_links.masterThread.setTimeCriticalPriority();
        m_links.graphics.setRealtimePriority(true);
        break;
    case RenderPriority::Relaxed:
        m_links.masterThread.setHighestPriority();
        m_links.graphics.setRealtimePriority(false);
        break;
    case RenderPriority::Unchanged:
        break;
    }
}

FrameLoop::TickResult FrameLoop::tick()
{
    Memory& memory = m_links.memory;
    const ChipMap& m = memory.map();
    FrameTiming& timing = m_links.timing;

    uint32_t divisor;
    uint32_t width;
    uint32_t height;
    bool snapshotMode;
    bool rendered = false;
    bool memoryModified = false;
    bool swapped;
    {
        // Held up to the reading of the swap count and released before delivery and pacing, so
        // that whoever needs this lock does not wait out the frame.
        std::lock_guard<std::mutex> lock(m_links.frameLock);

        // The chip clock.
        const int64_t now = timing.nowMicros();
        const int64_t elapsed = now - m_state.previousMicros;
        m_state.previousMicros = now;
        const uint32_t clock
            = m_settings.externalFrequency ? m_settings.externalFrequency : memory.load32(m.REG_SYSTEM_CLOCK_HZ);
        // The 128-bit product cannot overflow however long the gap was. A gap of 16667
        // microseconds at 60 MHz adds 1000020 ticks; the 32-bit counter wraps around.
        const __int128 ticks = static_cast<__int128>(elapsed) * clock / 1000000;
        memory.store32(m.REG_TICK_COUNTER, memory.load32(m.REG_TICK_COUNTER) + static_cast<uint32_t>(ticks));

        // The frame period and the pacing target.
        divisor = memory.load32(m.REG_PIXEL_CLOCK_DIVISOR);
        const double period
            = framePeriod(clock, divisor, memory.load32(m.REG_FRAME_TOTAL), memory.load32(m.REG_LINE_TOTAL));
        snapshotMode = (memory.load32(m.REG_LINE_SNAPSHOT_MODE) & 1) != 0;
        const double nowSeconds = static_cast<double>(now) / 1000000.0;
        // Adding the period to the old target rather than to the current time keeps late wake-ups
        // from accumulating as drift. The wake is consumed only in snapshot mode, because the test
        // stops early otherwise.
        if ((snapshotMode && timing.consumeWake()) || divisor == FREE_RUNNING)
            m_state.target = nowSeconds + period;
        else
            m_state.target += period;
        m_links.touch.setFrameTime(saturatedMicros(period));

        // Limited before any use, since the output's buffer is sized for the longest line and not
        // for the raw register values.
        width = limitSize(memory.load32(m.REG_SCREEN_WIDTH), m_sizeLimit);
        height = limitSize(memory.load32(m.REG_SCREEN_HEIGHT), m_sizeLimit);
        m_links.output.setSize(width, height);

        memory.store32(m.REG_RENDER_STATUS, 0);
        timing.yield();
        // Read after the yield, so time given to other threads there does not count as rendering.
        const int64_t renderStart = timing.nowMicros();

        if (divisor == 0 && !snapshotMode) {
            // The pixel clock is stopped: nothing renders, and the change
            // counter is left for the tick that finds it running again.
            DegradeControl::stopped(m_state.degrade);
        } else {
            // The swap comes before the change count is read, so a change counted by it is
            // rendered in this same tick.
            if (memory.swapRequest() == 2) {
                memory.swap();
                memory.finishSwapRequest();
                memory.resetSwapPolling();
            }
            const uint32_t changeCount = memory.changeCount();
            memoryModified = changeCount != m_state.lastChangeCount;
            const bool changed = memoryModified || m_state.changePending;
            m_state.lastChangeCount = changeCount;
            // An incomplete buffer is rendered even without a change: that is how the second field
            // of an unchanged state gets drawn.
            if (changed || !m_state.bufferComplete)
                rendered = render(snapshotMode, changed, width, height);
        }

        const int64_t spent = timing.nowMicros() - renderStart;
        const uint32_t spentMicros = static_cast<uint32_t>(std::clamp<int64_t>(spent, 0, 0xFFFFFFFFll));
        applyPriority(static_cast<int>(DegradeControl::afterTick(m_state.degrade, snapshotMode, spentMicros,
            DegradeControl::Thresholds::forPeriod(period), m_settings.dynamicDegrade)));

        // Comparing counts also catches swaps made outside this loop since the previous tick.
        const uint32_t swapCount = memory.swapCount();
        swapped = swapCount != m_state.lastSwapCount;
        m_state.lastSwapCount = swapCount;
    }
    memory.store32(m.REG_RENDER_STATUS, 0x800);

    if (!snapshotMode) {
        // Counts frames by the pixel clock, not by pictures: it advances on skipped and unchanged
        // ticks too.
        if (divisor != 0)
            memory.store32(m.REG_FRAME_COUNTER, memory.load32(m.REG_FRAME_COUNTER) + 1);
        m_links.mcuThread.setHighestPriority();
        const DegradeState& degrade = m_state.degrade;
        if (!(degrade.skip && degrade.skipPhase == 1)) {
            // A newly changed whole frame after a swap gives 1 + 2 + 4 + 8 = 15; the first field
            // of a change without a swap gives 1 + 4 = 5.
            const int frameFlags
                = (rendered ? 1 : 0) | (m_state.bufferComplete ? 2 : 0) | (memoryModified ? 4 : 0) | (swapped ? 8 : 0);
            if (!m_links.output.deliver(divisor != 0, width, height, frameFlags, rendered)) {
                m_links.mcuThread.setNormalPriority();
                return TickResult::OutputEnded;
            }
        }
        timing.yield();
        m_links.mcuThread.setNormalPriority();
    }

    // The coprocessor thread is raised just for the wait, as the MCU thread was for the delivery;
    // each raise needs its matching return to normal.
    m_links.coprocessorThread.setHighestPriority();
    pace(divisor);
    m_links.coprocessorThread.setNormalPriority();
    m_links.mcuThread.suspendResume();
    m_links.coprocessorThread.suspendResume();
    return TickResult::Continue;
}

void FrameLoop::pace(uint32_t divisor)
{
    FrameTiming& timing = m_links.timing;
    if (divisor == FREE_RUNNING) {
        timing.wait(FREE_RUNNING_WAIT_MS);
        return;
    }
    const double now = static_cast<double>(timing.nowMicros()) / 1000000.0;
    if (divisor == 0) {
        // Replaces the nominal one-second period that tick added, so the target does not run ahead
        // while the pixel clock stands still.
        m_state.target = now + STOPPED_PERIOD;
        timing.wait(STOPPED_WAIT_MS);
        return;
    }
    const double diff = m_state.target - now;
    // A delay of up to a quarter second keeps its target: the next ticks wait less or not at all
    // until they have caught up.
    if (diff < -LONGEST_WAIT) {
        // Resynchronise after a long stall instead of racing to catch up.
        m_state.target = now;
    } else if (diff > LONGEST_WAIT) {
        // Also brings an infinite target back to a finite one; otherwise pacing could not recover
        // when the chip clock starts again.
        m_state.target = now + LONGEST_WAIT;
        timing.wait(static_cast<int>(LONGEST_WAIT * 1000));
    } else if (diff > 0) {
        // Fractions are cut off: 0.0625 seconds waits 62 ms. The target itself stays exact, so the
        // next tick makes up the difference.
        timing.wait(static_cast<int>(diff * 1000));
    }
}

} // namespace qb2xxemu
