#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qb2xxemu {

// The synthesizer's built-in data: the quarter-wave sine table, the
// single-cycle waveforms and envelopes of the ten instrument voices, and the
// percussive samples (12 kHz). Made once per process from formulas, so the
// sounds are ours and reproducible.
class SoundImage
{
public:
    static constexpr int VOICES = 10;
    static constexpr int PERCUSSION = 9;
    static constexpr int WAVE_SIZE = 256;

    struct Voice
    {
        std::array<int16_t, WAVE_SIZE> wave; // one cycle, full scale
        uint32_t length; // output samples until the voice ends
        uint32_t attack; // samples of the rising edge
        double decay; // envelope factor per sample after the attack
    };

    static const SoundImage& instance();

    // Entry i = the integer part of 32767 × sin(iπ/512), i = 0..256.
    const std::array<int16_t, 257>& quarterSine() const { return m_quarterSine; }
    const Voice& voice(int index) const { return m_voices[index]; }
    // One value per 12 kHz step; the sound lasts percussionLength samples.
    const std::vector<int16_t>& percussion(int index) const { return m_percussion[index]; }
    uint32_t percussionLength(int index) const { return m_percussionLength[index]; }

private:
    SoundImage();

    std::array<int16_t, 257> m_quarterSine{};
    std::array<Voice, VOICES> m_voices{};
    std::array<std::vector<int16_t>, PERCUSSION> m_percussion;
    std::array<uint32_t, PERCUSSION> m_percussionLength{};
};

} // namespace qb2xxemu
