/*
 * Finds the emulator's window on an X display by title, process id and visibility, and copies its
 * contents out as opaque 32-bit pixels. find() searches the window tree from the root down, and
 * its result is what grab() takes. Both hold a QuietErrors while they talk to the server, because
 * the window can vanish between two requests. A failure then shows as 0 or as an empty vector.
 */
#include "EmulatorWindowX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace EmulatorWindowX11 {
namespace {

// Windows come and go while a test looks at them (the program makes its
// window anew, or ends): an X error on a window that has gone must not end
// the test process, as Xlib's default handler would. Errors are noted while
// one of these is alive and the call reports them as a failure.
int g_LastError = 0;

// Xlib passes no user data to an error handler, so the code is left in a global. Xlib ignores the
// return value.
int noteError(Display*, XErrorEvent* event)
{
    g_LastError = event->error_code;
    return 0;
}

class QuietErrors
{
public:
    explicit QuietErrors(Display* display)
        : m_Display(display)
    {
        // Requests are queued, so an error can arrive long after its call. The sync lets errors of
        // earlier requests reach the previous handler before this one is installed.
        XSync(m_Display, False);
        g_LastError = 0;
        m_Previous = XSetErrorHandler(noteError);
    }
    ~QuietErrors()
    {
        // Errors still on their way must arrive while the quiet handler is in place, so the sync
        // comes before the old one is restored.
        XSync(m_Display, False);
        XSetErrorHandler(m_Previous);
    }
    bool failed()
    {
        XSync(m_Display, False);
        return g_LastError != 0;
    }

private:
    Display* m_Display;
    XErrorHandler m_Previous;
};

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
    // With True the atom is only looked up, not created. If no program has made it, no window can
    // carry the property, and -1 matches no process.
    Atom const pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return -1;
    Atom type;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    long pid = -1;
    // Zero means success here. A window without the property also succeeds but with a count of 0,
    // so the count is checked before the value is read as an unsigned long, the form in which Xlib
    // returns 32-bit items.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == 0
        && data && count == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Searches depth first and stops at the first match. It looks below the top level because a window
// manager may wrap a program's window in one of its own. A window that has gone gives no children
// and so 0.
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
        if (windowName(display, children[i]) == "QB2XX Emulator" && windowPid(display, children[i]) == pid
            && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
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
    QuietErrors quiet(display);
    return findBelow(display, DefaultRootWindow(display), pid);
}

std::vector<uint32_t> grab(Display* display, unsigned long window, int& width, int& height)
{
    XWindowAttributes attributes;
    std::vector<uint32_t> pixels;
    // Set before anything can fail, so an early return leaves a size of 0 by 0 with the empty
    // vector.
    width = height = 0;
    QuietErrors quiet(display);
    if (!XGetWindowAttributes(display, window, &attributes) || quiet.failed())
        return pixels;
    XImage* image
        = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image || quiet.failed()) {
        if (image)
            XDestroyImage(image);
        return pixels;
    }
    width = attributes.width;
    height = attributes.height;
    pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long const p = XGetPixel(image, x, y);
            // Dividing by the mask scales a channel to 0 to 255 whatever its width and position.
            // With a red mask of 0xF800, the value 0x8000 gives 131 and a full channel gives 255.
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
