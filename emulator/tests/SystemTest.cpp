/*
 * Checks the services of System that the rest of the emulator leans on: logging, waking a waiting
 * thread, delays and the clock. Lower time limits are exact, while upper ones are far from the
 * expected time, so a busy machine does not fail the tests.
 */
#include "core/System.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <thread>
#include <vector>

using namespace qb2xxemu;
using Clock = std::chrono::steady_clock;

TEST(SystemTest, logLinesOnStandardOutput)
{
    // Type 7 has no label of its own and is expected to print as an error.
    const struct
    {
        int type;
        const char* expected;
    } rows[] = {
        {LOG_MESSAGE, "[Message] Font index : 3\n"},
        {LOG_WARNING, "[Warning] Font index : 3\n"},
        {LOG_ERROR, "[Error] Font index : 3\n"},
        {7, "[Error] Font index : 3\n"},
    };
    System system;
    system.setLogToStdout(true);
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        system.log(row.type, "Font index : %u", 3u);
        // Flushing moves buffered text into the capture before it is read.
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expected);
    }
    system.setLogToStdout(false);
    testing::internal::CaptureStdout();
    system.log(LOG_ERROR, "quiet");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(SystemTest, logCallbackGetsTypeAndTextCutToTheBuffer)
{
    std::vector<std::pair<int, std::string>> lines;
    System system;
    system.setLogCallback([&](int type, const char* message) { lines.emplace_back(type, message); });
    system.log(LOG_WARNING, "Graphics processor threads: %i", 7);
    const std::string longText(5000, 'x');
    system.log(LOG_ERROR, "%s", longText.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(int(LOG_WARNING), std::string("Graphics processor threads: 7")));
    // The 5000 characters exceed the buffer, whose last byte is left for the terminating zero, so
    // one character less than its size arrives.
    EXPECT_EQ(lines[1].second, std::string(System::LOG_BUFFER_SIZE - 1, 'x'));
}

TEST(SystemTest, wakeBeforeWaitReturnsAtOnceOnce)
{
    System system;
    system.wake();
    const Clock::time_point start = Clock::now();
    system.wait(10000);
    // Finishing in half the timeout or less shows that the pending wake, and not the timeout,
    // ended the wait.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "a pending wake ends the next wait";

    const Clock::time_point second = Clock::now();
    system.wait(30);
    EXPECT_GE(Clock::now() - second, std::chrono::milliseconds(30)) << "the wake was used up";

    EXPECT_TRUE(system.consumeWake());
    EXPECT_FALSE(system.consumeWake());
}

TEST(SystemTest, wakeEndsAWaitOnAnotherThread)
{
    System system;
    Thread waiter;
    // Written on the waiter thread and read here only after join(), so it needs no lock.
    Clock::duration waited{};
    waiter.start("waiter", [&] {
        const Clock::time_point start = Clock::now();
        system.wait(60000);
        waited = Clock::now() - start;
    });
    // Wake until the waiter has returned; a wake that lands before its wait
    // ends that wait at once just the same.
    while (!waiter.finished()) {
        system.wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    EXPECT_LT(waited, std::chrono::seconds(30));
}

TEST(SystemTest, delayGoesThroughTheSleepCallback)
{
    System system;
    std::vector<int> sleeps;
    system.setSleepCallback([&](int ms) { sleeps.push_back(ms); });
    system.delay(1);
    system.delay(7);
    EXPECT_EQ(sleeps, (std::vector<int>{1, 7}));

    // Without a callback the delay has to take real time again, which the lower limit below
    // checks.
    system.setSleepCallback(nullptr);
    const Clock::time_point start = Clock::now();
    system.delay(2);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2));
}

TEST(SystemTest, clockStartsAtCreation)
{
    System system;
    const int64_t micros = system.getMicros();
    EXPECT_GE(micros, 0);
    EXPECT_LT(micros, 60 * 1000000);
    // Seconds are read after the microseconds, so they can be equal or later but never earlier.
    EXPECT_GE(system.getSeconds(), static_cast<double>(micros) / 1e6);
    EXPECT_GE(System::getCpuCount(), 1);
}
