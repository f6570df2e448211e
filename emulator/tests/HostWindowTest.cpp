/*
 * Drives the emulator's window with made-up SDL events and checks the pixels, callbacks and key
 * states that come out. Events are handled on a shared window thread, so most tests push an event
 * and then poll with eventually until its effect shows. The early tests use Letterbox and
 * SdlWindowOutput directly; the later ones start a whole emulator through the C interface with
 * RunningEmulator. The window thread lives as long as some window uses it, so tests that expect it
 * to have ended need every earlier window to be destroyed.
 */
#include "qb2xxemu.h"

#include "HostSpi.h"

#include "core/System.h"
#include "graphics/GraphicsProcessor.h"
#include "hostsdl/Letterbox.h"
#include "hostsdl/ScanCodes.h"
#include "hostsdl/SdlKeyboardInput.h"
#include "hostsdl/SdlWindowOutput.h"
#include "hostsdl/WindowThread.h"
#include "runtime/ChipEmulator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

// The emulator's own window, its keyboard and the shared window thread, on
// SDL's dummy video driver (the test environment sets it).

using namespace qb2xxemu;
using namespace std::chrono_literals;

namespace {

// Tests the condition before the clock, so one that already holds succeeds whatever the timeout.
// The condition runs on the calling thread, perhaps many times, and callers rely on that: some
// refresh the keyboard or read the picture again inside it.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// SDL copies the event into its queue, so a local one will do. A result of 1 means queued; 0 would
// mean that a filter dropped it. A failed ASSERT here leaves only this helper, and the calling
// test goes on.
void pushWindowEvent(uint32_t windowId, uint8_t event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Only the scan code is filled in and the key symbol stays zero, so the window has to identify
// keys by scan code.
void pushKey(uint32_t windowId, SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// The coordinates are those of the client area, grey bars included, and not those of the picture.
void pushButton(uint32_t windowId, int x, int y, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Fills a frame of the window's size: the top half of the picture one
// colour, the bottom half another (the buffer's rows run bottom-up).
void fill(uint32_t* buffer, int width, int height, uint32_t top, uint32_t bottom)
{
    for (int row = 0; row < height; ++row) {
        // At height 272, rows 136 to 271 are the upper half of the picture, since row 0 is the
        // lowest.
        const bool inTopHalf = row >= height / 2; // bottom-up
        std::fill(buffer + size_t(row) * width, buffer + size_t(row + 1) * width, inTopHalf ? top : bottom);
    }
}

// Threads of this process whose names begin with the window thread's.
int windowThreads()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    while (dirent* entry = readdir(dir)) {
        // Skips "." and "..", which are not threads.
        if (entry->d_name[0] == '.')
            continue;
        // A thread can end between the listing and this open. The name then stays empty and is not
        // counted.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        if (name.rfind("VX1XXEMU Win32", 0) == 0)
            ++count;
    }
    closedir(dir);
    return count;
}

// The name of a thread of this process; empty when it has ended.
std::string threadName(pid_t id)
{
    // Once the thread is gone its entry no longer opens, and the failed read leaves the name
    // empty.
    std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The size is changed on the window thread. runSync returns only after the call has run, so
// capturing locals by reference is sound.
void resizeClient(SdlWindowOutput& window, int width, int height)
{
    WindowThread::runSync([&] { SDL_SetWindowSize(SDL_GetWindowFromID(window.windowId()), width, height); });
}

} // namespace

TEST(Letterbox, FitsThePictureAndMapsPointsIntoIt)
{
    // Client width and height, the aspect ratio, then the expected box as x0, y0, width and
    // height.
    struct Case
    {
        int cw, ch;
        float aspect;
        Letterbox box;
    };
    // The tighter side decides and the rest is split into two bars. In 960x300 the height limits:
    // 300 * 480 / 272 is 529 wide, and (960 - 529) / 2 puts the left edge at 215. In 480x600 the
    // width limits: 272 high, with (600 - 272) / 2 = 164 above. A 1x1 area would give a height of
    // 0.57, yet the box keeps one pixel.
    const Case cases[] = {
        {960, 300, 480.0f / 272.0f, {215, 0, 529, 300}},
        {480, 272, 480.0f / 272.0f, {0, 0, 480, 272}},
        {480, 600, 480.0f / 272.0f, {0, 164, 480, 272}},
        {400, 400, 800.0f / 480.0f, {0, 80, 400, 240}},
        {1, 1, 480.0f / 272.0f, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::fit(c.cw, c.ch, c.aspect);
        EXPECT_EQ(box.x0, c.box.x0) << c.cw << "x" << c.ch;
        EXPECT_EQ(box.y0, c.box.y0) << c.cw << "x" << c.ch;
        EXPECT_EQ(box.width, c.box.width) << c.cw << "x" << c.ch;
        EXPECT_EQ(box.height, c.box.height) << c.cw << "x" << c.ch;
    }

    const Letterbox box = Letterbox::fit(960, 300, 480.0f / 272.0f);
    int x = -1, y = -1;
    // (480 - 215) * 480 / 529 is about 240, and 150 * 272 / 300 is 136.
    EXPECT_TRUE(box.toPicture(480, 150, 480, 272, x, y));
    EXPECT_NEAR(x, 240, 1);
    EXPECT_NEAR(y, 136, 1);
    EXPECT_TRUE(box.toPicture(215, 0, 480, 272, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The last column and row of the box must reach the picture's last pixel without passing it:
    // 528 * 480 / 529 is 479.09, cut to 479.
    EXPECT_TRUE(box.toPicture(215 + 528, 299, 480, 272, x, y));
    EXPECT_EQ(x, 479);
    EXPECT_EQ(y, 271);
    EXPECT_FALSE(box.toPicture(100, 150, 480, 272, x, y)); // left bar
    EXPECT_FALSE(box.toPicture(214, 150, 480, 272, x, y)); // the bar's last column
    EXPECT_FALSE(box.toPicture(215 + 529, 150, 480, 272, x, y)); // right bar
    // An empty client area contains no point, so the mapping has to refuse it instead of dividing
    // by a zero size.
    EXPECT_FALSE(Letterbox::fit(0, 0, 1.0f).toPicture(0, 0, 480, 272, x, y));
}

TEST(EmulatorWindow, PresentShowsTheFrameOrTheOneShownLast)
{
    // Declared before the window that is created from it, so that it is destroyed after the
    // window.
    System system;
    std::unique_ptr<SdlWindowOutput> window = SdlWindowOutput::create(system);
    ASSERT_TRUE(window);
    int w = 0, h = 0;
    window->readPicture(w, h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 272);

    fill(window->backBuffer(), 480, 272, 0xFFFF0000, 0xFF0000FF);
    ASSERT_TRUE(window->present(true, true));
    std::vector<uint32_t> picture = window->readPicture(w, h);
    // The picture is read top-down although the buffer was filled bottom-up, and the alpha byte is
    // gone: 0xFFFF0000 comes back as 0xFF0000.
    EXPECT_EQ(picture[10 * w + 10], 0xFF0000u); // top half red
    EXPECT_EQ(picture[(h - 10) * w + 10], 0x0000FFu); // bottom half blue

    // The next frame goes into the other buffer; without a new frame the
    // picture stays the one shown last, twice in a row.
    fill(window->backBuffer(), 480, 272, 0xFF00FF00, 0xFF00FF00);
    // The green frame already waits in the other buffer. Swapping without a new frame would bring
    // it up in one of the two rounds.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(window->present(true, false));
        picture = window->readPicture(w, h);
        EXPECT_EQ(picture[10 * w + 10], 0xFF0000u);
    }
    // Nothing is drawn in between: this shows the green frame filled before the loop, which the
    // two repeats must have left alone.
    ASSERT_TRUE(window->present(true, true));
    picture = window->readPicture(w, h);
    EXPECT_EQ(picture[10 * w + 10], 0x00FF00u);

    // No output: all grey.
    ASSERT_TRUE(window->present(false, false));
    picture = window->readPicture(w, h);
    EXPECT_EQ(picture[10 * w + 10], 0x808080u);
    // The centre is tested as well, so that grey at the edge alone does not pass.
    EXPECT_EQ(picture[(h / 2) * w + w / 2], 0x808080u);

    // A wider client area: the picture is centred between grey bars.
    window->present(true, false);
    resizeClient(*window, 960, 300);
    // Some drivers take the new size with the next window event.
    ASSERT_TRUE(eventually([&] {
        // Assigns the outer picture, w and h, so the checks below use the reading that passed. The
        // size is compared first, which keeps the pixel index inside the picture while the old
        // size is still in force.
        picture = window->readPicture(w, h);
        return w == 960 && h == 300 && picture[150 * w + 959] == 0x808080u;
    }));
    EXPECT_EQ(picture[150 * w + 100], 0x808080u); // left bar
    EXPECT_EQ(picture[150 * w + 214], 0x808080u);
    // The picture covers columns 215 to 743. Columns 216 and 742 lie one pixel inside its edges,
    // while 214 and 744 are the nearest columns of the bars.
    EXPECT_EQ(picture[10 * w + 216], 0x00FF00u); // the picture
    EXPECT_EQ(picture[290 * w + 742], 0x00FF00u);
    EXPECT_EQ(picture[150 * w + 215 + 529], 0x808080u); // right bar
    EXPECT_EQ(picture[150 * w + 959], 0x808080u);

    // A screen without pixels shows grey.
    window->setSize(0, 272);
    // A width of 0 leaves no pixels to fill, so nothing is drawn first. Present still has to
    // succeed and paint the client area, which keeps its own size.
    ASSERT_TRUE(window->present(true, true));
    picture = window->readPicture(w, h);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture[(h / 2) * w + w / 2], 0x808080u);
}

TEST(EmulatorWindow, MouseTouchesPointZeroInsideThePictureOnly)
{
    System system;
    std::unique_ptr<SdlWindowOutput> window = SdlWindowOutput::create(system);
    ASSERT_TRUE(window);
    // Guards calls, which the callbacks fill while this thread reads its size.
    std::mutex mutex;
    std::vector<std::string> calls;
    window->setTouchCallback([&](int index, int x, int y, int pressure) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("touch " + std::to_string(index) + " " + std::to_string(x) + " " + std::to_string(y) + " "
            + std::to_string(pressure));
    });
    window->setReleaseCallback([&](int index) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("release " + std::to_string(index));
    });
    auto count = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    };
    // Makes the client area wider than the picture, so that there are bars to press in.
    resizeClient(*window, 960, 300);
    const uint32_t id = window->windowId();

    pushButton(id, 480, 150, true); // ignored: the mouse is off
    // The ignored press has to be handled before the mouse is switched on, or it would count as a
    // touch after all.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(count(), 0u);
    window->setMouseEnabled(true);
    pushButton(id, 480, 150, true);
    // Each event is reported even when nothing is pressed any more: the press in the bar gives one
    // release and the button going up gives a second. The first press maps to 240, 136 as in the
    // letterbox test.
    pushButton(id, 100, 150, true); // a press in the bar releases
    pushButton(id, 300, 20, false);
    ASSERT_TRUE(eventually([&] { return count() >= 3; }));
    // Time for a surplus callback to arrive, which the exact comparison below would then reveal.
    std::this_thread::sleep_for(50ms);
    // Taken only after the last use of count, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 0 240 136 0", "release 0", "release 0"}));
}

TEST(EmulatorWindow, CloseMakesPresentFailWhileTheWindowStays)
{
    System system;
    std::unique_ptr<SdlWindowOutput> window = SdlWindowOutput::create(system);
    ASSERT_TRUE(window);
    fill(window->backBuffer(), 480, 272, 0xFF123456, 0xFF123456);
    ASSERT_TRUE(window->present(true, true));
    pushWindowEvent(window->windowId(), SDL_WINDOWEVENT_CLOSE);
    // The close event only sets a request, and does so on the window thread, hence the wait before
    // present is tried.
    ASSERT_TRUE(eventually([&] { return window->closeRequested(); }));
    // Fails even with a new frame on offer. This is how the caller learns of the close, while the
    // window itself stays until its owner destroys it.
    EXPECT_FALSE(window->present(true, true));
    int w = 0, h = 0;
    const std::vector<uint32_t> picture = window->readPicture(w, h);
    ASSERT_EQ(w, 480);
    EXPECT_EQ(picture[100 * w + 100], 0x123456u); // the picture stays
}

TEST(EmulatorWindow, WindowsShareOneThreadThatEndsWithTheLast)
{
    System system;
    std::unique_ptr<SdlWindowOutput> first = SdlWindowOutput::create(system);
    std::unique_ptr<SdlWindowOutput> second = SdlWindowOutput::create(system);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->windowId(), second->windowId());
    // One user for each window. The exact count holds only if no window of an earlier test is
    // still alive.
    EXPECT_EQ(WindowThread::users(), 2);
    // One thread of that name (some video drivers start helper threads from
    // it, which inherit its name: those are not counted).
    EXPECT_GE(windowThreads(), 1);
    pid_t windowThreadId = 0;
    // The id is taken on the window thread itself and kept, so that its end can be looked up after
    // the last window has gone.
    WindowThread::runSync([&] { windowThreadId = gettid(); });
    // These are 15 characters, the most Linux keeps of a thread name, and the final space is one
    // of them.
    EXPECT_EQ(threadName(windowThreadId), "VX1XXEMU Win32 ");
    first.reset();
    EXPECT_TRUE(WindowThread::running());
    fill(second->backBuffer(), 480, 272, 0xFF010203, 0xFF010203);
    EXPECT_TRUE(second->present(true, true));
    second.reset();
    // No waiting is allowed here: destroying the last window must return only after the thread has
    // stopped.
    EXPECT_FALSE(WindowThread::running());
    EXPECT_EQ(threadName(windowThreadId), ""); // ended

    // A new user starts it again.
    std::unique_ptr<SdlWindowOutput> third = SdlWindowOutput::create(system);
    ASSERT_TRUE(third);
    EXPECT_TRUE(WindowThread::running());
}

TEST(EmulatorWindow, ClosingWithFramesInFlightFreesNothingInUse)
{
    System system;
    // Repeated because the outcome depends on how the two threads happen to interleave.
    for (int round = 0; round < 20; ++round) {
        std::unique_ptr<SdlWindowOutput> window = SdlWindowOutput::create(system);
        ASSERT_TRUE(window);
        for (int frame = 0; frame < 4; ++frame) {
            // Still fits after the size changes below: frame 3 writes 480 x 272 pixels while the
            // window's size is 482 x 272.
            fill(window->backBuffer(), 480, 272, 0xFF000000u | uint32_t(frame), 0xFF000000u);
            window->present(true, true);
            // Changes the size right after a present, when the window thread may still be reading
            // the buffer just handed over.
            window->setSize(480 + frame, 272);
        }
        // Destroyed with a present still queued: it runs before the window goes.
    }
}

TEST(EmulatorWindow, WithoutADisplayNoWindowIsMade)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the text that getenv pointed to; afterwards driver
    // serves only as a null test.
    const std::string saved = driver ? driver : "";
    // SDL reads this variable when its video part starts, so the test needs no other window alive,
    // whose running driver would be used instead.
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    std::vector<std::string> log;
    System system;
    system.setLogCallback([&](int, const char* message) { log.push_back(message); });
    EXPECT_FALSE(SdlWindowOutput::create(system));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("The emulator window cannot be shown"), std::string::npos) << log[0];
    // A failed create must give back its use of the window thread, or the thread would outlive it.
    EXPECT_FALSE(WindowThread::running());
    if (driver)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

TEST(EmulatorKeyboard, SdlKeysMapToThePcScanCodes)
{
    // Keys of the extended group carry the PC code with bit 7 set: up is 0x48 | 0x80 = 0xC8 and
    // right Ctrl is 0x1D | 0x80 = 0x9D. Keys without a mapping give 0.
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_F3, KeyboardInput::KEY_F3},
        {SDL_SCANCODE_F6, KeyboardInput::KEY_F6},
        {SDL_SCANCODE_F7, KeyboardInput::KEY_F7},
        {SDL_SCANCODE_F8, KeyboardInput::KEY_F8},
        {SDL_SCANCODE_KP_MINUS, KeyboardInput::KEY_KEYPAD_MINUS},
        {SDL_SCANCODE_KP_PLUS, KeyboardInput::KEY_KEYPAD_PLUS},
        {SDL_SCANCODE_KP_DIVIDE, KeyboardInput::KEY_KEYPAD_DIVIDE},
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_F13, 0},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setOneScanCode(c.first), c.second) << SDL_GetScancodeName(c.first);
}

TEST(EmulatorKeyboard, KeysChangeAtEachPollAndFocusLossReleasesThem)
{
    System system;
    std::unique_ptr<SdlWindowOutput> window = SdlWindowOutput::create(system);
    ASSERT_TRUE(window);
    // Holds a snapshot of the window's key states that changes only in update.
    SdlKeyboardInput keyboard(window->keys());
    const uint32_t id = window->windowId();

    pushKey(id, SDL_SCANCODE_F3, true);
    pushKey(id, SDL_SCANCODE_KP_DIVIDE, true);
    // A separate copy, so the test can wait for the events without updating the keyboard.
    std::array<uint8_t, 256> seen{};
    ASSERT_TRUE(eventually([&] {
        window->keys().copyTo(seen);
        // 0xB5 is the keypad's divide key and 0x80 marks it as down. It was pushed after F3, so by
        // then F3 has been handled too.
        return seen[0xB5] == 0x80;
    }));
    // Read only at the polls: nothing is down until the next update.
    EXPECT_FALSE(keyboard.isKeyDown(KeyboardInput::KEY_F3));
    keyboard.update();
    EXPECT_TRUE(keyboard.isKeyDown(KeyboardInput::KEY_F3));
    EXPECT_TRUE(keyboard.isKeyDown(KeyboardInput::KEY_KEYPAD_DIVIDE));
    EXPECT_FALSE(keyboard.isKeyDown(KeyboardInput::KEY_F8));
    // Codes outside 0 to 255 count as not pressed and must not index the table.
    EXPECT_FALSE(keyboard.isKeyDown(-1));
    EXPECT_FALSE(keyboard.isKeyDown(256));

    pushKey(id, SDL_SCANCODE_F3, false);
    // The update belongs inside the condition: without it the snapshot would never change and the
    // wait would time out.
    ASSERT_TRUE(eventually([&] {
        keyboard.update();
        return !keyboard.isKeyDown(KeyboardInput::KEY_F3);
    }));
    EXPECT_TRUE(keyboard.isKeyDown(KeyboardInput::KEY_KEYPAD_DIVIDE));

    // Losing the focus releases every key held.
    pushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(eventually([&] {
        keyboard.update();
        return !keyboard.isKeyDown(KeyboardInput::KEY_KEYPAD_DIVIDE);
    }));
    // Events of another window do not reach this one.
    pushKey(id + 100, SDL_SCANCODE_F8, true);
    // Pushed after the other window's F8 as a marker: once F7 shows, F8 has been handled as well,
    // which gives its absence below a meaning.
    pushKey(id, SDL_SCANCODE_F7, true);
    ASSERT_TRUE(eventually([&] {
        keyboard.update();
        return keyboard.isKeyDown(KeyboardInput::KEY_F7);
    }));
    EXPECT_FALSE(keyboard.isKeyDown(KeyboardInput::KEY_F8));
}

namespace {

// Starts an emulator and takes it down again. With a host main, run blocks until that main ends
// and so gets a thread of its own; without one it is called directly. Other threads hold this
// object's address, so it has to stay where it was built.
struct RunningEmulator
{
    explicit RunningEmulator(uint32_t flags, QB2XXEMU_MainCallback main = nullptr, void* context = nullptr)
    {
        QB2XXEMU_EmulatorParameters p;
        // Fills the whole structure, so the test's own settings have to come after it.
        QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, 0x815);
        p.flags = flags;
        p.mainCallback = main;
        p.userContext = context;
        if (main) {
            // run stores the emulator before it starts the host's main: the
            // host's main, wrapped, says when it has started, and so
            // publishes the stored emulator to this thread.
            hostMain = main;
            hostContext = context;
            p.mainCallback = &RunningEmulator::startedMain;
            p.userContext = this;
            // The parameters are copied because p ends with the constructor, while run writes the
            // emulator straight into the member. Member initialisers have run before this body, so
            // started is false when the thread begins.
            runner = std::thread([this, p] { QB2XXEMU_run(QB2XXEMU_VERSION_API, &emulator, &p); });
            eventually([this] { return started.load(std::memory_order_acquire); });
        } else {
            QB2XXEMU_run(QB2XXEMU_VERSION_API, &emulator, &p);
        }
    }
    ~RunningEmulator()
    {
        // Not joinable when there was no host main or when the test has already joined; then only
        // destroy is left to do.
        if (runner.joinable()) {
            // Stop comes before join, since a host main that loops while the emulator runs would
            // otherwise keep join waiting. Destroy comes last, when the runner no longer uses the
            // emulator.
            QB2XXEMU_stop(emulator);
            runner.join();
        }
        QB2XXEMU_destroy(emulator);
    }
    ChipEmulator& chip() { return *static_cast<ChipEmulator*>(emulator); }

    static void startedMain(QB2XXEMU_Emulator* e, void* self)
    {
        auto* running = static_cast<RunningEmulator*>(self);
        // Set before the host's main is entered, because that may not return until it is stopped.
        // The release store pairs with the acquire load in the constructor.
        running->started.store(true, std::memory_order_release);
        running->hostMain(e, running->hostContext);
    }

    QB2XXEMU_Emulator* emulator = nullptr;
    std::thread runner;
    QB2XXEMU_MainCallback hostMain = nullptr;
    void* hostContext = nullptr;
    std::atomic<bool> started{false};
};

// Window ids are small numbers counted from 1 in each process.
void pushKeyToEveryWindow(SDL_Scancode code, bool down)
{
    // The emulator's window id is not known here, so ids 1 to 15 are all tried; a window ignores
    // events that carry another id.
    for (uint32_t id = 1; id < 16; ++id)
        pushKey(id, code, down);
}

} // namespace

TEST(EmulatorKeyboard, TheDebugKeysArePolledOnTheEmulatorsWindow)
{
    RunningEmulator run(QB2XXEMU_FLAG_KEYBOARD | QB2XXEMU_FLAG_DEBUG_KEYS | QB2XXEMU_FLAG_COPROCESSOR);
    GraphicsProcessor& graphics = *run.chip().graphics();
    EXPECT_EQ(graphics.debugMode(), 0);
    pushKeyToEveryWindow(SDL_SCANCODE_F3, true);
    ASSERT_TRUE(eventually([&] { return graphics.debugMode() == 1; }));
    std::this_thread::sleep_for(100ms); // held over several polls: acts once
    EXPECT_EQ(graphics.debugMode(), 1);
    pushKeyToEveryWindow(SDL_SCANCODE_F3, false);
    // At least one poll must see the key up in this time, or the second press would look like the
    // first still held.
    std::this_thread::sleep_for(50ms);
    pushKeyToEveryWindow(SDL_SCANCODE_F3, true);
    ASSERT_TRUE(eventually([&] { return graphics.debugMode() == 2; }));
}

namespace {

// Shared between the host's main on the runner thread and the test, hence the atomics.
struct MainContext
{
    std::atomic<uint32_t> frames{0};
    std::atomic<bool> returned{false};
};

// The host's main: starts the pixel clock, then polls the frame counter
// until the emulator asks it to end.
void loopWhileRunning(QB2XXEMU_Emulator* emulator, void* context)
{
    auto& c = *static_cast<MainContext*>(context);
    HostSpi::write32(emulator, 0x302070, 255);
    // The loop leaves by itself once the emulator stops running; nothing breaks it off from
    // outside.
    while (QB2XXEMU_isRunning(emulator)) {
        c.frames = HostSpi::read32(emulator, 0x302004);
        std::this_thread::sleep_for(1ms);
    }
    // Set after the last use of the emulator, so the test can tell a normal return from a thread
    // that was cut short.
    c.returned = true;
}

} // namespace

TEST(EmulatorWindow, ClosingTheWindowEndsTheHostsMainCooperatively)
{
    // Declared before the emulator, so it is still there when the destructor of run waits for the
    // thread that uses it.
    MainContext context;
    RunningEmulator run(QB2XXEMU_FLAG_COPROCESSOR | QB2XXEMU_FLAG_MOUSE, loopWhileRunning, &context);
    ASSERT_TRUE(run.emulator);
    // Two frames show that the host's main is really looping before the window is closed.
    ASSERT_TRUE(eventually([&] { return context.frames >= 2; }));
    for (uint32_t id = 1; id < 16; ++id)
        pushWindowEvent(id, SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(eventually([&] { return context.returned.load(); }, 10000ms));
    // After this the runner is no longer joinable, so the destructor skips stop and join. The
    // emulator itself stays valid until destroy, which the two checks below depend on.
    run.runner.join(); // run returns: every thread ended
    EXPECT_FALSE(QB2XXEMU_isRunning(run.emulator));
    EXPECT_FALSE(run.chip().threadsLeftRunning());
}
