#include "EmulatorWindowX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace EmulatorWindowX11 {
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

} // namespace

unsigned long find(Display* display, long pid)
{
    return findBelow(display, DefaultRootWindow(display), pid);
}

std::vector<uint32_t> grab(Display* display, unsigned long window, int& width, int& height)
{
    XWindowAttributes attributes;
    std::vector<uint32_t> pixels;
    width = height = 0;
    if (!XGetWindowAttributes(display, window, &attributes))
        return pixels;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    width = attributes.width;
    height = attributes.height;
    pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long const p = XGetPixel(image, x, y);
            auto const r = uint32_t((p & image->red_mask) * 255 / image->red_mask);
            auto const g = uint32_t((p & image->green_mask) * 255 / image->green_mask);
            auto const b = uint32_t((p & image->blue_mask) * 255 / image->blue_mask);
            pixels[size_t(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    XDestroyImage(image);
    return pixels;
}

} // namespace EmulatorWindowX11
