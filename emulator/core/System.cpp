/*
 * Gives an emulator its clock, its waits and its log. Times are differences from a clock reading
 * taken at construction. wait() and wake() meet in flags under one mutex. A log line passes a
 * cheap atomic test, is formatted on the caller's stack and is then delivered under a lock shared
 * by the whole process.
 */
#include "core/System.h"

#include "platform/CurrentThread.h"
#include "platform/SteadyClock.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace qb2xxemu {

System::System()
    : m_originMicros(SteadyClock::nowMicros())
{ }

int64_t System::getMicros() const
{
    return SteadyClock::nowMicros() - m_originMicros;
}

double System::getSeconds() const
{
    return static_cast<double>(getMicros()) / 1000000.0;
}

void System::delay(int ms)
{
    SleepCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        // The callback is copied so that it runs without the lock; a long sleep then doesn't hold
        // up setSleepCallback().
        callback = m_sleepCallback;
    }
    if (callback)
        callback(ms);
    else
        CurrentThread::sleepMillis(ms);
}

void System::wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_waiting = true;
    // The predicate keeps a spurious wakeup from ending the wait early. With ms of 0 or less
    // nothing blocks, but a pending wake is still used up.
    if (!m_wakePending && ms > 0)
        m_waitCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_wakePending; });
    m_wakePending = false;
    m_waiting = false;
}

void System::wake()
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    // Two flags, because each has its own reader: wait() clears m_wakePending and consumeWake()
    // clears m_wakeFlag, so neither hides a wake from the other. Repeated wakes merge into one.
    m_wakeFlag = true;
    m_wakePending = true;
    if (m_waiting)
        m_waitCondition.notify_all();
}

bool System::consumeWake()
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    const bool woken = m_wakeFlag;
    m_wakeFlag = false;
    return woken;
}

void System::log(int type, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logv(type, format, arguments);
    va_end(arguments);
}

void System::logv(int type, const char* format, va_list arguments)
{
    if (!hasLogReceiver())
        return;
    char message[LOG_BUFFER_SIZE];
    const int length = std::vsnprintf(message, sizeof message, format ? format : "", arguments);
    if (length < 0)
        message[0] = '\0';

    // Held while the callback runs, and not recursive: a log callback must not log or change the
    // receivers itself.
    std::lock_guard<std::mutex> lock(processLock());
    if (m_logCallback)
        m_logCallback(type, message);
    if (m_logToStdout) {
        const char* word = type == LOG_MESSAGE ? "Message" : type == LOG_WARNING ? "Warning" : "Error";
        std::printf("[%s] %s\n", word, message);
    }
}

void System::setLogCallback(LogCallback callback)
{
    std::lock_guard<std::mutex> lock(processLock());
    m_logCallback = std::move(callback);
    // Recomputed from both receivers, so removing the callback leaves logging on while standard
    // output is still enabled.
    m_hasLogReceiver.store(m_logCallback || m_logToStdout, std::memory_order_relaxed);
}

void System::setLogToStdout(bool enabled)
{
    std::lock_guard<std::mutex> lock(processLock());
    m_logToStdout = enabled;
    m_hasLogReceiver.store(m_logCallback || m_logToStdout, std::memory_order_relaxed);
}

void System::setSleepCallback(SleepCallback callback)
{
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    m_sleepCallback = std::move(callback);
}

int System::getCpuCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

std::mutex& System::processLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace qb2xxemu
