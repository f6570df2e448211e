#pragma once

#include "DesktopProgram.h"
#include "X11Window.h"

#include <QImage>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <string>

// A desktop program run with the emulator's own window on an X display:
// started in its folder with SDL drawing there, its window found by title
// and process id, read back until a picture shows what is awaited, and
// closed as a window manager would. A program still running at the end is
// killed.
class EmulatorWindowRun
{
public:
    using Display = std::unique_ptr<_XDisplay, void (*)(_XDisplay*)>;
    // The X display of $DISPLAY, closed when the pointer goes; null, with
    // the reason in `whyNot`, when there is none to show a window on.
    static Display openDisplay(std::string& whyNot);

    explicit EmulatorWindowRun(_XDisplay* display);
    ~EmulatorWindowRun();

    // True once the program's window appeared (within 30 seconds).
    bool start(QString const& binary, QString const& folder);
    // Reads the window back until a picture satisfies the condition (within
    // 30 seconds); `picture` holds the last one read either way.
    bool waitForPicture(std::function<bool(QImage const&)> const& condition, QImage& picture);
    // The mouse's first button pressed or released at a point of the window.
    void mouseButton(int x, int y, bool pressed);
    // Asks the window to close; true when the program then ended by itself.
    bool close();
    QProcess& process() { return m_Process; }

    // The picture's pixels without their alpha.
    static Frame frame(QImage const& picture);

private:
    _XDisplay* m_Display;
    QProcess m_Process;
    X11Window::Id m_Window = 0;
};
