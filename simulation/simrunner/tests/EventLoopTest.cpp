/*
 * Checks the job loop by itself, without a runner: that jobs never overlap and keep each poster's
 * order, when periodic jobs come due, and what flush, stop and clear do to queued work. Jobs run
 * on the loop's thread, so results pass to the test through atomics or under a mutex. The periodic
 * test replaces the clock with one it sets by hand, so seconds pass at once, while waitFor limits
 * the real waiting time.
 */
#include "EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(EventLoop, JobsRunOneAtATimeInEachPostersOrder)
{
    EventLoop loop;
    loop.start();
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    auto poster = [&](int base) {
        for (int i = 0; i < 500; ++i)
            loop.post([&, value = base + i] {
                // A count above one can only be seen if another job is between its increment and
                // its decrement.
                if (++running > 1)
                    overlapped = true;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(value);
                }
                --running;
            });
    };
    std::thread a(poster, 0);
    std::thread b(poster, 10000);
    a.join();
    b.join();
    loop.flush();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 1000u);
    // Each starts one below its poster's first value, 0 and 10000. The two series may interleave
    // freely, but within each the next value must be exactly one higher.
    int lastA = -1;
    int lastB = 9999;
    for (int v : order) {
        int& last = v < 10000 ? lastA : lastB;
        EXPECT_EQ(v, last + 1);
        last = v;
    }
}

// A clock the test moves by hand.
struct ManualClock
{
    std::atomic<qint64> now{0};
    EventLoop::Clock clock()
    {
        // The returned function keeps a pointer to this object, so the clock has to outlive the
        // loop and is declared before it.
        return [this] { return now.load(); };
    }
};

constexpr qint64 second = 1000000000LL;

bool waitFor(std::function<bool()> const& predicate)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(EventLoop, PeriodicJobCatchesUpOncePerMissedPeriod)
{
    ManualClock time;
    EventLoop loop(time.clock());
    std::vector<qint64> runs;
    std::mutex mutex;
    loop.start();
    loop.postDelayed(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            runs.push_back(time.now);
        },
        3);
    auto count = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return runs.size();
    };

    time.now = 2 * second;
    loop.flush();
    EXPECT_EQ(count(), 0u);

    // A posted job holds the thread from 2 s to 10 s.
    std::promise<void> gate;
    std::shared_future<void> held = gate.get_future().share();
    loop.post([held] { held.wait(); });
    // Moved while the job thread is blocked, so the deadlines at 3, 6 and 9 s have all passed when
    // it next looks at the clock.
    time.now = 10 * second;
    gate.set_value();
    ASSERT_TRUE(waitFor([&] { return count() == 3; }));
    loop.flush();
    EXPECT_EQ(count(), 3u); // the 3 s, 6 s and 9 s runs, back to back

    time.now = 12 * second - 400000; // less than a millisecond early
    // Changing the clock by hand notifies nobody, so the loop must be told to look again.
    loop.wake();
    ASSERT_TRUE(waitFor([&] { return count() == 4; }));
    // The slightly early run counts as the one for 12 s, so the next is due at 15 s and none may
    // happen here.
    time.now = 13 * second;
    loop.flush();
    EXPECT_EQ(count(), 4u);
}

TEST(EventLoop, FlushWaitsForEveryEarlierJobAndClearDropsTheRest)
{
    EventLoop loop;
    std::atomic<int> ran{0};
    for (int i = 0; i < 10; ++i)
        loop.post([&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++ran;
        });
    loop.start();
    loop.flush();
    EXPECT_EQ(ran, 10);

    // Stopped first, so that none of the jobs posted below can run before clear drops them, the
    // delayed one with no delay included.
    loop.stop();
    for (int i = 0; i < 5; ++i)
        loop.post([&ran] { ++ran; });
    loop.postDelayed([&ran] { ++ran; }, 0);
    loop.clear();
    loop.start();
    loop.flush();
    EXPECT_EQ(ran, 10);
}

} // namespace
