/*
 * Builds the parts of an emulated chip, runs them on several threads and takes them down again.
 * With a main callback, run() starts a thread for it and drives the frame loop on the calling
 * thread until the run ends; without one, the frame loop gets its own thread and run() returns
 * early. Clearing m_running and setting m_stopping ask the threads to end. endRun() then joins the
 * workers and clears m_busy, which stop() and teardown() wait for. The operations at the end
 * forward to parts that exist from run() until the next teardown.
 */
#include "runtime/ChipEmulator.h"

#include "core/Coprocessor.h"
#include "core/ExternalFlashDevice.h"
#include "core/Memory.h"
#include "core/SpiInterface.h"
#include "core/System.h"
#include "core/Touch.h"
#include "graphics/GenerationRules.h"
#include "graphics/GraphicsProcessor.h"
#include "runtime/AudioEngine.h"
#include "runtime/BufferFrameOutput.h"
#include "runtime/FrameLoop.h"
#include "runtime/HostParts.h"
#include "runtime/KeyboardInput.h"
#include "runtime/SystemFrameTiming.h"
#include "runtime/Utf16Text.h"
#include "runtime/WindowFrameOutput.h"
#include "runtime/WindowOutput.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace qb2xxemu {

namespace {

// Room for a square frame of the generation's longest line: 2048 × 2048
// pixels, 512 × 512 on the first generation.
std::size_t frameBufferBytes(Generation generation)
{
    // At four bytes a pixel this gives 2048 × 2048 × 4 = 16 MB, or 512 × 512 × 4 = 1 MB.
    const std::size_t longest = GenerationRules::of(generation).maxLineLength;
    return longest * longest * sizeof(uint32_t);
}

std::string pathOf(const uint16_t (&units)[QB2XXEMU_PATH_UNITS])
{
    return Utf16Text::toUtf8(units, QB2XXEMU_PATH_UNITS);
}

} // namespace

ChipEmulator::ChipEmulator(Generation generation)
    : m_generation(generation)
    , m_frameBufferBytes(frameBufferBytes(generation))
    , m_system(std::make_unique<System>())
{ }

ChipEmulator::~ChipEmulator()
{
    // The run has to end before teardown() frees the parts its threads use.
    stop();
    teardown();
    // A run whose output ended leaves its asynchronous master finished but
    // not yet joined.
    joinThread(m_asyncMaster, nullptr, false);
}

// Deletes the object only when none of its threads can still be using it. A call from one of those
// threads only asks for a stop, and a thread that joinThread() gave up on keeps the object
// allocated, since its body still refers to it.
void ChipEmulator::destroy(ChipEmulator* emulator)
{
    if (emulator->isOwnThread()) {
        std::fprintf(stderr, "QB2XXEMU_destroy called on a thread of the emulator; the emulator is only stopped\n");
        emulator->stop();
        return;
    }
    emulator->stop();
    if (emulator->threadsLeftRunning()) {
        std::fprintf(stderr, "QB2XXEMU_destroy: a thread of the emulator is still running; the emulator is kept\n");
        return;
    }
    delete emulator;
}

// The master state counts only with a main callback, when the thread inside run() is the master.
// Otherwise the master is m_asyncMaster, which the first test covers.
bool ChipEmulator::isOwnThread() const
{
    return m_asyncMaster.isCurrent() || m_mcu.isCurrent() || m_coprocessorThread.isCurrent()
        || m_audioThread.isCurrent() || (m_mainCallback && m_masterState.isCurrent());
}

// --- Run -----------------------------------------------------------------------

void ChipEmulator::run(const QB2XXEMU_EmulatorParameters& params)
{
    // A detached thread may still use the members that a new run would replace.
    if (m_threadsLeftRunning) {
        m_system->log(LOG_ERROR, "The emulator cannot run again: a thread of its previous run is still running");
        return;
    }
    teardown();

    // Held until the threads are started, so that a stop() from another thread cannot clear
    // m_running before it is set below and be lost; it takes effect once the start is complete.
    std::unique_lock<std::mutex> runLock(m_runLock);
    setBusy(true);
    m_mainCallback = params.mainCallback;
    m_graphicsCallback = params.graphicsCallback;
    m_closeCallback = params.closeCallback;
    m_userContext = params.userContext;
    m_flags = params.flags;
    m_externalFrequency = params.externalFrequency;
    m_closed = false;
    m_noMmcss = (m_flags & QB2XXEMU_FLAG_NO_MMCSS) != 0;
    m_mcuMmcss = (m_flags & QB2XXEMU_FLAG_MCU_MMCSS) != 0;
    // A stop signal left from the previous run would cut short the waits of the new threads.
    m_stopping.reset();

    QB2XXEMU::Emulator* self = this;
    void* context = m_userContext;
    if (params.logCallback) {
        const QB2XXEMU_LogCallback callback = params.logCallback;
        m_system->setLogCallback(
            [self, context, callback](int type, const char* message) { callback(self, context, type, message); });
    } else {
        m_system->setLogCallback(nullptr);
    }
    m_system->setLogToStdout((m_flags & QB2XXEMU_FLAG_LOG_STDOUT) != 0);
    if (params.sleepCallback) {
        const QB2XXEMU_SleepCallback callback = params.sleepCallback;
        m_system->setSleepCallback([self, context, callback](int ms) { callback(self, context, ms); });
    } else {
        m_system->setSleepCallback(nullptr);
    }

    buildParts(params);

    // Must be set before the threads start, because their loops test it and would end at once.
    m_running = true;
    // Started without waiting, since the audio body never sets m_started.
    m_audioThread.start("VX1XXEMU Audio", [this] { audioThreadBody(); });
    // The coprocessor thread has entered its state before the host's main callback or the
    // asynchronous master starts.
    startAndWait(m_coprocessorThread, "VX1XXEMU Coprocessor", [this] { coprocessorThreadBody(); });
    if (m_mainCallback) {
        startAndWait(m_mcu, "VX1XXEMU MCU", [this] { mcuThreadBody(); });
    } else {
        if (m_mcuMmcss && !m_noMmcss) {
            // The caller plays the microcontroller.
            m_mcuState.initCurrent();
            m_mcuState.enterMultimediaTask();
            m_mcuState.disableBoost();
            m_mcuState.setNormalPriority();
        }
        const uint32_t flags = m_flags;
        startAndWait(m_asyncMaster, "VX1XXEMU Graphics Master Async", [this, flags] { asyncMasterBody(flags); });
    }
    // Released before the frame loop runs, otherwise stop() would block on it for the whole run.
    runLock.unlock();

    if (!m_mainCallback)
        return;
    // Here the calling thread is the graphics master, so run() returns only after endRun() has
    // finished.
    runFrameLoop(true);
    endRun(true, m_flags);
}

// Creates the parts in order of dependence: the memory first, as the others are given it, and the
// frame loop last. Several callbacks capture raw pointers to parts, so teardown() must clear or
// drop them before the part they point to.
void ChipEmulator::buildParts(const QB2XXEMU_EmulatorParameters& params)
{
    System& system = *m_system;
    const std::string romPath = pathOf(params.romFilePath);
    const std::string otpPath = pathOf(params.otpFilePath);
    m_memory
        = std::make_unique<Memory>(system, params.mode, m_frameLock, m_mcuState, m_coprocessorState, romPath, otpPath);
    // The later parts get the mode that Memory reports, not the one requested in params.
    const int mode = m_memory->mode();
    if (m_generation == Generation::Third && params.flash) {
        m_flash = std::make_unique<ExternalFlashDevice>(params.flash);
        m_memory->setFlash(m_flash.get());
    }

    m_touch = std::make_unique<Touch>(system, mode, *m_memory);
    m_graphics = std::make_unique<GraphicsProcessor>(&system, m_memory.get(), m_touch.get(), m_noMmcss);
    m_spi = std::make_unique<SpiInterface>(*m_memory);
    m_memory->setTouch(m_touch.get());
    GraphicsProcessor* graphics = m_graphics.get();
    m_memory->setBitmapHandleUpdater([graphics] { graphics->updateBitmapHandles(); });

    // A window is made only when the host does not take the frames itself. It may still be null,
    // so each later use tests it.
    if (!m_graphicsCallback) {
        m_window = HostParts::createWindow(system);
        if (m_window) {
            Touch* touch = m_touch.get();
            m_window->setTouchCallback(
                [touch](int idx, int x, int y, int pressure) { touch->set(idx, x, y, pressure); });
            m_window->setReleaseCallback([touch](int idx) { touch->release(idx); });
        }
    }
    if (m_flags & QB2XXEMU_FLAG_AUDIO) {
        m_audio = HostParts::createAudio(system, *m_memory);
        if (m_audio) {
            AudioEngine* audio = m_audio.get();
            m_memory->setSynthStartHandler([audio] { audio->startSynth(); });
            m_memory->setSampleStartHandler([audio] { audio->startSample(); });
        }
    }
    if (m_flags & QB2XXEMU_FLAG_COPROCESSOR) {
        // Only the third generation takes its firmware from a file.
        const std::string firmwarePath
            = m_generation == Generation::Third ? pathOf(params.coprocessorRomFilePath) : std::string();
        m_coprocessor = std::make_unique<Coprocessor>(system, *m_memory, firmwarePath, mode);
    }
    if (!m_graphicsCallback && (m_flags & QB2XXEMU_FLAG_KEYBOARD) && m_window)
        m_keyboard = HostParts::createKeyboard(system, *m_window);

    if (m_graphicsCallback) {
        // No window exists to take input from in this case, so both input flags are dropped for
        // the run.
        m_flags &= ~uint32_t(QB2XXEMU_FLAG_KEYBOARD | QB2XXEMU_FLAG_MOUSE);
        QB2XXEMU::Emulator* self = this;
        const QB2XXEMU_GraphicsCallback callback = m_graphicsCallback;
        void* context = m_userContext;
        m_output = std::make_unique<BufferFrameOutput>(m_frameBufferBytes,
            [self, callback, context](
                bool output, const uint32_t* buffer, uint32_t width, uint32_t height, int frameFlags) {
                return callback(self, context, output ? 1 : 0, buffer, width, height, frameFlags) != 0;
            });
    } else if (m_window) {
        m_window->setMouseEnabled((m_flags & QB2XXEMU_FLAG_MOUSE) != 0);
        m_output = std::make_unique<WindowFrameOutput>(*m_window);
    } else {
        system.log(LOG_WARNING, "No emulator window is available: frames are rendered but not shown");
        // With a null callback deliver() answers true, so the run goes on without output until it
        // is stopped.
        m_output = std::make_unique<BufferFrameOutput>(m_frameBufferBytes, nullptr);
    }

    m_memory->setPollingBoost(true);
    if (m_flags & QB2XXEMU_FLAG_MULTITHREAD) {
        m_graphics->enableMultithread(true);
        m_graphics->reduceThreads(params.reduceGraphicsThreads);
    }
    if (m_flags & QB2XXEMU_FLAG_PWM_DIMMING)
        m_graphics->enablePwmDimming(true);
    m_dynamicDegrade = (m_flags & QB2XXEMU_FLAG_DYNAMIC_DEGRADE) != 0;
    m_touch->setTransformEnabled((m_flags & QB2XXEMU_FLAG_TOUCH_TRANSFORM) != 0);

    m_frameTiming = std::make_unique<SystemFrameTiming>(system);
    // The frame loop works on the parts passed here, so they must outlive it; teardown() resets it
    // first.
    FrameLoop::Links links{*m_memory, *m_graphics, *m_touch, *m_output, *m_frameTiming, m_frameLock, m_masterState,
        m_mcuState, m_coprocessorState};
    FrameLoop::Settings settings;
    settings.externalFrequency = m_externalFrequency;
    settings.dynamicDegrade = m_dynamicDegrade;
    m_frameLoop = std::make_unique<FrameLoop>(links, settings);
}

// --- Threads ---------------------------------------------------------------------

void ChipEmulator::audioThreadBody()
{
    m_audioState.enter(m_audioThread.name(), ThreadHandle::Priority::TimeCritical, !m_noMmcss);
    while (m_running) {
        // This thread also polls the keyboard and debug keys, so key input is handled even when no
        // audio engine exists.
        if ((m_flags & QB2XXEMU_FLAG_AUDIO) && m_audio)
            m_audio->tick();
        if ((m_flags & QB2XXEMU_FLAG_KEYBOARD) && m_keyboard) {
            m_keyboard->update();
            if (m_flags & QB2XXEMU_FLAG_DEBUG_KEYS)
                m_debugKeys.poll(*m_keyboard, *m_graphics);
        }
        // Paces the loop at roughly 10 ms a turn, while the stop signal can end the wait early.
        m_stopping.waitFor(std::chrono::milliseconds(10));
    }
    m_audioState.reset();
}

void ChipEmulator::coprocessorThreadBody()
{
    m_coprocessorState.enter(m_coprocessorThread.name(), ThreadHandle::Priority::Normal, !m_noMmcss);
    // Set only after the state is entered, so run() does not go on while m_coprocessorState is
    // still unset.
    m_started.set();
    if (m_coprocessor) {
        // A stop may arrive between the start and this point; the coprocessor loop is then not
        // entered at all.
        if (m_running)
            m_coprocessor->run();
    } else {
        // Without a coprocessor nothing reads the command ring: the thread
        // only waits for the end of the run.
        m_stopping.wait();
    }
    m_coprocessorState.reset();
}

void ChipEmulator::mcuThreadBody()
{
    m_mcuState.initCurrent();
    if (m_mcuMmcss && !m_noMmcss) {
        m_mcuState.enterMultimediaTask();
        m_mcuState.disableBoost();
    }
    m_mcuState.setNormalPriority();
    m_mcuState.setName(m_mcu.name());
    // Has to come before the main callback, which may last for the whole run while startAndWait()
    // blocks on this event.
    m_started.set();
    // A return from the callback does not end the run: m_running stays set and the frame loop goes
    // on until stop() or the end of the output.
    m_mainCallback(this, m_userContext);
    m_mcuState.reset();
}

void ChipEmulator::asyncMasterBody(uint32_t flags)
{
    runFrameLoop(false);
    endRun(false, flags);
}

void ChipEmulator::runFrameLoop(bool callerIsMaster)
{
    // Called on the thread that will also tick the loop. For the asynchronous master, m_started
    // follows it, so run() returns only once the loop has been started.
    m_frameLoop->start(callerIsMaster);
    if (!callerIsMaster)
        m_started.set();
    while (m_running) {
        if (m_frameLoop->tick() == FrameLoop::TickResult::OutputEnded) {
            // Set before the callback and read in endRun(), so the close callback is not called a
            // second time for the same run.
            m_closed = true;
            if (m_closeCallback)
                m_closeCallback(this, m_userContext);
            else if (callerIsMaster)
                m_system->log(LOG_MESSAGE, "The output has ended: the microcontroller thread is asked to end");
            break;
        }
    }
    m_masterState.reset();
}

// Ends a run on the graphics master's thread. The order matters: the threads are asked to end
// first, then joined, and only after that is the memory fixed up and the emulator marked idle.
void ChipEmulator::endRun(bool callerIsMaster, uint32_t flags)
{
    // Clearing the running flag is how every thread, the host's main
    // callback included, is asked to end.
    m_running = false;
    m_stopping.set();
    if (flags & QB2XXEMU_FLAG_COPROCESSOR)
        m_coprocessorState.reset();
    stopCoprocessorThread();
    if (callerIsMaster) {
        // On a stop without an ended output this is where the host hears of the close, before the
        // wait for its main callback to return.
        if (!m_closed && m_closeCallback)
            m_closeCallback(this, m_userContext);
        // The main callback is host code that may not return, so this is the one join allowed to
        // give up. The coprocessor and audio threads are waited for without limit, because
        // teardown() frees the parts they use.
        joinThread(m_mcu, nullptr, true);
    }
    joinThread(m_audioThread, nullptr, false);
    m_memory->applyStopFixup();
    // Comes last: from here on a waiting teardown() may free the parts, the memory included.
    setBusy(false);
}

void ChipEmulator::stopCoprocessorThread()
{
    Coprocessor* coprocessor = m_coprocessor.get();
    // The coprocessor may not have entered its loop yet when the stop
    // comes; asking again until the thread ends covers that.
    joinThread(
        m_coprocessorThread,
        [coprocessor] {
            if (coprocessor)
                coprocessor->stop();
        },
        false);
}

// The body must set m_started once it is ready, or this waits forever. The event is shared, so
// threads are started through here one after another.
void ChipEmulator::startAndWait(Thread& thread, const char* name, std::function<void()> body)
{
    thread.start(name, std::move(body));
    m_started.wait();
}

// Waits in steps of 10 ms, calling nudge before each step, so a request the thread was not yet
// ready for is repeated. Once m_threadEndBoundMs has passed, the delay is logged once. With
// mayLeave the thread is then detached and m_threadsLeftRunning bars further runs and deletion;
// otherwise the wait goes on until the thread ends. A thread that is not joinable, or is the
// caller itself, is skipped.
void ChipEmulator::joinThread(Thread& thread, const std::function<void()>& nudge, bool mayLeave)
{
    const char* name = thread.name().c_str();
    if (!thread.joinable() || thread.isCurrent())
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool reported = false;
    for (;;) {
        if (nudge)
            nudge();
        if (thread.joinFor(std::chrono::milliseconds(10)))
            break;
        if (!reported && Clock::now() - start >= std::chrono::milliseconds(m_threadEndBoundMs)) {
            reported = true;
            if (mayLeave) {
                m_system->log(LOG_ERROR, "%s did not end within %d ms after the emulator stopped; it is left running",
                    name, m_threadEndBoundMs);
                thread.detach();
                m_threadsLeftRunning = true;
                return;
            }
            m_system->log(LOG_WARNING, "%s did not end within %d ms after the emulator stopped; still waiting", name,
                m_threadEndBoundMs);
        }
    }
    if (reported)
        m_system->log(LOG_MESSAGE, "%s has ended", name);
}

// --- Stop and teardown -----------------------------------------------------------

void ChipEmulator::setBusy(bool busy)
{
    // Changing the flag under the mutex keeps a waiter from missing the notification between its
    // test and its sleep.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_busy = busy;
    if (!busy)
        m_idle.notify_all();
}

void ChipEmulator::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (m_idle.wait_for(lock, std::chrono::milliseconds(m_threadEndBoundMs), [this] { return !m_busy; }))
        return;
    // Logging can call the host's log callback, so the mutex is released for it; setBusy() needs
    // the same mutex to report the end of the run.
    lock.unlock();
    m_system->log(LOG_WARNING, "Waiting for the emulator's threads to end");
    lock.lock();
    m_idle.wait(lock, [this] { return !m_busy; });
}

// Asks the run to end and, except on the threads the run itself depends on, waits until it has. It
// frees no parts, so memory and graphics can still be queried after a stop.
void ChipEmulator::stop()
{
    {
        // Waits for a run() that is still building and starting, so the cleared flag is not
        // overwritten by it.
        std::lock_guard<std::mutex> lock(m_runLock);
        m_running = false;
    }
    m_stopping.set();
    // Neither the host's main callback nor the graphics master can wait for
    // the end of a run that waits for them.
    const bool onMcu = m_mainCallback && m_mcuState.isCurrent();
    // The second test covers the asynchronous master after runFrameLoop() has reset m_masterState.
    const bool onMaster = m_masterState.isCurrent() || m_asyncMaster.isCurrent();
    if (!onMcu && !onMaster)
        waitUntilIdle();
    if (m_mcuMmcss && !m_noMmcss) {
        if (m_mainCallback)
            return;
        // Undoes what run() set up when its caller plays the microcontroller; this is done only
        // when stop() is called on that same thread.
        if (m_mcuState.isCurrent())
            m_mcuState.reset();
    }
    if (!m_mainCallback && !onMaster)
        m_asyncMaster.join();
}

// Frees the parts of the last run, users before the parts they use. It does nothing more than wait
// when no run has built any, which a null m_memory shows.
void ChipEmulator::teardown()
{
    waitUntilIdle();
    if (!m_asyncMaster.isCurrent())
        m_asyncMaster.join();
    if (!m_memory)
        return;
    // The frame loop goes first because it was given the output, the timing and most other parts.
    m_frameLoop.reset();
    m_frameTiming.reset();
    m_output.reset();
    m_keyboard.reset();
    m_coprocessor.reset();
    if (m_audio) {
        // The handlers hold a raw pointer to the audio engine, so they are cleared before it is
        // freed.
        m_memory->setSynthStartHandler(nullptr);
        m_memory->setSampleStartHandler(nullptr);
        m_audio.reset();
    }
    // Goes after the output and keyboard, which were made from it, and before m_touch, which its
    // touch callbacks point to.
    m_window.reset();
    m_spi.reset();
    // The updater points to m_graphics and the memory holds pointers to the touch and flash parts,
    // so each link is cut before its target is freed.
    m_memory->setBitmapHandleUpdater(nullptr);
    m_memory->setTouch(nullptr);
    m_graphics.reset();
    m_touch.reset();
    m_memory->setFlash(nullptr);
    m_flash.reset();
    m_memory.reset();
}

// --- Operations --------------------------------------------------------------------

bool ChipEmulator::isRunning()
{
    return m_running;
}

// True when interrupts are enabled by bit 0 and at least one raised flag is also selected. Flags 5
// with select 4 give 4, so true; flags 5 with select 2 give 0, so false.
bool ChipEmulator::hasInterrupt()
{
    if (!m_memory)
        return false;
    const ChipMap& m = m_memory->map();
    return (m_memory->load32(m.REG_INTERRUPT_ENABLE) & 1)
        && (m_memory->load32(m.REG_INTERRUPT_FLAGS) & m_memory->load32(m.REG_INTERRUPT_SELECT)) != 0;
}

void ChipEmulator::touchSetXY(int idx, int x, int y, int pressure)
{
    // Touches that arrive before the first run has built the parts are ignored.
    if (m_touch)
        m_touch->set(idx, x, y, pressure);
}

void ChipEmulator::touchResetXY(int idx)
{
    if (m_touch)
        m_touch->release(idx);
}

// Null until a run has built the memory. The next run makes a new Memory, so callers should fetch
// the pointer again then.
uint8_t* ChipEmulator::getRam()
{
    return m_memory ? m_memory->ram() : nullptr;
}

uint32_t* ChipEmulator::getDisplayList()
{
    return m_memory ? m_memory->displayList() : nullptr;
}

void ChipEmulator::poke()
{
    if (m_memory)
        m_memory->addChange();
}

int* ChipEmulator::getDisplayListCoprocessorWrites()
{
    return m_memory ? m_memory->coprocessorWrites() : nullptr;
}

void ChipEmulator::clearDisplayListCoprocessorWrites()
{
    if (m_memory)
        m_memory->clearCoprocessorWrites();
}

bool ChipEmulator::getDebugLimiterEffective()
{
    // The limiter calls work on the current graphics part: without one, the getters answer false
    // or 0 and a new setting is dropped.
    return m_graphics && m_graphics->getDebugLimiterEffective();
}

int ChipEmulator::getDebugLimiterIndex()
{
    return m_graphics ? m_graphics->getDebugLimiterIndex() : 0;
}

void ChipEmulator::setDebugLimiter(int limiter)
{
    if (m_graphics)
        m_graphics->setDebugLimiter(limiter);
}

// Refusals are reported through size, which is set to 0 when there is no graphics part, no result
// array or too long a line. A null size makes the call do nothing.
void ChipEmulator::processTrace(int* result, int* size, uint32_t x, uint32_t y, uint32_t hsize)
{
    if (!size)
        return;
    if (!m_graphics || !result) {
        *size = 0;
        return;
    }
    // The trace renders into lines of the generation's longest line; a
    // longer line would not fit them and is refused.
    const uint32_t longest = m_graphics->rules().maxLineLength;
    // With a longest line of 2048, an hsize of 2048 is still traced and 2049 is refused.
    if (hsize > longest) {
        m_system->log(LOG_ERROR, "Trace line of %u pixels is longer than %u", hsize, longest);
        *size = 0;
        return;
    }
    m_graphics->processTrace(result, size, x, y, hsize);
}

} // namespace qb2xxemu
