/*
 * Captures the calling thread's pthread handle and id, then uses them to compare or name that
 * thread; the scheduling controls do nothing and return false where they return a value.
 */
#include "platform/ThreadHandle.h"

namespace qb2xxemu {

ThreadHandle ThreadHandle::current()
{
    ThreadHandle handle;
    handle.m_thread = pthread_self();
    handle.m_id = std::this_thread::get_id();
    handle.m_valid = true;
    return handle;
}

bool ThreadHandle::isCurrent() const
{
    return m_valid && m_id == std::this_thread::get_id();
}

// A default-made handle is refused, because its m_thread was never taken from a thread.
bool ThreadHandle::setSystemName(const std::string& name) const
{
    if (!m_valid)
        return false;
    // The kernel limit is 16 bytes including the terminating zero.
    const std::string shortName = name.substr(0, 15);
    return pthread_setname_np(m_thread, shortName.c_str()) == 0;
}

bool ThreadHandle::setPriority(Priority) const
{
    return false;
}

bool ThreadHandle::setPriorityBoost(bool) const
{
    return false;
}

bool ThreadHandle::joinMultimediaClass(const char*) const
{
    return false;
}

void ThreadHandle::leaveMultimediaClass() const
{ }

void ThreadHandle::suspendResume() const
{ }

} // namespace qb2xxemu
