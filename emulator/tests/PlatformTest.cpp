/*
 * Tests the platform layer for threads, events, a queue and a clock, partly against the system
 * itself, such as the thread name the kernel reports. Values written by another thread are read
 * after a join, or are atomic. Short timeouts show that something doesn't happen, longer ones only
 * bound the wait for something that must.
 */
#include "platform/ConcurrentQueue.h"
#include "platform/CurrentThread.h"
#include "platform/Event.h"
#include "platform/SteadyClock.h"
#include "platform/Thread.h"
#include "platform/ThreadHandle.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

using namespace qb2xxemu;
using namespace std::chrono_literals;

namespace {

std::string systemName()
{
    // Zeroed and larger than the 16 bytes, terminator included, that Linux keeps for a thread
    // name, so a failed call yields an empty string.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

} // namespace

TEST(ThreadTest, runsTheBodyUnderItsName)
{
    std::string kernelName, fullName;
    Thread thread;
    ASSERT_TRUE(thread.start("VX1XXEMU Graphics Master Async", [&] {
        kernelName = systemName();
        fullName = CurrentThread::name();
    }));
    thread.join();
    EXPECT_EQ(kernelName, "VX1XXEMU Graphi") << "the kernel keeps 15 bytes";
    EXPECT_EQ(fullName, "VX1XXEMU Graphics Master Async");
    EXPECT_TRUE(thread.finished());
    EXPECT_FALSE(thread.joinable());
}

TEST(ThreadTest, boundedJoinLeavesARunningThreadAlone)
{
    // The worker can't end before this is set, which makes the refused second start and the
    // timed-out join certain instead of a matter of timing.
    Event release(Event::Reset::Manual);
    std::atomic<bool> ended{false};
    Thread thread;
    ASSERT_TRUE(thread.start("worker", [&] {
        release.wait();
        ended = true;
    }));
    EXPECT_FALSE(thread.start("second", [] {})) << "one thread at a time";
    EXPECT_FALSE(thread.joinFor(10ms));
    EXPECT_TRUE(thread.joinable());
    EXPECT_FALSE(ended);
    release.set();
    EXPECT_TRUE(thread.joinFor(5s));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(thread.joinable());
}

TEST(ThreadTest, destructorJoins)
{
    std::atomic<bool> ended{false};
    {
        // The inner scope destroys the thread while its body probably still sleeps. Without a join
        // in the destructor, the flag could still be false.
        Thread thread;
        thread.start("short", [&] {
            CurrentThread::sleepMillis(5);
            ended = true;
        });
    }
    EXPECT_TRUE(ended);
}

TEST(ThreadHandleTest, schedulingControlsReportFalse)
{
    const ThreadHandle handle = ThreadHandle::current();
    EXPECT_TRUE(handle.isValid());
    EXPECT_TRUE(handle.isCurrent());
    // Here false is the expected answer even for a valid handle, so callers must not treat it as
    // fatal.
    EXPECT_FALSE(handle.setPriority(ThreadHandle::Priority::TimeCritical));
    EXPECT_FALSE(handle.setPriorityBoost(false));
    EXPECT_FALSE(handle.joinMultimediaClass("Games"));
    EXPECT_FALSE(ThreadHandle().setSystemName("x"));
}

TEST(EventTest, autoResetLetsOneWaiterThrough)
{
    // Built without arguments, the event starts unset and resets itself: one successful wait uses
    // up the signal.
    Event event;
    EXPECT_FALSE(event.waitFor(1ms));
    event.set();
    EXPECT_TRUE(event.waitFor(0ms));
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(1ms));
}

TEST(EventTest, manualResetStaysSetUntilReset)
{
    Event event(Event::Reset::Manual, true);
    EXPECT_TRUE(event.waitFor(0ms));
    EXPECT_TRUE(event.waitFor(0ms));
    event.reset();
    EXPECT_FALSE(event.waitFor(1ms));
}

TEST(EventTest, wakesAWaiterOnAnotherThread)
{
    Event event;
    std::atomic<bool> woken{false};
    Thread waiter;
    waiter.start("waiter", [&] {
        event.wait();
        woken = true;
    });
    // This may run before the waiter reaches its wait. The event stays set until a wait takes it,
    // so the wake-up isn't lost.
    event.set();
    waiter.join();
    EXPECT_TRUE(woken);
}

TEST(ConcurrentQueueTest, keepsOrderAcrossThreads)
{
    ConcurrentQueue<int> queue;
    int value = 0;
    EXPECT_FALSE(queue.tryPop(value));
    std::vector<Thread> producers(4);
    for (int p = 0; p < 4; ++p)
        producers[p].start("producer", [&queue, p] {
            for (int i = 0; i < 1000; ++i)
                queue.push(p * 1000 + i);
        });
    for (Thread& producer : producers)
        producer.join();
    EXPECT_EQ(queue.size(), 4000u);

    std::vector<int> last(4, -1);
    while (queue.tryPop(value)) {
        // Values encode producer and position: 2345 is item 345 of producer 2. Items of different
        // producers may interleave freely.
        const int p = value / 1000;
        EXPECT_GT(value % 1000, last[p]) << "each producer's items stay in order";
        last[p] = value % 1000;
    }
    EXPECT_TRUE(queue.empty());
    queue.push(1);
    queue.clear();
    EXPECT_TRUE(queue.empty());
}

TEST(SteadyClockTest, sixtyFourBitsAndMonotonic)
{
    const int64_t first = SteadyClock::nowMicros();
    CurrentThread::sleepMillis(2);
    const int64_t second = SteadyClock::nowMicros();
    EXPECT_GE(second - first, 2000);
    EXPECT_NEAR(SteadyClock::nowSeconds(), static_cast<double>(SteadyClock::nowMicros()) / 1e6, 0.5);
}
