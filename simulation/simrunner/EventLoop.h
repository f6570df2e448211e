#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

// The runner's job thread: runs posted jobs one at a time in the order they
// were posted (from any thread), and periodic timed jobs between them. A
// job is a copyable callable that owns copies of its data. The clock can be
// replaced for tests; waits are real, bounded by the time the clock says is
// left, and any post or wake() ends them early.
class EventLoop
{
public:
    using Job = std::function<void()>;
    using Clock = std::function<qint64()>; // nanoseconds, steady

    explicit EventLoop(Clock clock = steadyNanoseconds);
    ~EventLoop();
    EventLoop(EventLoop const&) = delete;
    EventLoop& operator=(EventLoop const&) = delete;

    void start();
    // Clears the running flag, wakes the thread and joins it; the jobs still
    // queued stay queued.
    void stop();
    void post(Job job);
    // A periodic job, first due one interval from now.
    void postDelayed(Job job, qint64 seconds);
    void postPeriodic(Job job, qint64 intervalNanoseconds);
    // Waits until every job posted before the call has run. Not on the job
    // thread itself.
    void flush();
    // Drops every queued and timed job without running it.
    void clear();
    // Makes the thread look at its queues again (a test's clock moved).
    void wake();
    bool isJobThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    static qint64 steadyNanoseconds();

private:
    struct TimedJob
    {
        Job job;
        qint64 due;
        qint64 interval;
    };
    struct Later
    {
        bool operator()(TimedJob const& a, TimedJob const& b) const { return a.due > b.due; }
    };

    void run();
    bool popJob(Job& job);
    bool popTimed(TimedJob& timed);
    void pushTimed(TimedJob timed);
    // Waits for a wake signal; -1 without limit. The signal resets itself.
    void waitWake(qint64 milliseconds);

    Clock m_clock;
    bool m_running = false;
    std::thread m_thread;

    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    bool m_signalled = false;

    std::mutex m_queueMutex;
    std::deque<Job> m_jobs;
    std::priority_queue<TimedJob, std::vector<TimedJob>, Later> m_timed;
};
