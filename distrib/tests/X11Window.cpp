#include "X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace X11Window {
namespace {

std::string windowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name)
        result = name;
    if (name)
        XFree(name);
    return result;
}

long windowPid(Display* display, Window window)
{
    Atom const pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return -1;
    Atom type;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == 0 &&
        data && count == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

Window findBelow(Display* display, Window parent, long pid)
{
    Window root;
    Window parentOut;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (windowName(display, children[i]) == "QB2XX Emulator" && windowPid(display, children[i]) == pid &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        else
            found = findBelow(display, children[i], pid);
    }
    if (children)
        XFree(children);
    return found;
}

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
    return findBelow(display, DefaultRootWindow(display), pid);
}

QImage grab(Display* display, Id window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return QImage();
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long const p = XGetPixel(image, x, y);
            auto const r = uint32_t((p & image->red_mask) * 255 / image->red_mask);
            auto const g = uint32_t((p & image->green_mask) * 255 / image->green_mask);
            auto const b = uint32_t((p & image->blue_mask) * 255 / image->blue_mask);
            picture.setPixel(x, y, qRgb(int(r), int(g), int(b)));
        }
    }
    XDestroyImage(image);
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
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace X11Window
