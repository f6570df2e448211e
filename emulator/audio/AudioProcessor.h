#pragma once

#include <atomic>
#include <cstdint>

namespace qb2xxemu {

// The chip's sound synthesizer: plays one numbered sound effect at a time
// (waveforms, gated and modulated tones, keypad tones, instrument voices,
// percussion, level ramps) at a MIDI note's pitch, one 48 kHz sample per
// execute(). While an effect plays the trigger register's low byte reads
// 0xFF; when the effect ends (or the number is undefined) it reads 0 and the
// output holds its last sample.
//
// trigger() may come from any thread (a register write); everything else
// runs on the audio thread.
class AudioProcessor
{
public:
    static constexpr int RATE = 48000;

    AudioProcessor();
    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    // Starts the selected effect on the next execute().
    void trigger() { m_triggerMark.store(true, std::memory_order_release); }

    // One sample. sound: bits 7:0 the effect, bits 15:8 the note; read only
    // when a trigger is taken. volume 0..255 applies at once. The busy value
    // is written into *triggerRegister (may be null) whenever it changes.
    int16_t execute(uint8_t* triggerRegister, uint16_t sound, uint8_t volume);

    // 0xFFFF while an effect plays, 0 when idle.
    uint16_t busy() const { return m_busy; }

    // The synthesizer's sine: a 16-bit phase to a full-scale value; the first
    // half-turn is negative.
    static int16_t synthSine(uint16_t phase);
    // The phase step per 48 kHz sample of a MIDI note (0 counts as 60, the
    // range is limited to 21..108).
    static uint16_t noteIncrement(int note);
    // Samples until the effect ends by itself; 0 = never; -1 = not an effect.
    static int64_t effectLength(int effect);

private:
    void setBusy(uint16_t value, uint8_t* triggerRegister);
    void begin();
    int32_t nextRaw();

    std::atomic<bool> m_triggerMark{false};
    int16_t m_output = 0;
    uint16_t m_busy = 0;
    bool m_playing = false;
    bool m_startPending = false;
    int m_effect = 0;
    int m_note = 0;
    int64_t m_length = 0;
    uint32_t m_sample = 0;
    uint16_t m_phase = 0;
    uint16_t m_phase2 = 0;
    uint16_t m_increment = 0;
    uint16_t m_increment2 = 0;
    double m_envelope = 0;
};

} // namespace qb2xxemu
