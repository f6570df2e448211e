#include "EmulatorWindowX11.h"
#include "PngWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

// The desktop-style host program on a real X display: its window shows the
// picture its display list draws, and closing the window ends it cleanly.
// Runs only where a display is present (CTest gives it one with xvfb-run);
// elsewhere it is skipped.

using namespace std::chrono_literals;

namespace {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The program started with its own output file; killed if the test leaves
// it running.
class HostProcess
{
public:
    HostProcess(const std::string& program, const std::string& outputPath)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0)
                env.push_back(*e);
        }
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "60";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HostProcess()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    // The exit code, or -1 when it did not end in time.
    int wait(std::chrono::milliseconds timeout)
    {
        int status = 0;
        const bool ended = eventually([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeout);
        if (!ended)
            return -1;
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
};

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0; // windows may vanish while the tree is walked
}

} // namespace

TEST(WindowHostProgram, ShowsItsPictureInAWindowThatClosesCleanly)
{
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName)
        GTEST_SKIP() << "no display (run under xvfb-run for this test)";
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        GTEST_SKIP() << "the display " << displayName << " cannot be opened";
    XSetErrorHandler(ignoreXErrors);

    const std::string outputPath = std::string(QB2XXEMU_SCREENSHOT_DIR) + "/window-host-program.out";
    HostProcess host(QB2XXEMU_WINDOW_HOST_PROGRAM, outputPath);
    ASSERT_GT(host.pid(), 0);

    Window window = 0;
    ASSERT_TRUE(eventually(
        [&] {
            window = EmulatorWindowX11::find(display, host.pid());
            return window != 0;
        },
        20000ms))
        << "no window titled \"QB2XX Emulator\" appeared";

    // The picture: the chip's 480 × 272 screen fills the window it opened.
    int width = 0, height = 0;
    std::vector<uint32_t> picture;
    const bool drawn = eventually(
        [&] {
            picture = EmulatorWindowX11::grab(display, window, width, height);
            // A window that has gone (the program made its window anew) is
            // looked for again.
            if (picture.empty()) {
                if (Window const again = EmulatorWindowX11::find(display, host.pid()))
                    window = again;
                return false;
            }
            return width == 480 && height == 272 && picture[50 * width + 70] == 0xFFFF0000u;
        },
        20000ms);
    ASSERT_TRUE(qb2xxemu::test::PngWriter::write(
        std::string(QB2XXEMU_SCREENSHOT_DIR) + "/window-host-program.png", picture, uint32_t(width), uint32_t(height)));
    ASSERT_TRUE(drawn) << "window of " << width << "x" << height;
    struct Sample
    {
        int x, y;
        uint32_t colour;
    };
    const Sample samples[] = {
        {5, 5, 0xFF203040}, {470, 5, 0xFF203040}, {5, 265, 0xFF203040}, // clear colour
        {21, 21, 0xFFFF0000}, {118, 78, 0xFFFF0000}, {125, 50, 0xFF203040}, // red, top left
        {361, 193, 0xFF00FF00}, {458, 250, 0xFF00FF00}, {410, 185, 0xFF203040}, // green, bottom right
        {240, 136, 0xFFFFFFFF}, {240, 150, 0xFF203040}, // the point
    };
    for (const Sample& s : samples)
        EXPECT_EQ(picture[size_t(s.y) * width + s.x], s.colour) << s.x << "," << s.y;

    // Made wider, the window letterboxes the picture between grey bars
    // (215 pixels each at 960 × 300); moved to the corner, since only what
    // lies on the screen can be read back.
    XMoveResizeWindow(display, window, 0, 0, 960, 300);
    XFlush(display);
    const bool letterboxed = eventually(
        [&] {
            picture = EmulatorWindowX11::grab(display, window, width, height);
            return width == 960 && height == 300 && picture[150 * width + 100] == 0xFF808080u
                && picture[150 * width + 480] == 0xFFFFFFFFu;
        },
        20000ms);
    ASSERT_TRUE(
        qb2xxemu::test::PngWriter::write(std::string(QB2XXEMU_SCREENSHOT_DIR) + "/window-host-program-letterboxed.png",
            picture, uint32_t(width), uint32_t(height)));
    ASSERT_TRUE(letterboxed) << "window of " << width << "x" << height;
    for (int x : {0, 214, 215 + 529, 959})
        EXPECT_EQ(picture[150 * width + x], 0xFF808080u) << x;
    EXPECT_EQ(picture[290 * width + 216], 0xFF203040u);
    EXPECT_EQ(picture[30 * width + 215 + 60], 0xFFFF0000u);

    // Closing the window ends the program's main and every thread.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
    EXPECT_EQ(host.wait(20000ms), 0);
    std::ifstream output(outputPath);
    std::stringstream text;
    text << output.rdbuf();
    EXPECT_EQ(text.str(), "picture shown\nwindow closed\n");
    XCloseDisplay(display);
}
