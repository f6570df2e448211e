/*
 * Drives the emulator through its C interface as a host program would, and checks stderr text,
 * callback counts, chip registers and the threads left in the process. A typical test fills a
 * record with parameters(), starts an emulator with QB2XXEMU_run, waits on a Host until a callback
 * has reported something, and destroys the emulator while the Host still exists. The callbacks
 * write the Host under its mutex, since they may run on emulator threads. Without a main callback
 * QB2XXEMU_run returns while the emulator runs; with one it returns after the run has ended or the
 * wait for its threads has run out.
 */
#include "qb2xxemu.h"

#include "DisplayListEncoder.h"
#include "HostSpi.h"
#include "runtime/ChipEmulator.h"
#include "runtime/Qb215Emulator.h"
#include "runtime/Utf16Text.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using D = qb2xxemu::test::DisplayListEncoder;

namespace {

// What the emulator's callbacks report to a test.
struct Host
{
    // The callbacks hold this for each field they write. The tests' bare reads of frames, closes
    // and the thread ids come after the run has ended.
    std::mutex mutex;
    std::condition_variable changed;
    int frames = 0;
    int closes = 0;
    // Nonzero keeps the frames coming and 0 ends the output. Set it before the run starts, because
    // onFrame reads it from another thread.
    int answer = 1; // the graphics callback's result
    std::vector<int> flags;
    std::thread::id frameThread;
    std::thread::id closeThread;
    std::vector<std::string> log;

    // The predicate runs with the mutex held, so it must not call logged(), which would lock it
    // again. The result is the predicate's last value, false after a timeout, so an emulator that
    // never reports fails the test instead of hanging it.
    template <typename Predicate>
    bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = 5000ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return predicate(*this); });
    }
    // Finds the text anywhere in a line logged so far and does not wait, so it suits messages
    // written before the call under test returned.
    bool logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

int32_t onFrame(QB2XXEMU_Emulator*, void* context, int32_t, const uint32_t*, uint32_t, uint32_t, int32_t flags)
{
    Host& host = *static_cast<Host*>(context);
    std::lock_guard<std::mutex> lock(host.mutex);
    ++host.frames;
    host.flags.push_back(flags);
    // Kept so that a test can tell whether the close came from the same thread as the frames.
    host.frameThread = std::this_thread::get_id();
    // Notified under the lock: the waiter cannot leave waitFor before this callback has let go of
    // the mutex.
    host.changed.notify_all();
    return host.answer;
}

void onClose(QB2XXEMU_Emulator*, void* context)
{
    Host& host = *static_cast<Host*>(context);
    std::lock_guard<std::mutex> lock(host.mutex);
    // Counted rather than flagged, so a second close would show as 2.
    ++host.closes;
    host.closeThread = std::this_thread::get_id();
    host.changed.notify_all();
}

void onLog(QB2XXEMU_Emulator*, void* context, int32_t, const char* message)
{
    Host& host = *static_cast<Host*>(context);
    std::lock_guard<std::mutex> lock(host.mutex);
    // Stored as a std::string, so the message need not outlive the callback.
    host.log.push_back(message);
    host.changed.notify_all();
}

// Builds a record for a run that reports to the given host, whose address goes into it: the host
// must outlive the emulator. The flags replace the defaults, they are not added to them. The main
// callback stays null, as the defaults leave it.
QB2XXEMU_EmulatorParameters parameters(int mode, Host& host, uint32_t flags = QB2XXEMU_FLAG_COPROCESSOR)
{
    QB2XXEMU_EmulatorParameters p;
    // Has to come first, because it fills the whole record and would wipe out anything set before
    // it.
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, mode);
    p.flags = flags;
    p.graphicsCallback = onFrame;
    p.closeCallback = onClose;
    p.logCallback = onLog;
    p.userContext = &host;
    return p;
}

// Names of this process's emulator threads, the calling thread left out.
std::vector<std::string> emulatorThreads()
{
    std::vector<std::string> names;
    // The kernel's thread id, which is what the directory names under /proc/self/task are; a
    // std::thread::id could not be compared with them.
    const std::string self = std::to_string(syscall(SYS_gettid));
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self)
            continue;
        // A thread may end between the listing and this open. The name then stays empty and fails
        // the prefix test below.
        std::ifstream comm("/proc/self/task/" + tid + "/comm");
        std::string name;
        std::getline(comm, name);
        // With 0 as the search position, rfind matches at the start only, which makes this a
        // prefix test.
        if (name.rfind("VX1XXEMU", 0) == 0)
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Adds up the CPU time of all threads of the process, so two threads spinning for one second count
// as two seconds. Only the difference between two calls means anything here.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

TEST(EmulatorInterface, VersionBannerStartsWithTheLibraryLine)
{
    const std::string banner = QB2XXEMU_version();
    // Only the first line is compared; without a line break find gives npos and substr takes the
    // whole banner.
    EXPECT_EQ(banner.substr(0, banner.find('\n')), "QB2XX Emulator Library v3.11.0.1");
}

TEST(EmulatorInterface, DefaultsFillTheRecordAndRefuseOtherVersions)
{
    QB2XXEMU_EmulatorParameters p;
    // A known pattern in each byte shows whether a refused call wrote to the record, and later
    // whether the accepted call replaced the old contents.
    std::memset(&p, 0xAB, sizeof p);
    testing::internal::CaptureStderr();
    QB2XXEMU_defaults(10, &p, 0x815);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Incompatible vx1xxemu API version\n");
    const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
    for (size_t i = 0; i < sizeof p; ++i)
        ASSERT_EQ(bytes[i], 0xAB) << i;

    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, 0x816);
    EXPECT_EQ(p.flags, 0x123Fu);
    EXPECT_EQ(p.mode, 0x816);
    EXPECT_EQ(p.mainCallback, nullptr);
    EXPECT_EQ(p.graphicsCallback, nullptr);
    EXPECT_EQ(p.romFilePath[0], 0);
    EXPECT_EQ(p.flash, nullptr);
}

TEST(EmulatorInterface, RunRefusesUnknownModesAndOtherVersions)
{
    Host host;
    QB2XXEMU_EmulatorParameters p = parameters(0x814, host);
    // A made-up address that is compared but never dereferenced. It shows whether the call wrote
    // to the output pointer.
    auto* sentinel = reinterpret_cast<QB2XXEMU_Emulator*>(0x1234);
    QB2XXEMU_Emulator* e = sentinel;
    testing::internal::CaptureStderr();
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid vx1xxemu emulator mode selected\n");
    EXPECT_EQ(e, nullptr);

    // The refusal above set e to null, so the marker is put back. A wrong version has to be
    // refused before the output pointer is touched, whereas a wrong mode clears it.
    e = sentinel;
    p.mode = 0x815;
    testing::internal::CaptureStderr();
    QB2XXEMU_run(12, &e, &p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Incompatible vx1xxemu API version\n");
    EXPECT_EQ(e, sentinel);
}

TEST(EmulatorInterface, EveryModeRunsItsGeneration)
{
    struct Case
    {
        int mode;
        // Address of the register that must read 0x7C; it differs between the 0x80x and the 0x81x
        // modes.
        uint32_t ident;
        // Low byte of the mode, expected in RAM right after 0x08: mode 0x813 gives 08 13. Mode 0
        // gives 08 00, the same as 0x800.
        uint8_t idByte;
    };
    const Case cases[] = {{0, 0x102400, 0x00}, {0x800, 0x102400, 0x00}, {0x801, 0x102400, 0x01},
        {0x810, 0x302000, 0x10}, {0x811, 0x302000, 0x11}, {0x812, 0x302000, 0x12}, {0x813, 0x302000, 0x13},
        {0x815, 0x302000, 0x15}, {0x816, 0x302000, 0x16}};
    for (const Case& c : cases) {
        Host host;
        QB2XXEMU_EmulatorParameters p = parameters(c.mode, host);
        QB2XXEMU_Emulator* e = nullptr;
        QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(QB2XXEMU_isRunning(e));
        EXPECT_EQ(HostSpi::read32(e, c.ident), 0x7Cu) << std::hex << c.mode;
        const uint8_t* ram = QB2XXEMU_getRam(e);
        EXPECT_EQ(ram[0x0C0000], 0x08);
        EXPECT_EQ(ram[0x0C0001], c.idByte) << std::hex << c.mode;
        // Waiting for a frame shows that the output works in this mode too, not just register
        // access.
        EXPECT_TRUE(host.waitFor([](Host& h) { return h.frames > 0; }));
        QB2XXEMU_destroy(e);
    }
}

TEST(EmulatorInterface, FlashDefaultsAndDestroyOfNothing)
{
    QB2XXEMU_FlashParameters p;
    std::memset(&p, 0xCD, sizeof p);
    QB2XXEMU_Flash_defaults(QB2XXEMU_VERSION_API, &p);
    EXPECT_EQ(qb2xxemu::Utf16Text::toUtf8(p.deviceType, QB2XXEMU_FLASH_DEVICE_TYPE_UNITS), "flashdev");
    // Unit 8 follows the eight letters of "flashdev", so this is the terminator, which the 0xCD
    // fill would have hidden had it not been written.
    EXPECT_EQ(p.deviceType[8], 0);
    EXPECT_EQ(p.sizeBytes, 8388608u);
    EXPECT_EQ(p.imageFilePath[0], 0);
    // The last reserved byte stands for the end of the record: the defaults must reach that far.
    EXPECT_EQ(p.reserved[sizeof p.reserved - 1], 0);
    // Destroying null must simply return; there is no result to check.
    QB2XXEMU_Flash_destroy(nullptr);
}

TEST(EmulatorInterface, FlashLibrariesComeOnlyFromTheLibraryFolderUnderACheckedName)
{
    QB2XXEMU_FlashParameters p;
    QB2XXEMU_Flash_defaults(QB2XXEMU_VERSION_API, &p);
    // "*" is not used as a name. It selects the round that fills the whole array with letters, so
    // that no terminator is found.
    for (const char* name : {"../bin/flashdev", "a/b", "flash dev", "", "*"}) {
        if (name[0] == '*')
            std::fill(std::begin(p.deviceType), std::end(p.deviceType), uint16_t('a')); // no terminator
        else
            ASSERT_TRUE(qb2xxemu::Utf16Text::fromAscii(name, p.deviceType, QB2XXEMU_FLASH_DEVICE_TYPE_UNITS));
        testing::internal::CaptureStderr();
        EXPECT_EQ(QB2XXEMU_Flash_create(QB2XXEMU_VERSION_API, &p), nullptr) << name;
        // Only the start of the message is compared, whatever follows it.
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Invalid flash device type", 0), 0u) << name;
    }
    // This name passes the check, so the failure moves on to loading the library and the message
    // changes.
    qb2xxemu::Utf16Text::fromAscii("nosuchflashdevice", p.deviceType, QB2XXEMU_FLASH_DEVICE_TYPE_UNITS);
    testing::internal::CaptureStderr();
    EXPECT_EQ(QB2XXEMU_Flash_create(QB2XXEMU_VERSION_API, &p), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to load flash library\n");

    // Now the library loads and refuses the size itself, a third stage with its own message.
    qb2xxemu::Utf16Text::fromAscii("qb2xxemu_testflash", p.deviceType, QB2XXEMU_FLASH_DEVICE_TYPE_UNITS);
    p.sizeBytes = 0; // the library refuses it
    testing::internal::CaptureStderr();
    EXPECT_EQ(QB2XXEMU_Flash_create(QB2XXEMU_VERSION_API, &p), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to create flash emulator instance\n");

    p.sizeBytes = 4096;
    QB2XXEMU_Flash* flash = QB2XXEMU_Flash_create(QB2XXEMU_VERSION_API, &p);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(QB2XXEMU_Flash_size(flash), 4096u);
    EXPECT_EQ(QB2XXEMU_Flash_transferSpi4(flash, 0x13), 0x0A);
    // The test library reports through its data bytes: byte 0 is 1 after one transfer and byte 4
    // holds the value passed in.
    EXPECT_EQ(QB2XXEMU_Flash_data(flash)[0], 1);
    EXPECT_EQ(QB2XXEMU_Flash_data(flash)[4], 0x13);
    QB2XXEMU_Flash_destroy(flash);
}

TEST(EmulatorInterface, FlashIsDrivenByThirdGenerationEmulatorsOnly)
{
    QB2XXEMU_FlashParameters fp;
    QB2XXEMU_Flash_defaults(QB2XXEMU_VERSION_API, &fp);
    qb2xxemu::Utf16Text::fromAscii("qb2xxemu_testflash", fp.deviceType, QB2XXEMU_FLASH_DEVICE_TYPE_UNITS);
    fp.sizeBytes = 64;
    for (int mode : {0x815, 0x810}) {
        // A new object each round, so a transfer seen in the first round cannot show up in the
        // second.
        QB2XXEMU_Flash* flash = QB2XXEMU_Flash_create(QB2XXEMU_VERSION_API, &fp);
        ASSERT_NE(flash, nullptr);
        Host host;
        QB2XXEMU_EmulatorParameters p = parameters(mode, host);
        p.flash = flash;
        QB2XXEMU_Emulator* e = nullptr;
        QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
        HostSpi::write32(e, 0x302580, 0x1F); // the chip drives data, select and clock
        HostSpi::write32(e, 0x302584, 0x05); // select low, data 5
        const uint8_t* seen = QB2XXEMU_Flash_data(flash);
        // Both modes get the same two register writes. In mode 0x815 the data write reaches the
        // flash as one transfer of 0x05; in mode 0x810 the transfer byte stays 0.
        if (mode == 0x815) {
            EXPECT_EQ(seen[0], 1);
            EXPECT_EQ(seen[4], 0x05);
            EXPECT_EQ(HostSpi::read32(e, 0x302584), 0x05u);
        } else {
            EXPECT_EQ(seen[0], 0);
        }
        // The emulator goes first, since it was given the pointer to the flash object.
        QB2XXEMU_destroy(e);
        // The emulator never destroys the flash object.
        EXPECT_EQ(QB2XXEMU_Flash_size(flash), 64u);
        QB2XXEMU_Flash_destroy(flash);
    }
}

TEST(EmulatorInterface, GraphicsCallbackAnsweringZeroEndsTheRunAfterOneFrame)
{
    Host host;
    host.answer = 0;
    QB2XXEMU_EmulatorParameters p = parameters(0x815, host);
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    ASSERT_TRUE(host.waitFor([](Host& h) { return h.closes == 1; }));
    // The close is reported from inside the run, so the emulator may still count as running for a
    // moment. This polls for up to 500 times 2 ms, one second.
    for (int i = 0; i < 500 && QB2XXEMU_isRunning(e); ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(QB2XXEMU_isRunning(e));
    QB2XXEMU_destroy(e);
    EXPECT_EQ(host.frames, 1);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.closeThread, host.frameThread); // the graphics master
    EXPECT_TRUE(emulatorThreads().empty());
}

namespace {

struct MainContext
{
    // Must stay the first member: onFrame and onLog get a pointer to the MainContext and cast it
    // straight to Host.
    Host host;
    // Set as the callback's last act and atomic, because the test reads it from another thread.
    std::atomic<bool> mainReturned{false};
    std::atomic<bool> release{false};
    std::atomic<int> mode{0}; // 0 stop at once, 1 run while running, 2 ignore the stop
};

// Runs on a thread other than the caller's: in mode 2 QB2XXEMU_run's counterpart returns while
// this is still looping.
void mainCallback(QB2XXEMU_Emulator* e, void* context)
{
    MainContext& c = *static_cast<MainContext*>(context);
    switch (c.mode.load()) {
    case 0:
        // Has to return although this callback is still active; waiting for the callback here
        // would never end.
        QB2XXEMU_stop(e);
        break;
    case 1:
        while (QB2XXEMU_isRunning(e))
            std::this_thread::sleep_for(1ms);
        break;
    default:
        while (!c.release)
            std::this_thread::sleep_for(1ms);
        break;
    }
    c.mainReturned = true;
}

QB2XXEMU_EmulatorParameters mainParameters(MainContext& c)
{
    QB2XXEMU_EmulatorParameters p = parameters(0x815, c.host);
    p.mainCallback = mainCallback;
    // Replaces the Host pointer set by parameters(), because mainCallback needs the whole context.
    p.userContext = &c;
    return p;
}

} // namespace

TEST(EmulatorInterface, StopFromTheMainCallbackEndsTheRunOnTheCallersThread)
{
    MainContext c;
    c.mode = 0;
    QB2XXEMU_EmulatorParameters p = mainParameters(c);
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p); // returns after the stop
    EXPECT_TRUE(c.mainReturned);
    EXPECT_FALSE(QB2XXEMU_isRunning(e));
    EXPECT_EQ(c.host.closes, 1);
    EXPECT_EQ(c.host.closeThread, std::this_thread::get_id());
    // Checked before the destroy: the threads must be gone by the time the run returns.
    EXPECT_TRUE(emulatorThreads().empty());
    QB2XXEMU_destroy(e);
}

TEST(EmulatorInterface, EndedOutputAsksTheMainCallbackToEnd)
{
    MainContext c;
    c.mode = 1;
    c.host.answer = 0;
    QB2XXEMU_EmulatorParameters p = mainParameters(c);
    // With no close callback, the chain under test is the zero answer, then isRunning turning
    // false, then the callback's loop ending, and only then the run returning.
    p.closeCallback = nullptr;
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    EXPECT_TRUE(c.mainReturned);
    EXPECT_EQ(c.host.frames, 1);
    EXPECT_TRUE(c.host.logged("The output has ended"));
    EXPECT_FALSE(static_cast<qb2xxemu::ChipEmulator*>(e)->threadsLeftRunning());
    QB2XXEMU_destroy(e);
    EXPECT_TRUE(emulatorThreads().empty());
}

TEST(EmulatorInterface, AMainCallbackThatIgnoresTheEndIsLeftRunningNotKilled)
{
    MainContext c;
    c.mode = 2;
    c.host.answer = 0;
    QB2XXEMU_EmulatorParameters p = mainParameters(c);
    p.closeCallback = nullptr;
    auto* e = new QB215EMU::Emulator;
    // Must be set before the run; 100 ms keeps the test short and reappears in the logged message.
    e->setThreadEndBound(100);
    e->run(p); // returns once the bound has passed
    EXPECT_FALSE(c.mainReturned);
    EXPECT_TRUE(e->threadsLeftRunning());
    EXPECT_TRUE(c.host.logged("VX1XXEMU MCU did not end within 100 ms"));

    // Destroying it would pull it from under the thread: it is kept.
    testing::internal::CaptureStderr();
    qb2xxemu::ChipEmulator::destroy(e);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the emulator is kept"), std::string::npos);
    // The call is legal only because the destroy above kept the object.
    EXPECT_FALSE(QB2XXEMU_isRunning(e));

    c.release = true;
    for (int i = 0; i < 1000 && !c.mainReturned; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(c.mainReturned);
    // The callback sets mainReturned a little before its thread leaves /proc. Waiting for the
    // thread also keeps c alive until nothing can use it.
    for (int i = 0; i < 1000 && !emulatorThreads().empty(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(emulatorThreads().empty());
    // The emulator stays allocated for the rest of the process, as a host
    // would find it (held here, every one of a repeated run, so that the
    // leak check agrees).
    static std::vector<QB2XXEMU_Emulator*> kept;
    kept.push_back(e);
}

TEST(EmulatorInterface, StopAndDestroyEndEveryThread)
{
    Host host;
    QB2XXEMU_EmulatorParameters p
        = parameters(0x815, host, QB2XXEMU_FLAG_COPROCESSOR | QB2XXEMU_FLAG_AUDIO | QB2XXEMU_FLAG_MULTITHREAD);
    p.reduceGraphicsThreads = -1; // at least two render threads
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    ASSERT_TRUE(host.waitFor([](Host& h) { return h.frames > 0; }));
    // Listed after the first frame, when the threads have been started and named.
    const auto running = emulatorThreads();
    auto has
        = [&](const std::string& name) { return std::find(running.begin(), running.end(), name) != running.end(); };
    EXPECT_TRUE(has("VX1XXEMU Audio"));
    EXPECT_TRUE(has("VX1XXEMU Coproc"));
    EXPECT_TRUE(has("VX1XXEMU Graphi")); // the master and the render threads, names cut to 15 bytes
    // Stop leaves the object in place, so it can still be asked and must still be destroyed.
    QB2XXEMU_stop(e);
    EXPECT_FALSE(QB2XXEMU_isRunning(e));
    QB2XXEMU_destroy(e);
    EXPECT_TRUE(emulatorThreads().empty());
}

TEST(EmulatorInterface, AnIdleEmulatorDoesNotSpin)
{
    for (uint32_t flags : {uint32_t(QB2XXEMU_FLAGS_DEFAULT), uint32_t(QB2XXEMU_FLAG_MULTITHREAD)}) {
        Host host;
        QB2XXEMU_EmulatorParameters p = parameters(0x815, host, flags);
        QB2XXEMU_Emulator* e = nullptr;
        QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
        // Waits for a second frame to keep the start-up work out of the measurement.
        ASSERT_TRUE(host.waitFor([](Host& h) { return h.frames > 1; }));
        // Over the 400 ms sleep the limit comes to about 200 ms of CPU time, summed over all
        // threads.
        const double cpuBefore = processCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(400ms);
        const double cpu = processCpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        QB2XXEMU_destroy(e);
        // A thread spinning on a core would use about the whole wall time.
        EXPECT_LT(cpu, 0.5 * wall) << "flags " << std::hex << flags;
    }
}

TEST(EmulatorInterface, RegisterViewsOfTheRunningChip)
{
    Host host;
    QB2XXEMU_EmulatorParameters p = parameters(0x815, host, QB2XXEMU_FLAG_MULTITHREAD);
    // Far more than any machine has threads: the count must stop at 1 rather than go to zero or
    // below.
    p.reduceGraphicsThreads = 1000000;
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    EXPECT_TRUE(host.logged("Graphics processor threads: 1"));

    QB2XXEMU_clearDisplayListCoprocessorWrites(e);
    const int32_t* writes = QB2XXEMU_getDisplayListCoprocessorWrites(e);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(writes[i], -1) << i;

    EXPECT_FALSE(QB2XXEMU_hasInterrupt(e));
    HostSpi::write32(e, 0x3020AC, 1); // interrupt enable
    HostSpi::write32(e, 0x3020A8, 0x20); // a flag
    EXPECT_TRUE(QB2XXEMU_hasInterrupt(e));
    // The read itself changes the state, so hasInterrupt has to be asked both before and after it.
    EXPECT_EQ(HostSpi::read32(e, 0x3020A8), 0x20u); // a host read clears the flags
    EXPECT_FALSE(QB2XXEMU_hasInterrupt(e));

    QB2XXEMU_setDebugLimiter(e, 3);
    EXPECT_EQ(QB2XXEMU_getDebugLimiterEffective(e), 0); // nothing rendered with it yet
    QB2XXEMU_setDebugLimiter(e, 0);
    QB2XXEMU_destroy(e);
}

TEST(EmulatorInterface, TraceListsTheEntriesOfAPixelAndRefusesOverlongLines)
{
    for (int mode : {0x815, 0x800}) {
        Host host;
        QB2XXEMU_EmulatorParameters p = parameters(mode, host);
        QB2XXEMU_Emulator* e = nullptr;
        QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
        uint32_t* list = QB2XXEMU_getDisplayList(e);
        // The pixel (10, 10) lies inside the rectangle from (2, 2) to (20, 20). Counting from 0,
        // the clear is entry 1 and the rectangle's begin and vertices are entries 2 to 4.
        const uint32_t words[] = {D::clearRgb(0x112233), D::clear(true, true, true), D::begin(D::Rectangles),
            D::vertexInt(2, 2), D::vertexInt(20, 20), D::end()};
        std::copy(std::begin(words), std::end(words), list);

        int32_t result[16];
        // A value no entry index can have, so untouched places can be recognised.
        std::fill(std::begin(result), std::end(result), -7);
        // Going in, the size is the room in the result; coming out, it is the number of entries
        // written.
        int32_t size = 16;
        QB2XXEMU_processTrace(e, result, &size, 10, 10, 480);
        ASSERT_GE(size, 2);
        EXPECT_EQ(result[0], 1); // the clear
        for (int i = 1; i < size; ++i)
            EXPECT_TRUE(result[i] >= 2 && result[i] <= 4) << result[i];

        size = 0;
        QB2XXEMU_processTrace(e, result, &size, 10, 10, 480);
        EXPECT_EQ(size, 0); // no capacity, nothing written

        // A line longer than the line buffers is refused.
        const uint32_t longest = mode == 0x800 ? 512 : 2048;
        std::fill(std::begin(result), std::end(result), -7);
        size = 16;
        QB2XXEMU_processTrace(e, result, &size, 10, 10, longest + 1);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(result[0], -7);
        size = 16;
        // The largest 32-bit line, which would wrap to 0 if one were added to it before the check.
        QB2XXEMU_processTrace(e, result, &size, 5, 10, 0xFFFFFFFFu);
        EXPECT_EQ(size, 0);
        QB2XXEMU_destroy(e);
    }
}

TEST(EmulatorInterface, WithoutAWindowFramesAreRenderedAndTheRunSaysSo)
{
    // A video driver that does not exist stands for a machine without a display.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer getenv gave; after this, driver serves only
    // as a test for null.
    const std::string savedDriver = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    Host host;
    QB2XXEMU_EmulatorParameters p = parameters(0x815, host, QB2XXEMU_FLAGS_DEFAULT);
    // Without a graphics callback the frames would need a window of the emulator's own.
    p.graphicsCallback = nullptr;
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    EXPECT_TRUE(host.logged("No emulator window is available"));
    EXPECT_TRUE(QB2XXEMU_isRunning(e));
    HostSpi::write32(e, 0x302070, 255); // free-running pixel clock
    for (int i = 0; i < 500 && HostSpi::read32(e, 0x302004) < 3; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_GE(HostSpi::read32(e, 0x302004), 3u); // the frame counter moves
    QB2XXEMU_destroy(e);
    // An unset variable and an empty one are different, so the variable is removed if it was not
    // there before.
    if (driver)
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
