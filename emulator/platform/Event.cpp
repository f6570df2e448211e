/*
 * Implements a flag under one mutex that threads set, clear and wait on. The waits test the flag
 * in a predicate, so a set that came before the wait still counts and spurious wake-ups are
 * ignored.
 */
#include "platform/Event.h"

namespace qb2xxemu {

Event::Event(Reset mode, bool initiallySet)
    : m_mode(mode)
    , m_set(initiallySet)
{ }

void Event::set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
    if (m_mode == Reset::Auto)
        m_condition.notify_one();
    else
        m_condition.notify_all();
}

void Event::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool Event::isSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

// Needs m_mutex held, so that testing and clearing an auto-reset flag is one step.
bool Event::takeLocked()
{
    if (!m_set)
        return false;
    if (m_mode == Reset::Auto)
        m_set = false;
    return true;
}

void Event::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return m_set; });
    takeLocked();
}

bool Event::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_condition.wait_for(lock, timeout, [this] { return m_set; }))
        return false;
    return takeLocked();
}

} // namespace qb2xxemu
