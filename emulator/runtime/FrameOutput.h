#pragma once

#include <cstdint>

namespace qb2xxemu {

// Where the frame loop renders and delivers frames: the host's graphics
// callback, or the emulator's own window.
class FrameOutput
{
public:
    virtual ~FrameOutput() = default;

    // The buffer to render the next frame into; it holds at least as many
    // rows of the generation's longest line as that line has pixels, so a
    // frame of any size the loop renders fits.
    virtual uint32_t* buffer() = 0;
    // Rows run bottom-up (row 0 at the bottom of the picture).
    virtual bool bottomUp() const = 0;
    // The size of the frames that follow (width and height already limited).
    virtual void setSize(uint32_t width, uint32_t height) = 0;
    // Hands the buffer on. output: the pixel clock runs. rendered: the
    // buffer was rendered during this tick. False when the output has ended
    // (the window was closed, the callback answered 0).
    virtual bool deliver(bool output, uint32_t width, uint32_t height, int frameFlags, bool rendered) = 0;
};

} // namespace qb2xxemu
