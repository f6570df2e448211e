#pragma once

#include "platform/ConcurrentQueue.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

union SDL_Event;

namespace qb2xxemu {

// The one thread of the process that owns every emulator window
// ("VX1XXEMU Win32 Loop"): it runs SDL's video subsystem and its event
// loop, hands each window's events to that window, and runs tasks other
// threads post to it, in order. It lives from the first window user to the
// last.
class WindowThread
{
public:
    using Task = std::function<void()>;
    using EventHandler = std::function<void(const SDL_Event&)>;

    // Takes a reference, starting the thread for the first user; false (and
    // no reference) when the thread cannot run a video subsystem.
    static bool acquire(std::string* error = nullptr);
    // Drops a reference; the last one ends the thread (after its queued
    // tasks) and joins it.
    static void release();

    // Queues a task and wakes the thread. Only between acquire and release.
    static void post(Task task);
    // Runs the task on the window thread and waits for it (runs it at once
    // when called on the window thread).
    static void runSync(const Task& task);
    static bool isCurrent();

    // Events of the SDL window with this id go to handler (window thread
    // only; the handler is called on the window thread).
    static void addWindow(uint32_t windowId, EventHandler handler);
    static void removeWindow(uint32_t windowId);

    // For tests: how many users the thread has, and whether it runs.
    static int users();
    static bool running();

private:
    struct Shared;
    static Shared& shared();
    static void body(Shared& s);
    static void runTasks(Shared& s);
};

} // namespace qb2xxemu
