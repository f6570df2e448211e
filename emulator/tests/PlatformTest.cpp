#include "platform/ConcurrentQueue.h"
#include "platform/CurrentThread.h"
#include "platform/Event.h"
#include "platform/SteadyClock.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

using namespace qb2xxemu;

TEST(PlatformTest, placeholder)
{
    EXPECT_GE(SteadyClock::nowMicros(), 0);
}
