#pragma once

#include "platform/ThreadHandle.h"

#include <mutex>
#include <string>

namespace qb2xxemu {

// What the emulator does to one of its threads. The thread registers itself
// (initCurrent) and resets the record at the end of its body; other threads
// then use the record to name it or change its scheduling.
//
// Scheduling changes (priority, boost, multimedia class) are best effort and
// report false where the platform offers nothing. A thread is never killed:
// terminate() does nothing and reports false; its owner ends the thread
// cooperatively and joins it. Every operation on a record without a
// registered thread does nothing and reports false.
class ThreadState
{
public:
    ThreadState() = default;
    ~ThreadState();
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    // Registers the calling thread (after a reset).
    bool initCurrent();
    // How the emulator's own threads begin: registers the calling thread,
    // joins the multimedia class when asked, turns the priority boost off,
    // then sets the priority and the name.
    void enter(const std::string& name, ThreadHandle::Priority priority, bool multimedia);
    bool isCurrent() const;
    bool isRegistered() const;

    // Joins the multimedia scheduling class "Games"; only by the registered
    // thread itself and only once.
    bool enterMultimediaTask();
    bool disableBoost();
    bool setHighestPriority();
    bool setTimeCriticalPriority();
    bool setNormalPriority();
    // Names the registered thread; the full name is kept for log lines.
    bool setName(const std::string& name);
    std::string name() const;
    // Never kills the thread; reports false.
    bool terminate();
    void suspendResume();
    // Leaves the multimedia class (only from the registered thread), restores
    // normal scheduling and forgets the thread.
    void reset();

private:
    bool setPriority(ThreadHandle::Priority priority);
    void resetLocked();

    mutable std::mutex m_mutex;
    ThreadHandle m_handle;
    bool m_multimediaJoined = false;
    std::string m_name;
};

} // namespace qb2xxemu
