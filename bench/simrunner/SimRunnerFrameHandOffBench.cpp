// Frames per second at 800×480 through the runner's frame hand-off,
// against the emulator's own rate. Every frame is rendered (the callback
// marks chip memory changed), so both cases pay for rendering; the
// hand-off case adds the graphics message, the host's read-out of 1.5 MB of
// pixels and the display list, and frameOk. The figure to compare is fps;
// callback_us, the time the emulator's graphics thread spends in the
// runner's callback per frame, is the part of the hand-off the emulator
// waits for (the rest runs beside its next frame), and is much less
// sensitive to a busy machine than fps.
#include "HostSymbols.h"
#include "SimRunner.h"
#include "TestHost.h"

#include "qb2xxemu.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

void write32(QB2XXEMU_Emulator* e, uint32_t address, uint32_t value)
{
    QB2XXEMU_chipSelect(e, 1);
    QB2XXEMU_transfer(e, uint8_t(0x80 | ((address >> 16) & 0x3F)));
    QB2XXEMU_transfer(e, uint8_t(address >> 8));
    QB2XXEMU_transfer(e, uint8_t(address));
    for (int i = 0; i < 4; ++i)
        QB2XXEMU_transfer(e, uint8_t(value >> (8 * i)));
    QB2XXEMU_chipSelect(e, 0);
}

// Starts an emulator at 800×480 with a free-running pixel clock showing a
// cleared screen with one rectangle.
QB2XXEMU_Emulator* startEmulator(QB2XXEMU_GraphicsCallback callback)
{
    QB2XXEMU_EmulatorParameters p;
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, QB2XXEMU_MODE_QB215);
    p.flags = QB2XXEMU_FLAG_COPROCESSOR | QB2XXEMU_FLAG_NO_MMCSS;
    p.reduceGraphicsThreads = 2;
    p.graphicsCallback = callback;
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    write32(e, 0x302034, 800);
    write32(e, 0x302048, 480);
    uint32_t const list[] = {0x02203040, 0x26000007, 0x04C08020, 0x1F000009, 0x40000000 | (100u * 16 << 15) | 80u * 16,
        0x40000000 | (700u * 16 << 15) | 400u * 16, 0x21000000, 0x00000000};
    for (uint32_t i = 0; i < sizeof list / sizeof list[0]; ++i)
        write32(e, 0x300000 + 4 * i, list[i]);
    write32(e, 0x302054, 2);
    write32(e, 0x302070, 255);
    return e;
}

std::mutex ownMutex;
std::condition_variable ownCondition;
int64_t ownFrames = 0;

int32_t ownCallback(QB2XXEMU_Emulator* e, void*, int32_t, uint32_t const*, uint32_t, uint32_t, int32_t flags)
{
    QB2XXEMU_poke(e);
    if (flags & QB2XXEMU_FRAME_CHANGED) {
        std::lock_guard<std::mutex> lock(ownMutex);
        ++ownFrames;
        ownCondition.notify_all();
    }
    return 1;
}

void BM_EmulatorOwnFrames800x480(benchmark::State& state)
{
    QB2XXEMU_Emulator* e = startEmulator(&ownCallback);
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(ownMutex);
        int64_t const seen = ownFrames;
        ownCondition.wait(lock, [seen] { return ownFrames > seen; });
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    QB2XXEMU_destroy(e);
}
BENCHMARK(BM_EmulatorOwnFrames800x480)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

std::atomic<int64_t> callbackNanoseconds{0};
std::atomic<int64_t> callbacks{0};

int32_t handOffCallback(QB2XXEMU_Emulator* e, void* context, int32_t output, uint32_t const* buffer, uint32_t hsize,
    uint32_t vsize, int32_t flags)
{
    QB2XXEMU_poke(e);
    auto const start = std::chrono::steady_clock::now();
    int32_t const result = HostSymbols::graphicsCallback(e, context, output, buffer, hsize, vsize, flags);
    callbackNanoseconds
        += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ++callbacks;
    return result;
}

void BM_LockstepHandOff800x480(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "SimRunnerFrameHandOffBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    // The host runs an event loop of its own, as the designer does in its
    // own process.
    QThread hostThread;
    QObject anchor;
    anchor.moveToThread(&hostThread);
    hostThread.start();
    TestHost* host = nullptr;
    QMetaObject::invokeMethod(
        &anchor,
        [&host] {
            host = new TestHost;
            host->setKeepFrames(false);
        },
        Qt::BlockingQueuedConnection);
    SimRunner::Options options;
    options.heartbeat = false;
    options.terminate = [](int) {};
    SimRunner runner(host->serverName(), options);
    QTimer tick; // wakes the wait below for conditions set by other threads
    tick.setInterval(1);
    tick.start();
    auto pumpUntil = [](std::function<bool()> const& done) {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };

    runner.mainRunning = true;
    QB2XXEMU_Emulator* e = startEmulator(&handOffCallback);
    runner.emulatorMode = QB2XXEMU_MODE_QB215;
    runner.retrackEmulator(nullptr, e);

    callbackNanoseconds = 0;
    callbacks = 0;
    for (auto _ : state) {
        int const seen = host->framesSeen();
        pumpUntil([&] { return host->framesSeen() > seen; });
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["callback_us"] = double(callbackNanoseconds) / 1000.0 / double(std::max<int64_t>(callbacks, 1));

    {
        std::lock_guard<std::mutex> lock(runner.frameMutex);
        runner.mainRunning = false;
        runner.framePending = false;
        runner.frameCondition.notify_all();
    }
    runner.retrackEmulator(e, nullptr);
    QB2XXEMU_destroy(e);
    QMetaObject::invokeMethod(
        &anchor, [host] { delete host; }, Qt::BlockingQueuedConnection);
    hostThread.quit();
    hostThread.wait();
}
BENCHMARK(BM_LockstepHandOff800x480)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
