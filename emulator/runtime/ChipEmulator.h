#pragma once

#include "core/ChipMap.h"
#include "core/SpiInterface.h"
#include "core/ThreadState.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "qb2xxemu.h"
#include "runtime/DebugKeys.h"
#include "runtime/Emulator.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace qb2xxemu {

class AudioEngine;
class Coprocessor;
class ExternalFlashDevice;
class FrameLoop;
class FrameOutput;
class FrameTiming;
class GraphicsProcessor;
class KeyboardInput;
class Memory;
class System;
class Touch;
class WindowOutput;

// One emulated chip: owns every part of the chip model and of the host
// output, and starts and stops the threads that run them.
//
// A run builds the parts the parameter record asks for and starts the
// threads "VX1XXEMU Audio" (10 ms loop: sound, keyboard, debug keys),
// "VX1XXEMU Coprocessor" (the coprocessor firmware, or an idle wait without
// a coprocessor) and either "VX1XXEMU MCU" (the host's main callback; the
// caller of run then runs the frame loop) or "VX1XXEMU Graphics Master
// Async" (the frame loop; run returns at once). A stop clears the running
// flag; every loop sees it and ends; the thread that ran the frame loop
// joins the others. Threads are never killed: a host main callback that does
// not end within a bound after the output has ended is reported in the log
// and left running, and the emulator is then kept alive for it.
class ChipEmulator : public QB2XXEMU::Emulator
{
public:
    // How long the end of a run waits for a thread before saying so.
    static constexpr int THREAD_END_BOUND_MS = 3000;

    explicit ChipEmulator(Generation generation);
    ~ChipEmulator() override;
    ChipEmulator(const ChipEmulator&) = delete;
    ChipEmulator& operator=(const ChipEmulator&) = delete;

    // Builds the parts and starts the threads. With a main callback it runs
    // the frame loop on the calling thread and returns after the emulator
    // has stopped; without one it returns once everything has started. The
    // mode must be one of this emulator's generation.
    void run(const QB2XXEMU_EmulatorParameters& params);

    // Stops, then deletes the emulator, unless a thread of its run had to be
    // left running or the caller is one of the emulator's own threads: such
    // an emulator is only stopped and stays allocated, with a line on
    // standard error, as deleting it would pull it from under that thread.
    static void destroy(ChipEmulator* emulator);

    Generation generation() const { return m_generation; }
    bool isOwnThread() const;
    bool threadsLeftRunning() const { return m_threadsLeftRunning.load(); }
    // Replaces THREAD_END_BOUND_MS (tests).
    void setThreadEndBound(int ms) { m_threadEndBoundMs = ms; }

    // QB2XXEMU::Emulator
    void stop() override;
    bool isRunning() override;
    // Final and inline: the C interface calls them directly, for each byte
    // and each transaction.
    uint8_t transfer(uint8_t data) final { return m_spi ? m_spi->transfer(data) : 0; }
    void cs(bool selected) final
    {
        if (m_spi)
            m_spi->cs(selected);
    }
    bool hasInterrupt() override;
    void touchSetXY(int idx, int x, int y, int pressure) override;
    void touchResetXY(int idx) override;
    uint8_t* getRam() override;
    uint32_t* getDisplayList() override;
    void poke() override;
    int* getDisplayListCoprocessorWrites() override;
    void clearDisplayListCoprocessorWrites() override;
    bool getDebugLimiterEffective() override;
    int getDebugLimiterIndex() override;
    void setDebugLimiter(int limiter) override;
    void processTrace(int* result, int* size, uint32_t x, uint32_t y, uint32_t hsize) override;

    // The parts of the current run (null before the first run).
    System& system() { return *m_system; }
    Memory* memory() { return m_memory.get(); }
    GraphicsProcessor* graphics() { return m_graphics.get(); }
    Coprocessor* coprocessor() { return m_coprocessor.get(); }

private:
    void buildParts(const QB2XXEMU_EmulatorParameters& params);
    void teardown();
    void setBusy(bool busy);
    void waitUntilIdle();

    void audioThreadBody();
    void coprocessorThreadBody();
    void mcuThreadBody();
    void asyncMasterBody(uint32_t flags);
    void runFrameLoop(bool callerIsMaster);
    void endRun(bool callerIsMaster, uint32_t flags);
    void stopCoprocessorThread();
    // Starts a thread whose body signals m_started once it has begun, and
    // waits for that signal.
    void startAndWait(Thread& thread, const char* name, std::function<void()> body);
    // Waits for a thread to end, nudging it meanwhile; logs when it takes
    // longer than the bound. With mayLeave, a thread still running at the
    // bound is left running instead.
    void joinThread(Thread& thread, const std::function<void()>& nudge, bool mayLeave);

    const Generation m_generation;
    const std::size_t m_frameBufferBytes;
    int m_threadEndBoundMs = THREAD_END_BOUND_MS;
    std::unique_ptr<System> m_system;

    // Copies of the parameter record.
    QB2XXEMU_MainCallback m_mainCallback = nullptr;
    QB2XXEMU_GraphicsCallback m_graphicsCallback = nullptr;
    QB2XXEMU_CloseCallback m_closeCallback = nullptr;
    void* m_userContext = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_externalFrequency = 0;
    bool m_noMmcss = false;
    bool m_mcuMmcss = false;
    bool m_dynamicDegrade = false;

    // The parts of a run, in the order they are built.
    std::unique_ptr<Memory> m_memory;
    std::unique_ptr<ExternalFlashDevice> m_flash;
    std::unique_ptr<Touch> m_touch;
    std::unique_ptr<GraphicsProcessor> m_graphics;
    std::unique_ptr<SpiInterface> m_spi;
    std::unique_ptr<WindowOutput> m_window;
    std::unique_ptr<AudioEngine> m_audio;
    std::unique_ptr<Coprocessor> m_coprocessor;
    std::unique_ptr<KeyboardInput> m_keyboard;
    std::unique_ptr<FrameOutput> m_output;
    std::unique_ptr<FrameTiming> m_frameTiming;
    std::unique_ptr<FrameLoop> m_frameLoop;
    DebugKeys m_debugKeys;

    // busy: a run is in progress, until its threads have ended.
    std::mutex m_stateMutex;
    std::condition_variable m_idle;
    bool m_busy = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_threadsLeftRunning{false};

    std::mutex m_runLock; // held while a run builds and starts everything
    std::mutex m_frameLock; // one frame-loop tick; swaps made by register writes
    Event m_started{Event::Reset::Auto}; // the start handshake of each thread
    Event m_stopping{Event::Reset::Manual}; // set when the run ends: wakes the waiting loops

    ThreadState m_masterState;
    ThreadState m_mcuState;
    ThreadState m_coprocessorState;
    ThreadState m_audioState;
    Thread m_asyncMaster;
    Thread m_mcu;
    Thread m_coprocessorThread;
    Thread m_audioThread;
};

} // namespace qb2xxemu
