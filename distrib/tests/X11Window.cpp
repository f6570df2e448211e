/*
 * Finds, reads and operates another process's window through Xlib. Finding and reading are left to
 * EmulatorWindowX11; the mouse input and the close request are synthetic events sent to the
 * window, so the real pointer stays where it is. Both senders flush at the end, since Xlib
 * otherwise holds requests back in its buffer.
 */
#include "X11Window.h"

#include "EmulatorWindowX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace X11Window {
namespace {

// Xlib's own handler would print the error and end the test program.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0; // windows may vanish while the tree is walked
}

} // namespace

_XDisplay* openDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler(ignoreErrors);
    return display;
}

void closeDisplay(_XDisplay* display)
{
    if (display)
        XCloseDisplay(display);
}

Id find(Display* display, long pid)
{
    return EmulatorWindowX11::find(display, pid);
}

QImage grab(Display* display, Id window)
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> const pixels = EmulatorWindowX11::grab(display, window, width, height);
    if (pixels.empty())
        return QImage();
    QImage picture(width, height, QImage::Format_RGB32);
    // The source rows follow one another without gaps: with a width of 480, row 2 starts at pixel
    // 960.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + size_t(y) * width, width, reinterpret_cast<uint32_t*>(picture.scanLine(y)));
    return picture;
}

void mouseButton(Display* display, Id window, int x, int y, bool pressed)
{
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = display;
    motion.xmotion.window = window;
    motion.xmotion.root = DefaultRootWindow(display);
    motion.xmotion.x = x;
    motion.xmotion.y = y;
    motion.xmotion.same_screen = True;
    // X reports the buttons as they were just before an event, so the first button counts as down
    // for a release but not for a press.
    motion.xmotion.state = pressed ? 0 : Button1Mask;
    XSendEvent(display, window, True, PointerMotionMask, &motion);
    XEvent event{};
    event.xbutton.type = pressed ? ButtonPress : ButtonRelease;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.xbutton.state = pressed ? 0 : Button1Mask;
    XSendEvent(display, window, True, pressed ? ButtonPressMask : ButtonReleaseMask, &event);
    XFlush(display);
}

void close(Display* display, Id window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The window is only asked to close: its program gets the message and acts on it itself.
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace X11Window
