/*
 * Drives DegradeControl by hand, with plain numbers for time, so no clock or emulator is needed. A
 * period is turned into three limits, and each table row then feeds one starting state and one
 * elapsed time through afterTick, which changes the state in place and returns a priority. The
 * last test covers the separate path that ends both modes at once.
 */
#include "runtime/DegradeControl.h"

#include <gtest/gtest.h>

using namespace qb2xxemu;

namespace {

// One table row: before to dynamic are the inputs, halfField to priority the expected outcome.
// Rows are initialised by position, so a new field has to be added to each row at the same place.
struct Step
{
    const char* what;
    DegradeState before;
    bool snapshot;
    uint32_t elapsed;
    bool dynamic;
    bool halfField;
    bool skip;
    RenderPriority priority;
};

DegradeState state(bool halfField, bool skip, int phase = 0)
{
    DegradeState s;
    s.halfField = halfField;
    s.skip = skip;
    s.skipPhase = phase;
    return s;
}

} // namespace

TEST(DegradeControl, ThresholdsAreFractionsOfThePeriod)
{
    const auto t = DegradeControl::Thresholds::forPeriod(0.02);
    EXPECT_EQ(t.late, 16000u);
    EXPECT_EQ(t.half, 10000u);
    EXPECT_EQ(t.quarter, 5000u);
    // The scaled value does not fit 32 bits here, so it has to be clamped: converting an
    // out-of-range double to uint32_t is undefined in C++.
    const auto huge = DegradeControl::Thresholds::forPeriod(1e300);
    EXPECT_EQ(huge.late, 0xFFFFFFFFu);
    EXPECT_EQ(DegradeControl::Thresholds::forPeriod(0).late, 0u);
}

TEST(DegradeControl, StateMachineFollowsTheHysteresis)
{
    // Period 20 ms: late above 16000 µs, half below 10000, quarter below 5000.
    const auto t = DegradeControl::Thresholds::forPeriod(0.02);
    // Rows sit right at the limits to pin strict comparisons: 16000 is still in time and 16001 is
    // late, 9999 ends skipping in phase 0 and 10000 does not.
    const Step steps[] = {
        {"late, dynamic: half-field begins", state(false, false), false, 17000, true, true, false,
            RenderPriority::Unchanged},
        {"late, not dynamic: priority drops", state(false, false), false, 17000, false, false, false,
            RenderPriority::Relaxed},
        {"in time: realtime", state(false, false), false, 16000, true, false, false, RenderPriority::Realtime},
        {"half-field, fast: back to normal", state(true, false), false, 4999, true, false, false,
            RenderPriority::Unchanged},
        {"half-field, between: stays", state(true, false), false, 9000, true, true, false, RenderPriority::Unchanged},
        {"half-field, late: skip begins", state(true, false), false, 16001, true, true, true,
            RenderPriority::Unchanged},
        {"skip phase 0, under half: skip ends", state(true, true, 0), false, 9999, true, true, false,
            RenderPriority::Unchanged},
        {"skip phase 1, under half: stays", state(true, true, 1), false, 10, true, true, true,
            RenderPriority::Unchanged},
        {"skip phase 0, over half: stays", state(true, true, 0), false, 10000, true, true, true,
            RenderPriority::Unchanged},
        {"snapshot: realtime, nothing changes", state(true, false), true, 99999, true, true, false,
            RenderPriority::Realtime},
    };
    for (const Step& s : steps) {
        // A copy, because afterTick writes to its argument and the row is const.
        DegradeState d = s.before;
        EXPECT_EQ(DegradeControl::afterTick(d, s.snapshot, s.elapsed, t, s.dynamic), s.priority) << s.what;
        EXPECT_EQ(d.halfField, s.halfField) << s.what;
        EXPECT_EQ(d.skip, s.skip) << s.what;
    }
}

TEST(DegradeControl, StoppedPixelClockEndsEveryMode)
{
    // Phase 1 is the one in which afterTick keeps skipping even at 10 µs, so this shows that
    // stopped() does not wait for the phase.
    DegradeState d = state(true, true, 1);
    DegradeControl::stopped(d);
    EXPECT_FALSE(d.halfField);
    EXPECT_FALSE(d.skip);
}
