/*
 * Holds a zero-filled pixel buffer and passes each delivered frame to the callback, returning its
 * answer, or true when there is no callback.
 */
#include "runtime/BufferFrameOutput.h"

namespace qb2xxemu {

BufferFrameOutput::BufferFrameOutput(std::size_t bytes, Callback callback)
    : m_buffer(new uint32_t[bytes / sizeof(uint32_t)]())
    , m_callback(std::move(callback))
{ }

bool BufferFrameOutput::deliver(bool output, uint32_t width, uint32_t height, int frameFlags, bool)
{
    return m_callback ? m_callback(output, m_buffer.get(), width, height, frameFlags) : true;
}

} // namespace qb2xxemu
