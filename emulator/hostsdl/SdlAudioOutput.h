#pragma once

#include "audio/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qb2xxemu {

class System;

// The default sound device through SDL's audio queue: 16-bit stereo at the
// device's rate, about 100 ms kept queued. Without a device it stays silent
// and grants no buffer.
class SdlAudioOutput : public AudioOutput
{
public:
    static constexpr int PREFERRED_RATE = 48000;

    explicit SdlAudioOutput(System& system);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    int sampleRate() const override { return m_rate; }
    int channels() const override { return 2; }
    void beginBuffer(int16_t*& samples, uint32_t& frames) override;
    void endBuffer() override;

    bool hasDevice() const { return m_device != 0; }
    uint32_t bufferFrames() const { return m_bufferFrames; }

private:
    bool m_subsystem = false;
    uint32_t m_device = 0;
    int m_rate = PREFERRED_RATE;
    uint32_t m_bufferFrames = 0;
    uint32_t m_granted = 0;
    std::vector<int16_t> m_buffer;
};

} // namespace qb2xxemu
