#pragma once

#include <atomic>
#include <cstdint>

namespace qb2xxemu {

class AudioOutput;
class AudioProcessor;
class Memory;

// Sample playback and the mixer: plays the sample buffer the playback
// registers describe (8-bit linear, µ-law or IMA ADPCM, low nibble first)
// at its rate, runs the synthesizer at its fixed 48 kHz, resamples both to
// the output's rate and sums them, saturating, into every channel.
//
// The audio registers are read and written directly in chip memory. start()
// may come from any thread; tick() and mix() run on the audio thread.
class AudioRender
{
public:
    AudioRender(AudioOutput& output, Memory& memory, AudioProcessor& processor);

    // Playback starts (from REG_SAMPLE_ADDRESS) at the next playback step.
    void start() { m_startPending.store(true, std::memory_order_release); }
    // Fills the free part of the output's buffer.
    void tick();
    // frames frames of output().channels() interleaved samples.
    void mix(int16_t* buffer, uint32_t frames);

private:
    int32_t playbackStep();
    int32_t decodeAdpcm(int nibble, int volume);

    AudioOutput& m_output;
    Memory& m_memory;
    AudioProcessor& m_processor;
    const uint32_t m_addressMask;

    const double m_synthPeriod;
    double m_synthTime = 0;
    int16_t m_synthPrevious = 0;
    int16_t m_synthCurrent = 0;
    double m_playbackTime = 0;
    int16_t m_playbackPrevious = 0;
    int16_t m_playbackCurrent = 0;
    bool m_highNibble = false;
    int32_t m_predictor = 0;
    int32_t m_stepIndex = 0;
    std::atomic<bool> m_startPending{false};
};

} // namespace qb2xxemu
