#pragma once

#include <QImage>

// Xlib's display, without Xlib's macros in the tests' sources.
struct _XDisplay;

// The emulator's own window on an X display, for the tests of desktop
// builds: found by its title and its program's process id, read back as a
// picture, asked to close as a window manager would.
namespace X11Window {

using Id = unsigned long;

// The display of $DISPLAY (errors of windows vanishing meanwhile ignored);
// null when there is none.
_XDisplay* openDisplay();
void closeDisplay(_XDisplay* display);
// The viewable window titled "QB2XX Emulator" of the process; 0 when none.
Id find(_XDisplay* display, long pid);
// The window's client area; a null image when it cannot be read.
QImage grab(_XDisplay* display, Id window);
// Sends the window the pointer's move to a point of it and a press (or
// release) of the first mouse button there.
void mouseButton(_XDisplay* display, Id window, int x, int y, bool pressed);
// Sends WM_DELETE_WINDOW.
void close(_XDisplay* display, Id window);

} // namespace X11Window
