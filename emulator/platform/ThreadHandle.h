#pragma once

#include <pthread.h>

#include <string>
#include <thread>

namespace qb2xxemu {

// A reference to a running thread of this process, taken by the thread
// itself and usable from other threads while that thread lives.
//
// Scheduling controls (priority, priority boost, multimedia scheduling
// classes) are not available to unprivileged Linux processes: they are
// best-effort and report false. Suspending a thread from outside is not
// offered either; suspendResume does nothing. Nothing here ends a thread.
class ThreadHandle
{
public:
    enum class Priority {
        Normal,
        Highest,
        TimeCritical
    };

    ThreadHandle() = default;
    static ThreadHandle current();

    bool isValid() const { return m_valid; }
    bool isCurrent() const;
    std::thread::id id() const { return m_id; }

    // Gives the thread its kernel-visible name (cut to 15 bytes).
    bool setSystemName(const std::string& name) const;

    bool setPriority(Priority priority) const;
    bool setPriorityBoost(bool enabled) const;
    bool joinMultimediaClass(const char* className) const;
    void leaveMultimediaClass() const;
    void suspendResume() const;

private:
    pthread_t m_thread{};
    std::thread::id m_id;
    bool m_valid = false;
};

} // namespace qb2xxemu
