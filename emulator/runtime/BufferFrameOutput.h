#pragma once

#include "runtime/FrameOutput.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace qb2xxemu {

// Frames rendered into a buffer of the emulator's own (16 MB, or 1 MB for
// the first generation) and handed to a callback. Without a callback the
// frames are rendered and dropped (a run without any output).
class BufferFrameOutput : public FrameOutput
{
public:
    // Returns false to end the output.
    using Callback
        = std::function<bool(bool output, const uint32_t* buffer, uint32_t width, uint32_t height, int frameFlags)>;

    BufferFrameOutput(std::size_t bytes, Callback callback);

    uint32_t* buffer() override { return m_buffer.get(); }
    bool bottomUp() const override { return false; }
    void setSize(uint32_t, uint32_t) override { }
    bool deliver(bool output, uint32_t width, uint32_t height, int frameFlags, bool rendered) override;

private:
    std::unique_ptr<uint32_t[]> m_buffer;
    Callback m_callback;
};

} // namespace qb2xxemu
