#pragma once

#include <cstdint>
#include <vector>

// Xlib's display, without Xlib's macros in the tests' sources.
struct _XDisplay;

// The emulator's own window on an X display, for the tests that run a
// desktop-style program under Xvfb. Plain C++ and Xlib, so the Qt-free
// emulator tests use it as well as the widget libraries' tests.
namespace EmulatorWindowX11 {

// The viewable window titled "QB2XX Emulator" of the process, searched below
// the display's root window; 0 when there is none.
unsigned long find(_XDisplay* display, long pid);

// The window's client area as 0xFFRRGGBB pixels, row by row; empty (and
// width and height 0) when it cannot be read.
std::vector<uint32_t> grab(_XDisplay* display, unsigned long window, int& width, int& height);

} // namespace EmulatorWindowX11
