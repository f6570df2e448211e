#include "runtime/WindowFrameOutput.h"

#include "runtime/WindowOutput.h"

namespace qb2xxemu {

WindowFrameOutput::WindowFrameOutput(WindowOutput& window)
    : m_window(window)
{ }

uint32_t* WindowFrameOutput::buffer()
{
    return m_window.backBuffer();
}

void WindowFrameOutput::setSize(uint32_t width, uint32_t height)
{
    m_window.setSize(width, height);
}

bool WindowFrameOutput::deliver(bool output, uint32_t, uint32_t, int, bool rendered)
{
    return m_window.present(output, rendered);
}

} // namespace qb2xxemu
