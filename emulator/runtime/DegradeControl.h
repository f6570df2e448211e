#pragma once

#include <cstdint>

namespace qb2xxemu {

// How the frame loop keeps up when frames take too long to render: first
// alternate-line fields (half the work per tick), then, still late, only
// every other tick renders. The modes end again with hysteresis once the
// work fits the frame period comfortably.
struct DegradeState {
    bool halfField = false;
    bool skip = false;     // only together with halfField
    int skipPhase = 0;     // 0 or 1; a tick in phase 1 renders and delivers nothing
    int fieldParity = 0;   // the first line of the next field, 0 or 1
};

// The scheduling the loop asks for after a tick.
enum class RenderPriority {
    Unchanged,
    Realtime, // the master thread time-critical, the render threads realtime
    Relaxed,  // the master thread at highest priority, the render threads not realtime
};

class DegradeControl {
public:
    // 80 %, 50 % and 25 % of a frame period, in microseconds (saturated).
    struct Thresholds {
        uint32_t late = 0;
        uint32_t half = 0;
        uint32_t quarter = 0;
        static Thresholds forPeriod(double periodSeconds);
    };

    // The state change after a tick whose rendering took elapsedMicros.
    static RenderPriority afterTick(DegradeState& state, bool snapshotMode, uint32_t elapsedMicros,
                                    const Thresholds& thresholds, bool dynamicDegrade);
    // The pixel clock stopped: back to whole frames on every tick.
    static void stopped(DegradeState& state);
};

} // namespace qb2xxemu
