/*
 * Runs a program with its SDL window on an X display and drives that window from outside. The
 * display is borrowed and has to outlive the object. start() launches the process and finds the
 * window whose id the other calls use, so it must succeed first; waitForPicture() may replace that
 * id. Both waits poll through one helper.
 */
#include "EmulatorWindowRun.h"

#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Tests the condition at once and then about every 20 ms. The deadline is looked at only after a
// failed test, so a slow condition can overrun the 30 seconds.
bool eventually(std::function<bool()> const& condition)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

EmulatorWindowRun::Display EmulatorWindowRun::openDisplay(std::string& whyNot)
{
    char const* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        whyNot = "no display (run under xvfb-run for this test)";
        // A unique_ptr does not call its deleter for null, so the close function never sees a null
        // display.
        return Display(nullptr, &X11Window::closeDisplay);
    }
    Display display(X11Window::openDisplay(), &X11Window::closeDisplay);
    if (!display)
        whyNot = std::string("the display ") + name + " cannot be opened";
    return display;
}

EmulatorWindowRun::EmulatorWindowRun(_XDisplay* display)
    : m_Display(display)
{ }

EmulatorWindowRun::~EmulatorWindowRun()
{
    // Does nothing when the program has already ended, as after a successful close().
    if (m_Process.state() != QProcess::NotRunning) {
        m_Process.kill();
        m_Process.waitForFinished(10000);
    }
}

bool EmulatorWindowRun::start(QString const& binary, QString const& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    m_Process.setProcessEnvironment(environment);
    m_Process.setWorkingDirectory(folder);
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    m_Process.start(binary, QStringList());
    if (!m_Process.waitForStarted(30000))
        return false;
    // The search needs the process id, which exists only once the process has started; the window
    // itself appears later, hence the polling.
    return eventually([this] {
        m_Window = X11Window::find(m_Display, long(m_Process.processId()));
        return m_Window != 0;
    });
}

bool EmulatorWindowRun::waitForPicture(std::function<bool(QImage const&)> const& condition, QImage& picture)
{
    return eventually([&] {
        picture = X11Window::grab(m_Display, m_Window);
        // A window that has gone (the program made its window anew) is
        // looked for again.
        if (picture.isNull()) {
            // The old id is kept when no window is found. This attempt fails either way, and the
            // next one grabs from the new window.
            if (X11Window::Id const again = X11Window::find(m_Display, long(m_Process.processId())))
                m_Window = again;
            return false;
        }
        return condition(picture);
    });
}

void EmulatorWindowRun::mouseButton(int x, int y, bool pressed)
{
    X11Window::mouseButton(m_Display, m_Window, x, y, pressed);
}

bool EmulatorWindowRun::close()
{
    X11Window::close(m_Display, m_Window);
    return m_Process.waitForFinished(30000);
}

Frame EmulatorWindowRun::frame(QImage const& picture)
{
    Frame f;
    f.width = picture.width();
    f.height = picture.height();
    // Row by row, the order Frame::at() expects. The mask drops the alpha, so 0xFF202830 becomes
    // 0x202830 and compares equal to a plain colour.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            f.pixels.push_back(picture.pixel(x, y) & 0xFFFFFF);
    return f;
}
