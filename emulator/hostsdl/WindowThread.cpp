/*
 * Runs one thread for SDL's video and events, counted by its users. acquire() starts body() for
 * the first user and waits until it reports Running or Failed; the last release() pushes a quit
 * event and joins. In between, post() queues a task and pushes a wake event, and body() empties
 * the queue on whatever event comes, then passes window events to the handler of their window id.
 * One mutex covers the life of the thread, another the window table.
 */
#include "hostsdl/WindowThread.h"

#include "core/ThreadState.h"
#include "hostsdl/SdlSubsystems.h"
#include "platform/CurrentThread.h"
#include "platform/Event.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdio>
#include <string>

namespace qb2xxemu {

namespace {

const char* const THREAD_NAME = "VX1XXEMU Win32 Loop";

} // namespace

struct WindowThread::Shared
{
    std::mutex mutex; // guards users, the thread and its start-up
    int users = 0;
    Thread thread;
    std::condition_variable started;
    enum class State {
        Stopped,
        Starting,
        Running,
        Failed
    } state = State::Stopped;
    std::string failure;
    // 0 until the first successful start registers the pair; the numbers are then kept for later
    // starts.
    std::atomic<uint32_t> taskEvent{0};
    std::atomic<uint32_t> quitEvent{0};
    ConcurrentQueue<Task> tasks;
    std::mutex windowsMutex;
    std::map<uint32_t, EventHandler> windows; // touched on the window thread only
};

WindowThread::Shared& WindowThread::shared()
{
    // Never destroyed: windows may be in use while the process ends.
    static Shared* s = new Shared;
    return *s;
}

bool WindowThread::acquire(std::string* error)
{
    Shared& s = shared();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.users == 0) {
        s.state = Shared::State::Starting;
        s.thread.start(THREAD_NAME, [&s] { body(s); });
        // The wait gives up the mutex, which body() needs to set the state.
        s.started.wait(lock, [&s] { return s.state != Shared::State::Starting; });
        if (s.state == Shared::State::Failed) {
            if (error)
                *error = s.failure;
            s.thread.join();
            // Back to Stopped with no user counted, so a later acquire() tries again.
            s.state = Shared::State::Stopped;
            return false;
        }
    }
    ++s.users;
    return true;
}

void WindowThread::release()
{
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.users == 0 || --s.users > 0)
        return;
    SDL_Event quit{};
    quit.type = s.quitEvent.load();
    while (SDL_PushEvent(&quit) <= 0)
        CurrentThread::yield();
    // The mutex stays held through the join, so an acquire() meanwhile waits and then starts a new
    // thread. The last release must come from another thread, as a thread cannot join itself.
    s.thread.join();
    s.state = Shared::State::Stopped;
}

void WindowThread::post(Task task)
{
    Shared& s = shared();
    // Queued before the wake-up is pushed, so that the thread finds the task when it wakes.
    s.tasks.push(std::move(task));
    SDL_Event wake{};
    wake.type = s.taskEvent.load();
    // The thread's queue exists before any user can post; a full queue
    // drains, so the wake-up is retried until it is taken.
    while (SDL_PushEvent(&wake) <= 0)
        CurrentThread::yield();
}

void WindowThread::runSync(const Task& task)
{
    // Waiting for its own queue would never end, so the window thread runs the task now, ahead of
    // tasks already queued.
    if (isCurrent()) {
        task();
        return;
    }
    Event done;
    // References are enough, since done.wait() keeps this frame alive until the task has run.
    post([&task, &done] {
        task();
        done.set();
    });
    done.wait();
}

bool WindowThread::isCurrent()
{
    return shared().thread.isCurrent();
}

void WindowThread::addWindow(uint32_t windowId, EventHandler handler)
{
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.windowsMutex);
    s.windows[windowId] = std::move(handler);
}

void WindowThread::removeWindow(uint32_t windowId)
{
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.windowsMutex);
    s.windows.erase(windowId);
}

int WindowThread::users()
{
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.users;
}

bool WindowThread::running()
{
    Shared& s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.state == Shared::State::Running;
}

void WindowThread::runTasks(Shared& s)
{
    Task task;
    while (s.tasks.tryPop(task)) {
        task();
        task = nullptr;
    }
}

namespace {

// The SDL window an event belongs to; 0 for events of no window.
uint32_t windowOf(const SDL_Event& e)
{
    // An event type missing here never reaches a handler, so a new case in a window's handler
    // needs one here as well.
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    default:
        return 0;
    }
}

} // namespace

void WindowThread::body(Shared& s)
{
    ThreadState state;
    state.initCurrent();
    state.enterMultimediaTask();
    state.setName(THREAD_NAME);

    const char* error = nullptr;
    const bool video = SdlSubsystems::acquire(SDL_INIT_VIDEO, &error);
    // The two event types are taken once per process: SDL has a limited
    // supply, and the thread may start many times.
    uint32_t first = s.taskEvent.load();
    if (video && first == 0)
        first = SDL_RegisterEvents(2);
    else if (!video)
        first = uint32_t(-1);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!video || first == uint32_t(-1)) {
            s.failure = error ? error : SDL_GetError();
            s.state = Shared::State::Failed;
        } else {
            s.taskEvent = first;
            s.quitEvent = first + 1;
            s.state = Shared::State::Running;
        }
    }
    s.started.notify_all();
    // Read without the lock: after start-up the state changes again only once this thread has been
    // joined.
    if (s.state == Shared::State::Failed) {
        if (video)
            SdlSubsystems::release(SDL_INIT_VIDEO);
        state.reset();
        return;
    }

    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) {
            CurrentThread::sleepMillis(1); // an error: wait again
            continue;
        }
        // One pass empties the queue, so of three posts the first wake-up may do all the work and
        // the other two find nothing.
        runTasks(s);
        if (e.type == s.quitEvent)
            break;
        if (e.type == s.taskEvent)
            continue;
        const uint32_t id = windowOf(e);
        if (!id)
            continue;
        // The handler is copied and called without the lock, so it may itself add or remove
        // windows.
        EventHandler handler;
        {
            std::lock_guard<std::mutex> lock(s.windowsMutex);
            auto it = s.windows.find(id);
            if (it != s.windows.end())
                handler = it->second;
        }
        if (handler)
            handler(e);
    }
    // Runs tasks that were posted after the loop's last pass.
    runTasks(s);
    SdlSubsystems::release(SDL_INIT_VIDEO);
    state.reset();
}

} // namespace qb2xxemu
