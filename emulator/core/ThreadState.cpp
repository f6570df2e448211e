/*
 * Keeps a handle to one thread and applies scheduling changes through it, with each access to the
 * handle under one mutex. A thread registers itself with initCurrent() or enter(), and the setters
 * then work on the stored handle from whichever thread calls them. reset() undoes the changes and
 * empties the record, and the destructor does the same.
 */
#include "core/ThreadState.h"

namespace qb2xxemu {

ThreadState::~ThreadState()
{
    reset();
}

bool ThreadState::initCurrent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An earlier registration is undone first, while its handle is still there. The mutex is
    // already held, so calling reset() here would deadlock.
    resetLocked();
    m_handle = ThreadHandle::current();
    return m_handle.isValid();
}

void ThreadState::enter(const std::string& name, ThreadHandle::Priority priority, bool multimedia)
{
    // Registration comes first because the later steps refuse to work without a valid handle.
    // Their results are dropped: a thread runs on even if the platform grants none of them.
    initCurrent();
    if (multimedia)
        enterMultimediaTask();
    disableBoost();
    setPriority(priority);
    setName(name);
}

bool ThreadState::isCurrent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handle.isCurrent();
}

bool ThreadState::isRegistered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handle.isValid();
}

bool ThreadState::enterMultimediaTask()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_multimediaJoined || !m_handle.isValid() || !m_handle.isCurrent())
        return false;
    m_multimediaJoined = m_handle.joinMultimediaClass("Games");
    return m_multimediaJoined;
}

bool ThreadState::disableBoost()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handle.isValid() && m_handle.setPriorityBoost(false);
}

bool ThreadState::setHighestPriority()
{
    return setPriority(ThreadHandle::Priority::Highest);
}

bool ThreadState::setTimeCriticalPriority()
{
    return setPriority(ThreadHandle::Priority::TimeCritical);
}

bool ThreadState::setNormalPriority()
{
    return setPriority(ThreadHandle::Priority::Normal);
}

bool ThreadState::setPriority(ThreadHandle::Priority priority)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handle.isValid() && m_handle.setPriority(priority);
}

bool ThreadState::setName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_handle.isValid())
        return false;
    // Stored before the system call, so name() gives the full name even when the platform rejects
    // it.
    m_name = name;
    return m_handle.setSystemName(name);
}

std::string ThreadState::name() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

bool ThreadState::terminate()
{
    return false;
}

void ThreadState::suspendResume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handle.isValid())
        m_handle.suspendResume();
}

void ThreadState::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    resetLocked();
}

void ThreadState::resetLocked()
{
    // Only the registered thread can leave the class. On a reset from another thread the flag is
    // just cleared.
    if (m_multimediaJoined && m_handle.isCurrent())
        m_handle.leaveMultimediaClass();
    m_multimediaJoined = false;
    // Must come before the handle is replaced below, since the handle is the only way to reach the
    // thread.
    if (m_handle.isValid()) {
        m_handle.setPriority(ThreadHandle::Priority::Normal);
        m_handle.setPriorityBoost(true);
    }
    m_handle = ThreadHandle();
    m_name.clear();
}

} // namespace qb2xxemu
