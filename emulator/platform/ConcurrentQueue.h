#pragma once

#include <deque>
#include <mutex>
#include <utility>

namespace qb2xxemu {

// A first-in first-out queue that any number of threads push to and pop
// from. Waiting for items is left to the user (an Event beside the queue).
template <typename T>
class ConcurrentQueue
{
public:
    void push(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(value));
    }

    // Moves the oldest item into value; false when the queue is empty.
    bool tryPop(T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.empty())
            return false;
        value = std::move(m_items.front());
        m_items.pop_front();
        return true;
    }

    bool empty() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.empty();
    }

    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::deque<T> m_items;
};

} // namespace qb2xxemu
