// When the preview's loop starts its frames: as late before the display's
// vertical sync as the page's work allows, so that an edit shows soon,
// without a page that needs longer ever missing its sync. The rule runs
// here against a made-up display on a simulated clock: syncs a period
// apart that come up to a millisecond early, frames seen shown a little
// after their sync, and work of a chosen length.
#define KRO_SIMULATION
#include "VX_Hal_Simulation.h"
#undef KRO_SIMULATION

#include "LibrarySources.h"
#include "TccProgram.h"

#include <gtest/gtest.h>

#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>

using namespace LibrarySources;

namespace {

using PacingNext = uint64_t (*)(Vx_Hal_Pacing*, uint64_t, uint64_t, uint64_t);

constexpr uint64_t kPeriod = 20000; // µs, the 800×480 panel's is 20.3 ms
constexpr int kFrames = 600;
constexpr int kSettled = 150; // frames the rule may take to learn

struct Scenario
{
    char const* name;
    // Microseconds from a frame's start to its complete list.
    std::function<uint64_t(int frame, std::mt19937& random)> work;
    // Extra delay before frame `frame` is seen shown (a stalled thread).
    std::function<uint64_t(int frame)> stall;
    // Where the emulator's syncs lie from frame `frame` on (it took up a
    // new rhythm).
    std::function<uint64_t(int frame)> phase;
    // The frames that may be shown a period late (their own work was
    // longer than any before), and how many of them at most.
    std::function<bool(int frame)> mayMiss;
    int mostMisses;
    // From a frame's start to the next frame shown, in periods, while the
    // frames keep to their plan: how long an edit made just after a frame
    // started waits to be seen.
    double longestEditWait;
};

struct Outcome
{
    QList<int> misses;
    double longestEditWait = 0;
    int startedAtOnce = 0; // unplanned: the loop came back too late to plan
};

class PreviewPacingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(compileSimulation(tcc, programStubs(), dir.path())) << tcc.errors().toStdString();
        next = tcc.symbol<PacingNext>("Vx_Hal_Pacing_Next");
        ASSERT_TRUE(next);
    }

    // Runs the loop: a frame starts when the rule says (never before the
    // previous one was seen), its list is complete after its work, and the
    // first sync after that shows it. Misses and waits count once the rule
    // had time to learn, and only for frames it could plan: the frame after
    // one seen too late to plan starts at once.
    Outcome run(Scenario const& scenario)
    {
        std::mt19937 random(4711);
        Vx_Hal_Pacing pacing{};
        Outcome outcome;
        // The sync of tick j, up to a millisecond early: the emulator's
        // waits are whole milliseconds.
        auto sync
            = [&](uint64_t j, int frame) { return 1000000 + scenario.phase(frame) + j * kPeriod - (j * 7919 % 1000); };
        uint64_t shown = sync(0, 0) + 500;
        uint64_t start = shown;
        uint64_t previousStart = start;
        bool planned = false;
        bool previousOnPlan = false;
        for (int frame = 0; frame < kFrames; ++frame) {
            uint64_t const complete = start + scenario.work(frame, random);
            uint64_t aimed = 0;
            while (sync(aimed, frame) < start)
                ++aimed;
            uint64_t tick = aimed;
            while (sync(tick, frame) < complete)
                ++tick;
            bool const onPlan = planned && tick == aimed && scenario.stall(frame) == 0;
            if (frame >= kSettled) {
                if (planned && tick > aimed)
                    outcome.misses.append(frame);
                if (onPlan && previousOnPlan)
                    outcome.longestEditWait = std::max(
                        outcome.longestEditWait, double(sync(tick, frame) - previousStart) / double(kPeriod));
            }
            previousOnPlan = onPlan;
            if (frame >= kSettled && !planned)
                ++outcome.startedAtOnce;
            // Seen shown a little after the sync: the coprocessor and the
            // loop look for it now and then.
            shown = sync(tick, frame) + 100 + random() % 2400 + scenario.stall(frame);
            previousStart = start;
            start = next(&pacing, kPeriod, shown, complete);
            planned = pacing.Target != 0;
            EXPECT_GE(start, shown) << scenario.name << ", frame " << frame;
            EXPECT_LE(start, shown + kPeriod) << scenario.name << ", frame " << frame;
        }
        return outcome;
    }

    QTemporaryDir dir;
    TccProgram tcc;
    PacingNext next = nullptr;
};

uint64_t never(int)
{
    return 0;
}

bool none(int)
{
    return false;
}

uint64_t lightWork(int, std::mt19937& random)
{
    return 300 + random() % 1800;
}

TEST_F(PreviewPacingTest, FramesStartLateWithoutMissingTheirSync)
{
    Scenario const scenarios[] = {
        {"a light page", lightWork, never, never, none, 0, 1.3},
        {"a page that needs most of the period", [](int, std::mt19937& r) { return 11000 + r() % 2000; }, never, never,
            none, 0, 1.85},
        {"a page whose work grows",
            [](int frame, std::mt19937& r) { return frame < 300 ? 300 + r() % 1800 : 9000 + r() % 1000; }, never, never,
            [](int frame) { return frame == 300; }, 1, 1.75},
        {"a page with a long frame now and then",
            [](int frame, std::mt19937& r) { return frame % 97 == 0 ? 8000 : 300 + r() % 1800; }, never, never,
            [](int frame) { return frame % 97 == 0; }, 5, 1.85},
        {"a busy machine, where a frame takes some milliseconds longer now and then",
            [](int frame, std::mt19937& r) { return frame % 23 == 0 ? 4000 + r() % 3000 : 300 + r() % 1800; }, never,
            never, [](int frame) { return frame % 23 == 0; }, 4, 1.85},
        {"a sighting stalled now and then", lightWork, [](int frame) { return frame % 53 == 0 ? 17000 : 0; }, never,
            none, 0, 1.3},
        {"an emulator that took up a new rhythm", lightWork, never,
            [](int frame) { return frame < kSettled / 2 ? 0 : 13000; }, none, 0, 1.3},
    };
    for (Scenario const& scenario : scenarios) {
        Outcome const outcome = run(scenario);
        for (int frame : outcome.misses)
            EXPECT_TRUE(scenario.mayMiss(frame)) << scenario.name << ": frame " << frame << " missed its sync";
        EXPECT_LE(outcome.misses.size(), scenario.mostMisses) << scenario.name;
        EXPECT_LE(outcome.longestEditWait, scenario.longestEditWait) << scenario.name;
    }
}

// A frame that took far longer than a period (the machine left the program
// no time) counts as a period of work, and only for a while.
TEST_F(PreviewPacingTest, AFrameLongerThanAPeriodHoldsBackOnlyTheNextFew)
{
    Scenario const scenario{"a frame of 90 ms now and then",
        [](int frame, std::mt19937& r) { return frame % 100 == 0 ? 90000 : 300 + r() % 1800; }, never, never,
        [](int frame) { return frame % 100 == 0; }, 5, 2.0};
    Outcome const outcome = run(scenario);
    for (int frame : outcome.misses)
        EXPECT_TRUE(scenario.mayMiss(frame)) << "frame " << frame << " missed its sync";
    EXPECT_LE(outcome.longestEditWait, scenario.longestEditWait);
    EXPECT_LE(outcome.startedAtOnce, 5 * (VX_HAL_PACING_FRAMES + 2)) << outcome.startedAtOnce;
}

TEST_F(PreviewPacingTest, ADisplayWithoutASteadyRateGetsItsFramesAtOnce)
{
    Vx_Hal_Pacing pacing{};
    for (uint64_t shown = 5000; shown < 500000; shown += 3000)
        EXPECT_EQ(next(&pacing, 0, shown, shown - 1000), shown);
}

} // namespace
