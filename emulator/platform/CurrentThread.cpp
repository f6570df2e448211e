/*
 * Names, pauses and yields the calling thread, keeping its full name in a thread-local string, so
 * a thread reads back its own name without a lock.
 */
#include "platform/CurrentThread.h"

#include "platform/ThreadHandle.h"

#include <chrono>
#include <thread>

namespace qb2xxemu {

namespace {
thread_local std::string fullName;
}

void CurrentThread::setName(const std::string& name)
{
    fullName = name;
    ThreadHandle::current().setSystemName(name);
}

std::string CurrentThread::name()
{
    return fullName;
}

void CurrentThread::sleepMillis(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CurrentThread::yield()
{
    std::this_thread::yield();
}

} // namespace qb2xxemu
