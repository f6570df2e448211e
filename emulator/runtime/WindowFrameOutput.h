#pragma once

#include "runtime/FrameOutput.h"

namespace qb2xxemu {

class WindowOutput;

// Frames rendered straight into the emulator window's bottom-up back buffer
// and presented there.
class WindowFrameOutput : public FrameOutput
{
public:
    explicit WindowFrameOutput(WindowOutput& window);

    uint32_t* buffer() override;
    bool bottomUp() const override { return true; }
    void setSize(uint32_t width, uint32_t height) override;
    bool deliver(bool output, uint32_t width, uint32_t height, int frameFlags, bool rendered) override;

private:
    WindowOutput& m_window;
};

} // namespace qb2xxemu
