#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qb2xxemu {

// A signalled/unsignalled flag threads wait on. An auto-reset event lets
// one waiter through per set and clears itself; a manual-reset event stays
// set, releasing every waiter, until reset.
class Event
{
public:
    enum class Reset {
        Auto,
        Manual
    };

    explicit Event(Reset mode = Reset::Auto, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool isSet() const;

    void wait();
    // False when the timeout passed without the event being set.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    bool takeLocked();

    const Reset m_mode;
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_set;
};

} // namespace qb2xxemu
