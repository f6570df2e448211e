#include "runtime/SystemFrameTiming.h"

#include "core/System.h"
#include "platform/CurrentThread.h"

namespace qb2xxemu {

SystemFrameTiming::SystemFrameTiming(System& system)
    : m_system(system)
{ }

int64_t SystemFrameTiming::nowMicros()
{
    return m_system.getMicros();
}

void SystemFrameTiming::wait(int ms)
{
    m_system.wait(ms);
}

bool SystemFrameTiming::consumeWake()
{
    return m_system.consumeWake();
}

void SystemFrameTiming::yield()
{
    CurrentThread::yield();
}

} // namespace qb2xxemu
