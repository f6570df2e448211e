#pragma once

#include "runtime/DegradeState.h"

#include <cstdint>

namespace qb2xxemu {

// The scheduling the loop asks for after a tick.
enum class RenderPriority {
    Unchanged,
    Realtime, // the master thread time-critical, the render threads realtime
    Relaxed, // the master thread at highest priority, the render threads not realtime
};

// Moves the loop into and out of the degraded modes (DegradeState) after
// each tick, by how long its rendering took.
class DegradeControl
{
public:
    // 80 %, 50 % and 25 % of a frame period, in microseconds (saturated).
    struct Thresholds
    {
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
