/*
 * Runs jobs on one worker thread, immediate ones in posting order and timed ones when due by the
 * injected clock. Posting stores a job under m_queueMutex and then raises a flag under
 * m_wakeMutex. run() drains the immediate jobs, then serves timed ones and sleeps until the next
 * is due or a wake comes. Jobs run with neither lock held, so they may post more.
 */
#include "EventLoop.h"

#include <chrono>

qint64 EventLoop::steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

EventLoop::EventLoop(Clock clock)
    : m_clock(std::move(clock))
{ }

// The thread is joined first, so no running job can queue anything after the clear.
EventLoop::~EventLoop()
{
    stop();
    clear();
}

void EventLoop::start()
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_running = true;
    }
    m_thread = std::thread([this] { run(); });
}

void EventLoop::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_running = false;
        m_signalled = true;
    }
    m_wakeCondition.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void EventLoop::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_signalled = true;
    }
    m_wakeCondition.notify_all();
}

void EventLoop::post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_jobs.push_back(std::move(job));
    }
    wake();
}

void EventLoop::postDelayed(Job job, qint64 seconds)
{
    postPeriodic(std::move(job), seconds * 1000000000LL);
}

void EventLoop::postPeriodic(Job job, qint64 intervalNanoseconds)
{
    pushTimed(TimedJob{std::move(job), m_clock() + intervalNanoseconds, intervalNanoseconds});
    wake();
}

// Returns once the immediate jobs queued before it have run. It must not be called from a job, nor
// without a running loop, since the marker job would not run. The marker notifies under the lock
// so the caller cannot destroy the condition too early.
void EventLoop::flush()
{
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    post([&] {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        condition.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    condition.wait(lock, [&] { return done; });
}

void EventLoop::clear()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_jobs.clear();
    while (!m_timed.empty())
        m_timed.pop();
}

bool EventLoop::popJob(Job& job)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_jobs.empty())
        return false;
    job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return true;
}

bool EventLoop::popTimed(TimedJob& timed)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_timed.empty())
        return false;
    timed = m_timed.top();
    m_timed.pop();
    return true;
}

void EventLoop::pushTimed(TimedJob timed)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_timed.push(std::move(timed));
}

void EventLoop::waitWake(qint64 milliseconds)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    if (milliseconds < 0)
        m_wakeCondition.wait(lock, [this] { return m_signalled; });
    else
        m_wakeCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_signalled; });
    // The flag stays set until a wait consumes it, so a wake sent just before the wait is not
    // lost.
    m_signalled = false;
}

void EventLoop::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_wakeMutex);
            if (!m_running)
                return;
        }
        Job job;
        while (popJob(job)) {
            job();
            // Releases what the job captured now, not after the sleep that may follow.
            job = nullptr;
        }
        TimedJob timed;
        if (!popTimed(timed)) {
            waitWake(-1);
            continue;
        }
        for (;;) {
            qint64 const now = m_clock();
            // Whole milliseconds, rounded down: 2,500,000 ns gives a wait of 2, and the 500,000 ns
            // then left give 0, which runs the job slightly early instead of spinning.
            qint64 const remaining = (timed.due - now) / 1000000;
            if (now >= timed.due || remaining == 0) {
                timed.job();
                if (timed.interval > 0) {
                    // Counting from the old due time avoids drift: due at 100 ms with a 10 ms
                    // interval but run at 104, the job is next due at 110.
                    timed.due += timed.interval;
                    pushTimed(timed);
                }
                if (!popTimed(timed)) {
                    waitWake(-1);
                    break;
                }
                continue;
            }
            pushTimed(std::move(timed));
            waitWake(remaining);
            break;
        }
    }
}
