#include "platform/Thread.h"

#include "platform/CurrentThread.h"

#include <future>
#include <pthread.h>

namespace qb2xxemu {

Thread::~Thread()
{
    // A thread object dropped by its own body cannot wait for itself; the
    // body goes on to its end on its own.
    if (m_thread.joinable() && isCurrent())
        m_thread.detach();
    else
        join();
}

bool Thread::start(const std::string& name, std::function<void()> body)
{
    if (m_thread.joinable())
        return false;
    m_name = name;
    m_done = std::make_shared<Done>();
    std::shared_ptr<Done> done = m_done;
    // The new thread waits until it has been named from here, so that a name
    // it gives itself later is never overwritten by this one.
    std::promise<void> named;
    std::shared_future<void> namedDone = named.get_future().share();
    m_thread = std::thread([name, done, namedDone, body = std::move(body)]() {
        namedDone.wait();
        CurrentThread::setName(name);
        if (body)
            body();
        std::lock_guard<std::mutex> lock(done->mutex);
        done->finished = true;
        done->condition.notify_all();
    });
    // Named from here too, so the name is there as soon as start returns,
    // before the new thread has had its first turn.
    pthread_setname_np(m_thread.native_handle(), name.substr(0, 15).c_str());
    named.set_value();
    return true;
}

bool Thread::finished() const
{
    if (!m_done)
        return true;
    std::lock_guard<std::mutex> lock(m_done->mutex);
    return m_done->finished;
}

void Thread::join()
{
    if (m_thread.joinable() && !isCurrent())
        m_thread.join();
}

bool Thread::joinFor(std::chrono::milliseconds timeout)
{
    if (!m_thread.joinable())
        return true;
    if (isCurrent())
        return false;
    {
        std::unique_lock<std::mutex> lock(m_done->mutex);
        if (!m_done->condition.wait_for(lock, timeout, [this] { return m_done->finished; }))
            return false;
    }
    m_thread.join();
    return true;
}

void Thread::detach()
{
    if (m_thread.joinable())
        m_thread.detach();
}

} // namespace qb2xxemu
