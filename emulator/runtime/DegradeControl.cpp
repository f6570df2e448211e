/*
 * Compares the time a tick spent rendering with fractions of the frame period and moves
 * DegradeState by at most one step per tick, returning the thread priorities that go with the
 * result.
 */
#include "runtime/DegradeControl.h"

#include <cmath>

namespace qb2xxemu {

namespace {

uint32_t saturatedMicros(double seconds, double fraction)
{
    const double micros = seconds * fraction;
    // Written as a negation so that NaN gives 0 as well; an infinite period saturates below, as
    // converting it would be undefined.
    if (!(micros > 0))
        return 0;
    if (micros >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(micros);
}

} // namespace

DegradeControl::Thresholds DegradeControl::Thresholds::forPeriod(double periodSeconds)
{
    Thresholds t;
    t.late = saturatedMicros(periodSeconds, 800000.0);
    t.half = saturatedMicros(periodSeconds, 500000.0);
    t.quarter = saturatedMicros(periodSeconds, 250000.0);
    return t;
}

RenderPriority DegradeControl::afterTick(
    DegradeState& state, bool snapshotMode, uint32_t elapsedMicros, const Thresholds& thresholds, bool dynamicDegrade)
{
    if (snapshotMode)
        return RenderPriority::Realtime;
    if (state.skip) {
        // A tick in phase 1 rendered nothing, so its short time proves nothing. Leaving skip keeps
        // halfField set.
        if (state.skipPhase == 0 && elapsedMicros < thresholds.half)
            state.skip = false;
        return RenderPriority::Unchanged;
    }
    // At 60 Hz, fields go back to whole frames below 4166 microseconds and start skipping above
    // 13333; times between change nothing, which prevents flapping.
    if (state.halfField) {
        if (elapsedMicros < thresholds.quarter)
            state.halfField = false;
        else if (elapsedMicros > thresholds.late)
            state.skip = true;
        return RenderPriority::Unchanged;
    }
    if (elapsedMicros > thresholds.late) {
        if (dynamicDegrade) {
            state.halfField = true;
            return RenderPriority::Unchanged;
        }
        return RenderPriority::Relaxed;
    }
    return RenderPriority::Realtime;
}

void DegradeControl::stopped(DegradeState& state)
{
    state.halfField = false;
    state.skip = false;
}

} // namespace qb2xxemu
