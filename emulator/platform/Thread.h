#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qb2xxemu {

// A named thread. The body runs with the name set on the thread; the owner
// ends it cooperatively (the body returns) and joins it. A thread is never
// killed: joinFor lets the owner bound its wait and decide what to report
// when the body does not return in time; the destructor joins.
class Thread
{
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body on a new thread; false when a thread is still held.
    bool start(const std::string& name, std::function<void()> body);

    bool joinable() const { return m_thread.joinable(); }
    // True once the body has returned.
    bool finished() const;
    const std::string& name() const { return m_name; }
    std::thread::id id() const { return m_thread.get_id(); }
    bool isCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }

    // Waits until the body has returned; a no-op when nothing runs or when
    // called from the thread itself.
    void join();
    // Waits at most timeout for the body to return and joins it then;
    // false when it is still running (the thread stays joinable).
    bool joinFor(std::chrono::milliseconds timeout);
    // Lets a thread that would not end go on alone; its owner must keep
    // everything the body uses alive for the rest of the process.
    void detach();

private:
    struct Done
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool finished = false;
    };

    std::thread m_thread;
    std::shared_ptr<Done> m_done;
    std::string m_name;
};

} // namespace qb2xxemu
