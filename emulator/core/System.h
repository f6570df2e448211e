#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qb2xxemu {

// Kinds of log lines; the values are those the emulator's C interface hands
// to the host's log callback.
enum LogType : int {
    LOG_ERROR = 0,
    LOG_WARNING = 1,
    LOG_MESSAGE = 2,
};

// The services every part of one emulator stands on: the clock, the host's
// delay, the interruptible wait that paces the frame loop, and the log.
class System
{
public:
    // Receives one formatted log line (type is a LogType value).
    using LogCallback = std::function<void(int type, const char* message)>;
    // Makes the host's thread wait about ms milliseconds.
    using SleepCallback = std::function<void(int ms)>;

    static constexpr int LOG_BUFFER_SIZE = 2048;

    System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Microseconds since this System was made; 64-bit, never wraps.
    int64_t getMicros() const;
    // Seconds since this System was made.
    double getSeconds() const;

    // Makes the calling (host) thread wait: through the sleep callback when
    // one is set, else a plain sleep.
    void delay(int ms);

    // Waits until wake() or until ms milliseconds have passed. A wake that
    // came while nobody waited makes this return at once.
    void wait(int ms);
    void wake();
    // The wake flag, cleared by this read.
    bool consumeWake();

    // Formats a message (at most LOG_BUFFER_SIZE - 1 characters; longer ones
    // are cut) and delivers it to the log callback and, when enabled, to
    // standard output as "[Word] message". Lines of every emulator in the
    // process are delivered one at a time. With neither receiver, nothing is
    // formatted.
    void log(int type, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The same with the arguments of a caller's own variadic function.
    void logv(int type, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));

    void setLogCallback(LogCallback callback);
    void setLogToStdout(bool enabled);
    // True when a log line goes anywhere (a callback, or standard output).
    // Without a receiver nothing is formatted: callers with costly
    // messages ask first.
    bool hasLogReceiver() const { return m_hasLogReceiver.load(std::memory_order_relaxed); }
    void setSleepCallback(SleepCallback callback);

    static int getCpuCount();
    // The process-wide lock that serialises log delivery.
    static std::mutex& processLock();

private:
    const int64_t m_originMicros;

    std::mutex m_waitMutex;
    std::condition_variable m_waitCondition;
    bool m_wakePending = false;
    bool m_waiting = false;
    bool m_wakeFlag = false;

    // Guarded by processLock().
    LogCallback m_logCallback;
    bool m_logToStdout = false;
    std::atomic<bool> m_hasLogReceiver{false};

    std::mutex m_sleepMutex;
    SleepCallback m_sleepCallback;
};

} // namespace qb2xxemu
