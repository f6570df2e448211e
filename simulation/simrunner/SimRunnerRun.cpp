// Start and stop of the compiled program: the program start for run and for
// preview, the program's thread, the cooperative stop with its forced step
// and the watchdog that ends the process when a stop cannot finish.
#include "HostSymbols.h"
#include "RunnerExitCode.h"
#include "SimMessageTypes.h"
#include "SimRunner.h"

#include <libtcc.h>

#include <chrono>
#include <cstring>

// Stops whatever runs, then prepares the globals and entry points and starts main. The stop takes
// place even if the start is then given up because the generation has changed or no program is
// loaded.
void SimRunner::startProgram(bool preview, int generationValue)
{
    stopSimulation();
    if (generationValue != generation || !program)
        return;
    // Puts the saved bytes back, so a new start does not see what the last run left in the
    // globals. This must come before the loop below, or it would overwrite the values from
    // globalInts.
    if (varFirst && !globalsSnapshot.isEmpty())
        std::memcpy(varFirst, globalsSnapshot.constData(), size_t(globalsSnapshot.size()));
    for (auto it = globalInts.cbegin(); it != globalInts.cend(); ++it)
        writeProgramGlobal(it.key(), it.value());
    resolveFrameworkFunctions();
    using Hook = void (*)();
    programStart = reinterpret_cast<Hook>(programSymbol(QStringLiteral("Vx_Main__Start")));
    programEnd = reinterpret_cast<Hook>(programSymbol(QStringLiteral("Vx_Main__End")));
    // A preview leaves the program's own update, render and idle hooks null; only its start and
    // end hooks are resolved.
    if (preview) {
        programUpdate = nullptr;
        programRender = nullptr;
        programIdle = nullptr;
        previewing = true;
    } else {
        programUpdate = reinterpret_cast<Hook>(programSymbol(QStringLiteral("Vx_Main__Update")));
        programRender = reinterpret_cast<Hook>(programSymbol(QStringLiteral("Vx_Main__Render")));
        programIdle = reinterpret_cast<Hook>(programSymbol(QStringLiteral("Vx_Main__Idle")));
        previewing = false;
    }
    startMain();
}

void SimRunner::resolveFrameworkFunctions()
{
    FrameworkFunctions f;
    auto find = [this](char const* name) { return programSymbol(QLatin1String(name)); };
    f.bitmapHandleTotalUsed = reinterpret_cast<int (*)()>(find("Vx_Kro_BitmapHandle_GetTotalUsed"));
    f.bitmapHandleTotal = reinterpret_cast<int (*)()>(find("Vx_Kro_BitmapHandle_GetTotal"));
    f.gAllocTotalUsed = reinterpret_cast<int (*)()>(find("Vx_Kro_GAlloc_GetTotalUsed"));
    f.gAllocTotal = reinterpret_cast<int (*)()>(find("Vx_Kro_GAlloc_GetTotal"));
    f.timerCancelGlobal = reinterpret_cast<void (*)()>(find("Vx_Kro_Timer_CancelGlobal"));
    f.insertBottom = reinterpret_cast<decltype(f.insertBottom)>(find("Vx_Kro_Widget_InsertBottom"));
    f.detach = reinterpret_cast<decltype(f.detach)>(find("Vx_Kro_Widget_Detach"));
    f.setActive = reinterpret_cast<decltype(f.setActive)>(find("Vx_Kro_Widget_SetActive"));
    f.setRoot = reinterpret_cast<decltype(f.setRoot)>(find("Vx_Kro_Widget_SetRoot"));
    f.getGlobalRect = reinterpret_cast<decltype(f.getGlobalRect)>(find("Vx_Kro_Widget_GetGlobalRect"));
    f.setGlobalRect = reinterpret_cast<decltype(f.setGlobalRect)>(find("Vx_Kro_Widget_SetGlobalRect"));
    // The six widget functions are kept all or none, so code that uses one can rely on the others.
    // The five counter and timer functions above are independent and may be null one by one.
    if (!f.insertBottom || !f.detach || !f.setActive || !f.setRoot || !f.getGlobalRect || !f.setGlobalRect) {
        f.insertBottom = nullptr;
        f.detach = nullptr;
        f.setActive = nullptr;
        f.setRoot = nullptr;
        f.getGlobalRect = nullptr;
        f.setGlobalRect = nullptr;
    }
    framework = f;
}

void SimRunner::startMain()
{
    postToMain([this] { sendClearLog(QStringLiteral("RUN")); });
    auto const entry = reinterpret_cast<int (*)(int, char**)>(programSymbol(QStringLiteral("main")));
    // Without an entry point no thread is started and the running flags stay as they are.
    if (!entry) {
        postToMain([this] { sendLog(QStringLiteral("RUN"), 0, QStringLiteral("Symbol 'main' not found")); });
        return;
    }
    // The flags are set before the thread exists. Otherwise a main that returns at once could set
    // mainExited and have it cleared again here.
    mainRunning = true;
    emulatorRunning = false;
    mainExited = false;
    mainThread = std::make_unique<std::thread>([this, entry] { runMain(entry); });
}

void SimRunner::runMain(int (*entry)(int, char**))
{
    // main may write to its arguments, so the name is a writable array and not a string literal.
    // The list ends in a null pointer as C requires.
    static char name[] = "KRO";
    char* arguments[] = {name, nullptr};
    int const result = entry(1, arguments);
    if (result != 0)
        postToMain([this, result] {
            sendLog(QStringLiteral("RUN"), 1, QStringLiteral("Simulation main function exit code '%1'").arg(result));
        });
    mainRunning = false;
    // stopSimulation polls this flag when an emulator is running, so it is set as the last step.
    mainExited = true;
}

// Ends the program's thread, runs the jobs still queued and destroys the preview contexts. Both
// mutexes are held except while waiting for the thread, which may need them to reach its end.
void SimRunner::stopSimulation()
{
    int const number = ++stopCount;
    stopping = true;
    simulationMutex.lock();
    programJobsMutex.lock();
    // Shared, because the detached watchdog thread sleeps its full time and can outlive this call.
    auto finished = std::make_shared<std::atomic<bool>>(false);

    if (mainThread && mainThread->joinable()) {
        {
            // The flags change under frameMutex so that a thread about to wait on frameCondition
            // cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(frameMutex);
            mainRunning = false;
            framePending = false;
            frameCondition.notify_all();
        }
        postToMain([this] { sendClearLog(QStringLiteral("THREAD__DEBUG")); });
        // Gives the stop three seconds. If it has not finished by then, the main thread is asked
        // to end the process.
        std::thread([this, finished, number] {
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            if (!*finished)
                postToMain([this, number] { hardReset(number); });
        }).detach();

        if (emulatorRunning) {
            programJobsMutex.unlock();
            simulationMutex.unlock();
            mainRunning = false;
            int polls = 0;
            while (!mainExited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // The 301st poll gives up, after at least 0.3 seconds and normally well before the
                // watchdog's three. The emulator is then told to stop, so that the join below can
                // finish.
                if (++polls > 300) {
                    postToMain([this] {
                        sendLog(QStringLiteral("WATCHDOG"), 0,
                            QStringLiteral("Timeout while waiting for simulation to stop, forced stop"));
                    });
                    break;
                }
            }
            simulationMutex.lock();
            programJobsMutex.lock();
            emulatorRunning = false;
            if (QB2XXEMU_Emulator* emulator = trackedEmulator.load())
                QB2XXEMU_stop(emulator);
            programJobsMutex.unlock();
            simulationMutex.unlock();
            mainThread->join();
            simulationMutex.lock();
            programJobsMutex.lock();
            mainThread.reset();
            QB2XXEMU_Emulator* const emulator = trackedEmulator.load();
            // Destroyed only after the join, when the program's thread can no longer use it, and
            // only if retrackEmulator reports that it took the pointer out of tracking.
            if (emulator && retrackEmulator(emulator, nullptr))
                QB2XXEMU_destroy(emulator);
        } else {
            programJobsMutex.unlock();
            simulationMutex.unlock();
            mainThread->join();
            simulationMutex.lock();
            programJobsMutex.lock();
            mainThread.reset();
        }
    } else if (mainThread) {
        mainThread.reset();
    }
    HostSymbols::flushRepeatedEmulatorLines();

    // The program's thread is gone, so the remaining jobs run here on the calling thread. Each one
    // leaves the queue before it runs.
    while (!programJobs.empty()) {
        Job job = std::move(programJobs.front());
        programJobs.pop_front();
        job();
    }
    // Comes after the jobs, since one of them may still have created an instance with a context.
    if (previewing)
        for (QString const& uuid : QList<QString>(instanceOrder))
            destroyInstanceContext(uuid);
    emulatorRunning = false;
    *finished = true;
    stopping = false;
    programJobsMutex.unlock();
    simulationMutex.unlock();
}

// Reached through postToMain when the watchdog's time is up; the number tells which stop hung.
void SimRunner::hardReset(int stopNumber)
{
    sendLog(QStringLiteral("WATCHDOG"), 0,
        QStringLiteral("Timeout while waiting for emulator to stop (%1), hard reset").arg(stopNumber));
    terminate(RunnerExitCode::StopWatchdog);
}

void SimRunner::programExit(int status)
{
    // The main thread writes the status and ends the process; should it not
    // get to it, the calling thread ends it after the stop watchdog's time.
    // The program's thread never comes back: exit does not return.
    postToMain([this, status] {
        sendLog(QStringLiteral("RUN"), status == 0 ? 2 : 1,
            QStringLiteral("Simulation program called exit with exit code '%1'; the runner restarts").arg(status));
        terminate(RunnerExitCode::ProgramExit);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    terminate(RunnerExitCode::ProgramExit);
    // The caller is program code that does not expect exit to return, so the thread is held here
    // even if terminate comes back.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// The stop must come first: it destroys the contexts through the instance list, which is emptied
// only afterwards.
void SimRunner::stopAndClear()
{
    stopSimulation();
    {
        std::lock_guard<std::recursive_mutex> lock(simulationMutex);
        instances.clear();
        instanceOrder.clear();
        linkedChildren.clear();
        announcedObjects.clear();
    }
    std::lock_guard<std::mutex> lock(programJobsMutex);
    // Drops jobs queued since the stop, which could refer to instances that are now gone.
    programJobs.clear();
}

void SimRunner::stopAndEmpty()
{
    stopSimulation();
    --buildRequests;
    // While this is set, changeProperty and createInstance leave new values pending instead of
    // looking up symbols in a program that is being unloaded.
    building = true;
    postToMain([this] { sendBuildProgress(0, 1); });
    unloadProgram();
    postToMain([this] {
        sendBuildProgress(1, 1);
        sendBuildStatus(BuildSucceeded);
    });
    building = false;
}

void SimRunner::removeAllSources()
{
    stopAndClear();
    // Loops over a copy, so that removeSource may change the set meanwhile.
    for (QString const& path : QSet<QString>(sources))
        removeSource(path);
}
