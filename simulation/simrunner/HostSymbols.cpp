/*
 * Supplies what a compiled program links against, so that its calls to the emulator, the main
 * loop, the log and the C library land in the runner. The program's run call goes through
 * runWrapper, which puts the runner's own callbacks into a copy of the parameters; mainReadyHook
 * then makes the new emulator the tracked one, and graphicsCallback hands its frames over. Around
 * the program's start, update, render, idle and end functions the hooks run queued jobs and drive
 * the preview instances. Everything works on the one SimRunner object, whose flags, queues and
 * mutexes are shared with the main thread and the job thread.
 */
#include "HostSymbols.h"

#include "DataSandbox.h"
#include "LogText.h"
#include "SimRunner.h"

#include <QElapsedTimer>
#include <QFile>

#include <libtcc.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Does not test the pointer, so it is for code that runs while a SimRunner exists. The log
// functions can be called without one and test instance() themselves.
SimRunner& runner()
{
    return *SimRunner::instance();
}

// Zero or a negative time yields instead, so a loop that polls with 0 still lets other threads
// run.
void sleepMilliseconds(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}

// The log path of the program's hooks and of the runner's own run-time
// errors: waits for the simulation lock while the program runs, else takes
// it only when free (a stop holds it) and drops the line otherwise.
void programLog(int type, char const* text)
{
    SimRunner* r = SimRunner::instance();
    if (!r)
        return;
    // Deferred, so that the branch below can choose between waiting and trying. The mutex is
    // recursive: a thread that already holds it can log without blocking itself.
    std::unique_lock<std::recursive_mutex> lock(r->simulationMutex, std::defer_lock);
    if (r->mainRunning)
        lock.lock();
    else if (!lock.try_lock())
        return;
    // The text is copied into a QString first, so the program may reuse its buffer at once. The
    // queued call leaves the socket write to the runner object's own thread.
    QMetaObject::invokeMethod(
        r, "runtimeLog", Qt::QueuedConnection, Q_ARG(int, type), Q_ARG(QString, LogText::fromProgram(text)));
}

void emulatorSleep(QB2XXEMU_Emulator*, void*, int32_t milliseconds)
{
    sleepMilliseconds(milliseconds);
}

// Stands in for the program's main callback, which runWrapper kept in programMainCallback, so that
// the runner learns when that function has returned.
void mainWrapper(QB2XXEMU_Emulator* emulator, void* userContext)
{
    SimRunner& r = runner();
    if (r.programMainCallback)
        r.programMainCallback(emulator, userContext);
    r.mainExited = true;
}

// Ends early on a stop or a version mismatch with null in *out, so the program gets no emulator.
// emulatorRunning is set before these checks: it says that the program reached its run call, not
// that an emulator came up.
void runWrapper(uint32_t version, QB2XXEMU_Emulator** out, QB2XXEMU_EmulatorParameters const* params)
{
    SimRunner& r = runner();
    r.emulatorRunning = true;
    r.mainExited = false;
    if (!out)
        return;
    if (r.stopping) {
        *out = nullptr;
        return;
    }
    // A second run call stops the earlier emulator and gives up tracking it, but does not destroy
    // it: the handle still belongs to the program.
    if (QB2XXEMU_Emulator* previous = r.trackedEmulator.load()) {
        HostSymbols::reportRuntimeError(QB2XXEMU_isRunning(previous)
                ? "QB2XXEMU started more than once, stopping previous instance"
                : "QB2XXEMU started more than once, previous instance was not destroyed");
        QB2XXEMU_stop(previous);
        r.retrackEmulator(previous, nullptr);
    }
    // The copy below reads params with the layout this runner was built with, so a program using
    // another API version has to be turned away first.
    if (version != QB2XXEMU_VERSION_API || !params) {
        *out = nullptr;
        HostSymbols::reportRuntimeError("QB2XXEMU API version mismatch");
        return;
    }
    // Kept for graphics(), which sends the mode as a 16-bit field with each frame.
    r.emulatorMode = uint16_t(params->mode & 0xFFFF);
    // The program's own structure is const and stays unchanged; the overrides go into this copy.
    QB2XXEMU_EmulatorParameters copy;
    std::memcpy(&copy, params, sizeof copy);
    // These flags are overridden whatever the program asked for. Touch comes from the designer
    // through applyTouch() instead.
    copy.flags &= ~uint32_t(QB2XXEMU_FLAG_KEYBOARD | QB2XXEMU_FLAG_MOUSE | QB2XXEMU_FLAG_DYNAMIC_DEGRADE);
    copy.flags |= QB2XXEMU_FLAG_NO_MMCSS;
    copy.graphicsCallback = &HostSymbols::graphicsCallback;
    // Saved before the emulator starts, because mainWrapper reads it. A null callback stays null
    // rather than being wrapped.
    r.programMainCallback = copy.mainCallback;
    if (copy.mainCallback)
        copy.mainCallback = &mainWrapper;
    copy.reduceGraphicsThreads = 2;
    copy.sleepCallback = &emulatorSleep;
    copy.logCallback = &HostSymbols::emulatorLog;
    // The new emulator is not tracked yet. Until mainReadyHook reports it, graphicsCallback finds
    // no tracked emulator and returns without handing a frame over.
    QB2XXEMU_run(QB2XXEMU_VERSION_API, out, &copy);
}

void destroyWrapper(QB2XXEMU_Emulator* emulator)
{
    SimRunner& r = runner();
    std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
    if (!emulator)
        return;
    // Untracked before it is destroyed, so that nobody loads a dead handle from trackedEmulator.
    // If another emulator is tracked, the compare-and-swap leaves that one in place.
    r.retrackEmulator(emulator, nullptr);
    QB2XXEMU_destroy(emulator);
}

// A main loop that polls this hook learns of a stop through mainRunning.
int mainRunningHook()
{
    return runner().mainRunning ? 1 : 0;
}

void startHook()
{
    SimRunner& r = runner();
    r.programStarted = true;
    if (r.programStart) {
        // In a preview the timers are cancelled again after the program's start function, so those
        // it sets up do not fire; a normal run keeps them.
        if (r.framework.timerCancelGlobal)
            r.framework.timerCancelGlobal();
        r.programStart();
        if (r.previewing && r.framework.timerCancelGlobal)
            r.framework.timerCancelGlobal();
    }
    if (!r.previewing)
        return;
    // The instances start once their values are ready: until then the
    // frames show the page without them rather than at their defaults.
    std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
    // Set before the job is posted: updateHook posts no applyPendingProperties() while this flag
    // is up, so property changes do not overtake the start of the instances.
    r.applyingProperties = true;
    r.jobThread().post([&r] { r.startPreviewInstances(); });
}

// Runs at least one job if there is one, then goes on until the queue is empty or more than 10 ms
// have passed; the rest waits for the next update. With jobs of 4 ms each the checks see 4, 8 and
// 12, so three run in one frame.
void runProgramJobs(SimRunner& r)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        SimRunner::Job job;
        {
            // Both locks end before the job runs. programJobsMutex is not recursive, so a job that
            // posts another program job would otherwise block on itself.
            std::lock_guard<std::recursive_mutex> simulation(r.simulationMutex);
            std::lock_guard<std::mutex> jobs(r.programJobsMutex);
            if (r.programJobs.empty())
                return;
            job = std::move(r.programJobs.front());
            r.programJobs.pop_front();
        }
        job();
        if (timer.elapsed() > 10)
            return;
    }
}

// One update frame: queued jobs, the program's update, the preview instances, then the resource
// totals. Jobs, property changes and widget linking are put off while a stop or a build is under
// way; the update functions are still called.
void updateHook()
{
    SimRunner& r = runner();
    if (!r.stopping && !r.building)
        runProgramJobs(r);
    if (r.programUpdate)
        r.programUpdate();
    if (r.previewing) {
        // The flag keeps this hook from queueing a second apply job while one is outstanding,
        // however many frames pass meanwhile.
        if (!r.applyingProperties && !r.stopping && !r.building) {
            std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
            r.applyingProperties = true;
            r.jobThread().post([&r] { r.applyPendingProperties(); });
        }
        if (!r.stopping && !r.building) {
            {
                std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
                r.sortInstances();
            }
            if (r.framework.widgetsAvailable()) {
                QRect root;
                {
                    // Copied out so that the main thread, which writes the rectangle in
                    // handleMessage, does not wait for the widget calls below.
                    std::lock_guard<std::mutex> lock(r.rootRectMutex);
                    root = r.rootGlobalRect;
                }
                QVector<QPair<void*, void*>> links;
                for (QString const& uuid : qAsConst(r.instanceOrder)) {
                    PreviewInstance const& instance = r.instances[uuid];
                    if (!instance.context)
                        continue;
                    // Top-level widgets get the designer's rectangle in every frame, so a new one
                    // takes effect at the next update without a message per widget.
                    if (instance.kind == 2) {
                        r.framework.setGlobalRect(instance.context, int16_t(root.x()), int16_t(root.y()),
                            int16_t(root.width()), int16_t(root.height()));
                        r.framework.setRoot(instance.context, 1);
                        r.framework.setActive(instance.context, 1);
                    } else if (instance.kind == 1) {
                        // A nested widget whose parent has no context yet is left out of the links
                        // and is not made active here. Once the parent exists the list differs
                        // from linkedChildren, and linking happens then.
                        auto parent = r.instances.constFind(instance.parentUuid);
                        if (parent != r.instances.constEnd() && parent->context)
                            links.append(qMakePair(instance.context, parent->context));
                    }
                }
                // Linking again detaches first, which drops the touch a
                // widget holds: only a changed parent or order re-links.
                if (links != r.linkedChildren) {
                    // One difference re-links the whole list, because insertBottom makes the order
                    // matter: with A, B and C in instanceOrder under one parent, each goes below
                    // the one before it and A ends on top.
                    for (auto const& link : qAsConst(links))
                        r.framework.insertBottom(link.first, link.second);
                    r.linkedChildren = links;
                }
                for (auto const& link : qAsConst(links))
                    r.framework.setActive(link.first, 1);
            }
        }
        // With the widget functions present a nested widget is left to the parent it is linked to,
        // and only top-level ones are called from here. Without them no links exist, so nested
        // widgets are called directly too.
        bool const widgets = r.framework.widgetsAvailable();
        for (QString const& uuid : qAsConst(r.instanceOrder)) {
            PreviewInstance const& instance = r.instances[uuid];
            if (instance.context && instance.kind == 0 && instance.update)
                instance.update(instance.context);
        }
        // Widgets go from last to first, the reverse of the non-widgets above, so the first in
        // instanceOrder comes last.
        for (int i = r.instanceOrder.size() - 1; i >= 0; --i) {
            PreviewInstance const& instance = r.instances[r.instanceOrder.at(i)];
            if (instance.context && (instance.kind == 2 || (instance.kind == 1 && !widgets)) && instance.update)
                instance.update(instance.context);
        }
    }
    FrameworkFunctions const& f = r.framework;
    if (f.bitmapHandleTotalUsed && f.bitmapHandleTotal) {
        // The totals are read here, on the program's side, and only the two numbers travel to the
        // main thread. Frames that change nothing send nothing.
        QPair<int, int> const totals(f.bitmapHandleTotalUsed(), f.bitmapHandleTotal());
        if (totals != r.reportedHandleTotals) {
            r.reportedHandleTotals = totals;
            r.postToMain([&r, totals] { r.sendHandleTotals(totals.first, totals.second); });
        }
    }
    if (f.gAllocTotalUsed && f.gAllocTotal) {
        QPair<int, int> const totals(f.gAllocTotalUsed(), f.gAllocTotal());
        if (totals != r.reportedAllocTotals) {
            r.reportedAllocTotals = totals;
            r.postToMain([&r, totals] { r.sendGpuAllocTotals(totals.first, totals.second); });
        }
    }
}

// The render and idle hooks' calls of the preview instances.
void previewPass(SimRunner& r, PreviewInstance::ContextFunction PreviewInstance::*function, bool gatherRects)
{
    // The same order and the same choice of widgets as in updateHook, with the member pointer
    // selecting render or idle.
    bool const widgets = r.framework.widgetsAvailable();
    for (QString const& uuid : qAsConst(r.instanceOrder)) {
        PreviewInstance const& instance = r.instances[uuid];
        if (instance.context && instance.kind == 0 && instance.*function)
            (instance.*function)(instance.context);
    }
    // Changes are gathered first, so the mutex is taken once per pass and not at all when no
    // widget moved.
    QMap<QString, QRect> noted;
    for (int i = r.instanceOrder.size() - 1; i >= 0; --i) {
        QString const& uuid = r.instanceOrder.at(i);
        PreviewInstance& instance = r.instances[uuid];
        if (!instance.context)
            continue;
        if ((instance.kind == 2 || (instance.kind == 1 && !widgets)) && instance.*function)
            (instance.*function)(instance.context);
        if (gatherRects && instance.isWidget() && r.framework.getGlobalRect) {
            // The remembered rectangle starts as all zeros, so a widget that still reports 0, 0,
            // 0, 0 is not announced.
            int16_t x = 0, y = 0, w = 0, h = 0;
            r.framework.getGlobalRect(instance.context, &x, &y, &w, &h);
            if (x != instance.rectX || y != instance.rectY || w != instance.rectWidth || h != instance.rectHeight) {
                instance.rectX = x;
                instance.rectY = y;
                instance.rectWidth = w;
                instance.rectHeight = h;
                noted.insert(uuid, QRect(x, y, w, h));
            }
        }
    }
    if (noted.isEmpty())
        return;
    {
        // Keyed by uuid: a rectangle that has not been sent yet is replaced by the newer one, so
        // the designer gets the latest position rather than every step.
        std::lock_guard<std::mutex> lock(r.pendingRectsMutex);
        for (auto it = noted.cbegin(); it != noted.cend(); ++it)
            r.pendingRects.insert(it.key(), it.value());
    }
    QMetaObject::invokeMethod(&r, "processGlobalRect", Qt::QueuedConnection);
}

void renderHook()
{
    SimRunner& r = runner();
    if (r.programRender)
        r.programRender();
    if (r.previewing)
        previewPass(r, &PreviewInstance::render, true);
}

void idleHook()
{
    SimRunner& r = runner();
    if (r.programIdle)
        r.programIdle();
    if (r.previewing)
        previewPass(r, &PreviewInstance::idle, false);
    // Keeps a loop that has nothing to do from taking a whole processor.
    sleepMilliseconds(1);
}

void endHook()
{
    SimRunner& r = runner();
    if (r.programEnd)
        r.programEnd();
    // Walks a copy of the list, so the loop stays valid even if destroying a context changes
    // instanceOrder.
    if (r.previewing)
        for (QString const& uuid : QList<QString>(r.instanceOrder))
            r.destroyInstanceContext(uuid);
    r.programStarted = false;
}

void logErrorHook(char const* text)
{
    programLog(0, text);
}
void logWarningHook(char const* text)
{
    programLog(1, text);
}
void logMessageHook(char const* text)
{
    programLog(2, text);
}
void sleepHook(int milliseconds)
{
    sleepMilliseconds(milliseconds);
}

// Accepts the emulator when none is tracked or when it is already the tracked one. Any other is
// reported, and the tracking stays as it was.
void mainReadyHook(QB2XXEMU_Emulator* emulator)
{
    SimRunner& r = runner();
    QB2XXEMU_Emulator* const tracked = r.trackedEmulator.load();
    if (tracked && tracked != emulator) {
        HostSymbols::reportRuntimeError("Emulator reported by application does not match tracked emulator");
        return;
    }
    r.retrackEmulator(tracked, emulator);
}

// During a stop, which holds the simulation lock, this returns success without touching the lock
// or the stream; printfRedirect and putsRedirect do the same.
int fflushRedirect(FILE* stream)
{
    SimRunner& r = runner();
    if (r.stopping)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
    return std::fflush(stream);
}

int printfRedirect(char const* format, ...)
{
    SimRunner& r = runner();
    if (r.stopping)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
    va_list arguments;
    va_start(arguments, format);
    int const result = std::vprintf(format, arguments);
    va_end(arguments);
    // Flushed after each call, since the C library buffers stdout in blocks when it is a pipe and
    // the output would show up late.
    std::fflush(stdout);
    return result;
}

int putsRedirect(char const* text)
{
    SimRunner& r = runner();
    if (r.stopping)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
    int const result = std::puts(text);
    std::fflush(stdout);
    return result;
}

// exit and its kin end the whole runner, not only the program: the status
// is reported as the program's before the runner ends with its own code.
[[noreturn]] void exitRedirect(int status)
{
    runner().programExit(status);
}

// The program's path is resolved against the data folder. A path that DataSandbox refuses looks to
// the program like a file that cannot be opened, as does any open during a stop.
FILE* fopenRedirect(char const* path, char const* mode)
{
    SimRunner& r = runner();
    if (r.stopping || !path || !mode)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(r.simulationMutex);
    QString const full = DataSandbox::resolve(r.dataPath, QString::fromUtf8(path));
    if (full.isNull())
        return nullptr;
    return std::fopen(QFile::encodeName(full).constData(), mode);
}

} // namespace

namespace HostSymbols {

// Emulator threads never wait for the simulation lock: a stop holds it
// while it waits for those very threads.
void emulatorLog(QB2XXEMU_Emulator*, void*, int32_t type, char const* message)
{
    if (type == QB2XXEMU_LOG_MESSAGE)
        return;
    SimRunner* r = SimRunner::instance();
    if (!r)
        return;
    // Escaped before it is offered, so the text the filter counts is the same text that is sent.
    QString const text = LogText::fromProgram(message);
    if (!r->emulatorLogFilter.offer(type, text))
        return;
    QMetaObject::invokeMethod(r, "runtimeLog", Qt::QueuedConnection, Q_ARG(int, type), Q_ARG(QString, text));
}

// Can wait for the simulation lock through programLog, so it is not for emulator threads.
void reportRuntimeError(char const* text)
{
    programLog(0, text);
}

void flushRepeatedEmulatorLines()
{
    SimRunner* r = SimRunner::instance();
    if (!r)
        return;
    // The count includes the line already sent when it first came: after three equal lines the
    // first went out at once, and this one says 3.
    for (auto const& entry : r->emulatorLogFilter.endFrame()) {
        QString const text = entry.first.second + QStringLiteral(" (repeated %1 times in one frame)").arg(entry.second);
        QMetaObject::invokeMethod(
            r, "runtimeLog", Qt::QueuedConnection, Q_ARG(int, entry.first.first), Q_ARG(QString, text));
    }
}

// Each call ends a frame of the log filter, whichever emulator it comes from. Returns 0 for an
// emulator other than the tracked one and 1 otherwise, also while none is tracked.
int32_t graphicsCallback(QB2XXEMU_Emulator* emulator, void*, int32_t output, uint32_t const* buffer, uint32_t hsize,
    uint32_t vsize, int32_t frameFlags)
{
    SimRunner& r = runner();
    flushRepeatedEmulatorLines();
    QB2XXEMU_Emulator* const tracked = r.trackedEmulator.load();
    if (!tracked)
        return 1;
    if (emulator != tracked) {
        // On an emulator thread: never wait for the simulation lock here.
        QMetaObject::invokeMethod(&r, "runtimeLog", Qt::QueuedConnection, Q_ARG(int, 0),
            Q_ARG(QString,
                QStringLiteral("QB2XXEMU running more than once, returned graphics for "
                               "emulator which is not active, stopping inactive emulator")));
        return 0;
    }
    // A frame handed over gets the touch once the designer has answered it.
    if (!(r.mainRunning && output && r.handOverFrame(emulator, buffer, hsize, vsize, frameFlags)))
        r.applyTouch(emulator);
    return 1;
}

// TCC matches these by name alone, so every address must have the signature the program declares
// for that name. Has to be called before the program is relocated.
void addTo(TCCState* state)
{
    struct Symbol
    {
        char const* name;
        void const* address;
    };
    Symbol const symbols[] = {
        {"QB2XXEMU_version", reinterpret_cast<void const*>(&QB2XXEMU_version)},
        {"QB2XXEMU_defaults", reinterpret_cast<void const*>(&QB2XXEMU_defaults)},
        {"QB2XXEMU_run", reinterpret_cast<void const*>(&runWrapper)},
        {"QB2XXEMU_stop", reinterpret_cast<void const*>(&QB2XXEMU_stop)},
        {"QB2XXEMU_destroy", reinterpret_cast<void const*>(&destroyWrapper)},
        {"QB2XXEMU_isRunning", reinterpret_cast<void const*>(&QB2XXEMU_isRunning)},
        {"QB2XXEMU_transfer", reinterpret_cast<void const*>(&QB2XXEMU_transfer)},
        {"QB2XXEMU_chipSelect", reinterpret_cast<void const*>(&QB2XXEMU_chipSelect)},
        {"QB2XXEMU_hasInterrupt", reinterpret_cast<void const*>(&QB2XXEMU_hasInterrupt)},
        {"QB2XXEMU_touchSetXY", reinterpret_cast<void const*>(&QB2XXEMU_touchSetXY)},
        {"QB2XXEMU_touchResetXY", reinterpret_cast<void const*>(&QB2XXEMU_touchResetXY)},
        {"QB2XXEMU_Flash_defaults", reinterpret_cast<void const*>(&QB2XXEMU_Flash_defaults)},
        {"QB2XXEMU_Flash_create", reinterpret_cast<void const*>(&QB2XXEMU_Flash_create)},
        {"QB2XXEMU_Flash_destroy", reinterpret_cast<void const*>(&QB2XXEMU_Flash_destroy)},
        {"QB2XXEMU_Flash_transferSpi4", reinterpret_cast<void const*>(&QB2XXEMU_Flash_transferSpi4)},
        {"Vx_Main__Running__KRO", reinterpret_cast<void const*>(&mainRunningHook)},
        {"Vx_Main__Start__KRO", reinterpret_cast<void const*>(&startHook)},
        {"Vx_Main__Update__KRO", reinterpret_cast<void const*>(&updateHook)},
        {"Vx_Main__Render__KRO", reinterpret_cast<void const*>(&renderHook)},
        {"Vx_Main__Idle__KRO", reinterpret_cast<void const*>(&idleHook)},
        {"Vx_Main__End__KRO", reinterpret_cast<void const*>(&endHook)},
        {"LogError__KRO", reinterpret_cast<void const*>(&logErrorHook)},
        {"LogWarning__KRO", reinterpret_cast<void const*>(&logWarningHook)},
        {"LogMessage__KRO", reinterpret_cast<void const*>(&logMessageHook)},
        {"Vx_Sleep__KRO", reinterpret_cast<void const*>(&sleepHook)},
        {"Vx_MainReady__KRO", reinterpret_cast<void const*>(&mainReadyHook)},
        {"fflush", reinterpret_cast<void const*>(&fflushRedirect)},
        {"printf", reinterpret_cast<void const*>(&printfRedirect)},
        {"puts", reinterpret_cast<void const*>(&putsRedirect)},
        {"fopen", reinterpret_cast<void const*>(&fopenRedirect)},
        {"exit", reinterpret_cast<void const*>(&exitRedirect)},
        {"_exit", reinterpret_cast<void const*>(&exitRedirect)},
        {"_Exit", reinterpret_cast<void const*>(&exitRedirect)},
        {"quick_exit", reinterpret_cast<void const*>(&exitRedirect)},
    };
    for (Symbol const& symbol : symbols)
        tcc_add_symbol(state, symbol.name, symbol.address);
}

} // namespace HostSymbols
