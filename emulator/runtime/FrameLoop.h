#pragma once

#include "runtime/DegradeState.h"

#include <cstdint>
#include <mutex>

namespace qb2xxemu {

class FrameOutput;
class FrameTiming;
class GraphicsProcessor;
class Memory;
class ThreadState;
class Touch;

// The emulated display controller, run on the graphics master thread. Once
// per tick it advances the chip clock, works out the frame period from the
// timing registers, performs a requested display-list swap, renders the list
// when something visible may have changed (or serves a single-line
// snapshot), delivers the frame, and paces itself to the emulated frame
// rate. When rendering is too slow it degrades to alternate-line fields and
// then to every other tick.
class FrameLoop
{
public:
    struct Links
    {
        Memory& memory;
        GraphicsProcessor& graphics;
        Touch& touch;
        FrameOutput& output;
        FrameTiming& timing;
        std::mutex& frameLock;
        ThreadState& masterThread;
        ThreadState& mcuThread;
        ThreadState& coprocessorThread;
    };

    struct Settings
    {
        uint32_t externalFrequency = 0; // Hz; 0 = the chip's clock register
        bool dynamicDegrade = false;
    };

    // What the loop keeps between ticks.
    struct State
    {
        double target = 0; // seconds: when the current tick should end
        int64_t previousMicros = 0; // the previous clock reading
        uint32_t lastChangeCount = 0;
        uint32_t lastSwapCount = 0;
        bool bufferComplete = true; // the buffer holds a whole frame of one chip state
        bool changePending = false; // a change seen on a skipped tick, still to render
        DegradeState degrade;
    };

    enum class TickResult {
        Continue,
        OutputEnded, // the window was closed or the graphics callback answered 0
    };

    FrameLoop(const Links& links, const Settings& settings);

    // Registers the calling thread as the graphics master and starts the
    // pacing from now.
    void start(bool callerIsMaster);
    // One tick.
    TickResult tick();

    State& state() { return m_state; }

    // Frame period in seconds for clock f, pixel clock divisor d and the
    // frame and line totals: 0 when free running (d = 255), 1 when stopped
    // (d = 0). A stopped chip clock gives an infinite period.
    static double framePeriod(uint32_t clockHz, uint32_t divisor, uint32_t frameTotal, uint32_t lineTotal);
    // The screen size register limited to the generation's longest line;
    // compared unsigned, so values with the top bit set are limited too.
    static uint32_t limitSize(uint32_t value, uint32_t limit);

private:
    struct Orientation
    {
        bool upsideDown = false;
        bool mirrored = false;
        bool swapXY = false;
    };

    Orientation orientation() const;
    bool render(bool snapshotMode, bool changed, uint32_t width, uint32_t height);
    void takeSnapshot(const Orientation& o, uint32_t width, uint32_t height);
    void applyPriority(int priority);
    void pace(uint32_t divisor);

    Links m_links;
    const Settings m_settings;
    const uint32_t m_sizeLimit;
    const uint32_t m_snapshotLineMask;
    State m_state;
};

} // namespace qb2xxemu
