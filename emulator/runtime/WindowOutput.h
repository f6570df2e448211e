#pragma once

#include <cstdint>
#include <functional>

namespace qb2xxemu {

// The emulator's own window (title "QB2XX Emulator"), used when the host
// gives no graphics callback: it shows every frame letterboxed and turns
// the left mouse button into touch point 0.
//
// This is the seam the window layer plugs into; HostParts makes the
// window. Until a window layer exists no window is made and such runs
// render without showing anything.
class WindowOutput
{
public:
    using TouchCallback = std::function<void(int index, int x, int y, int pressure)>;
    using ReleaseCallback = std::function<void(int index)>;

    virtual ~WindowOutput() = default;

    // The buffer the next frame is rendered into, rows bottom-up; it holds at
    // least 2048 × 2048 pixels.
    virtual uint32_t* backBuffer() = 0;
    // Shows a frame: the back buffer when newFrame, else the one shown last;
    // a grey picture when not showFrame. False once the window was closed.
    virtual bool present(bool showFrame, bool newFrame) = 0;
    virtual void setSize(uint32_t width, uint32_t height) = 0;
    virtual void setMouseEnabled(bool enabled) = 0;
    virtual void setTouchCallback(TouchCallback callback) = 0;
    virtual void setReleaseCallback(ReleaseCallback callback) = 0;
};

} // namespace qb2xxemu
