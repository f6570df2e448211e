#pragma once

#include <cstdint>

namespace qb2xxemu {

// A sound sink polled by the audio thread: every 10 ms it asks for the free
// part of the device buffer, the mixer fills it and hands it back. Samples
// are signed 16-bit, interleaved by channel.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // The device's mix rate in Hz.
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The free part of the device buffer: samples = null when there is no
    // room (or no device); otherwise frames > 0 frames may be written.
    virtual void beginBuffer(int16_t*& samples, uint32_t& frames) = 0;
    // Hands back the frames granted by the last beginBuffer.
    virtual void endBuffer() = 0;
};

} // namespace qb2xxemu
