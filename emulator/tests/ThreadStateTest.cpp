/*
 * Checks a record that ties itself to a running thread and then names, prioritises or releases it.
 * Registration is done by the thread itself, while naming also works from another thread. Events
 * order the two sides, and results left by the worker are read after join.
 */
#include "core/ThreadState.h"

#include "platform/Event.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>

using namespace qb2xxemu;

TEST(ThreadStateTest, unregisteredRecordDoesNothing)
{
    ThreadState state;
    EXPECT_FALSE(state.isRegistered());
    EXPECT_FALSE(state.isCurrent());
    EXPECT_FALSE(state.enterMultimediaTask());
    EXPECT_FALSE(state.disableBoost());
    EXPECT_FALSE(state.setHighestPriority());
    EXPECT_FALSE(state.setTimeCriticalPriority());
    EXPECT_FALSE(state.setNormalPriority());
    EXPECT_FALSE(state.setName("nobody"));
    EXPECT_FALSE(state.terminate());
    // These two calls return nothing, so the check after them shows that the record is still
    // unregistered.
    state.suspendResume();
    state.reset();
    EXPECT_FALSE(state.isRegistered());
}

TEST(ThreadStateTest, registeredThreadIsNamedFromAnotherThread)
{
    ThreadState state;
    Event registered, named;
    char seen[32] = {};
    Thread thread;
    thread.start("unnamed", [&] {
        ASSERT_TRUE(state.initCurrent());
        EXPECT_TRUE(state.isCurrent());
        // Set after initCurrent, so the main thread does not use the record before it is filled.
        registered.set();
        named.wait();
        pthread_getname_np(pthread_self(), seen, sizeof seen);
        state.reset();
    });
    registered.wait();
    EXPECT_TRUE(state.isRegistered());
    EXPECT_FALSE(state.isCurrent());
    EXPECT_FALSE(state.enterMultimediaTask()) << "only the thread itself joins";
    EXPECT_TRUE(state.setName("VX1XXEMU Coprocessor"));
    EXPECT_EQ(state.name(), "VX1XXEMU Coprocessor");
    // The worker reads its own name after this event, so the new name must be set first.
    named.set();
    thread.join();
    // Linux thread names hold 15 characters and a terminator, so the 20-character name is cut here
    // while the record keeps it whole.
    EXPECT_STREQ(seen, "VX1XXEMU Coproc");
    EXPECT_FALSE(state.isRegistered()) << "the thread reset its record at its end";
}

TEST(ThreadStateTest, enterRegistersAndNamesTheCallingThread)
{
    ThreadState state;
    char seen[32] = {};
    Thread thread;
    thread.start("unnamed", [&] {
        state.enter("VX1XXEMU Audio", ThreadHandle::Priority::TimeCritical, true);
        EXPECT_TRUE(state.isCurrent());
        EXPECT_EQ(state.name(), "VX1XXEMU Audio");
        pthread_getname_np(pthread_self(), seen, sizeof seen);
        state.reset();
    });
    thread.join();
    // At 14 characters the name fits the limit and arrives uncut.
    EXPECT_STREQ(seen, "VX1XXEMU Audio");
}

TEST(ThreadStateTest, terminateNeverEndsTheThread)
{
    ThreadState state;
    Event registered, release;
    std::atomic<bool> ranToTheEnd{false};
    Thread thread;
    thread.start("worker", [&] {
        state.initCurrent();
        registered.set();
        release.wait();
        ranToTheEnd = true;
    });
    registered.wait();
    // The worker is still blocked on release here, so the flag can turn true only if it outlives
    // this call.
    EXPECT_FALSE(state.terminate());
    state.suspendResume();
    release.set();
    thread.join();
    EXPECT_TRUE(ranToTheEnd);
}
