/*
 * Synthesizes sound effects sample by sample from 16-bit phase counters, where 65536 is one full
 * turn. execute() takes a pending trigger, looks up the effect's length, lets begin() reset the
 * counters and choose the steps, and then scales one nextRaw() value by the volume per call. The
 * effect number selects the branch in effectLength(), begin() and nextRaw() alike, so a new effect
 * has to be added to each of them that concerns it. Sine, voice and percussion data come from the
 * shared SoundImage.
 */
#include "audio/AudioProcessor.h"

#include "audio/SoundImage.h"

#include <algorithm>
#include <cmath>

namespace qb2xxemu {

namespace {

constexpr double PI = 3.14159265358979323846;

// Phase steps for the notes 60 to 71; other octaves are shifted from these. The first, 355, gives
// 355 * 48000 / 65536, about 260 Hz.
constexpr uint16_t NOTE_BASE[12] = {355, 376, 398, 422, 448, 474, 502, 532, 564, 598, 634, 672};

// The step of a sine of the given frequency at 48 kHz.
uint16_t stepOf(double hz)
{
    // For example, 697 Hz gives 951.6, rounded to 952.
    return static_cast<uint16_t>(std::lround(hz * 65536.0 / AudioProcessor::RATE));
}

// The two tones of the keypad characters, low group then high group.
bool dtmfTones(int effect, double& low, double& high)
{
    static constexpr double LOW[4] = {697, 770, 852, 941};
    static constexpr double HIGH[3] = {1209, 1336, 1477};
    int row, column;
    if (effect == '*') {
        row = 3, column = 0;
    } else if (effect == '#') {
        row = 3, column = 2;
    } else if (effect == '0') {
        row = 3, column = 1;
    } else if (effect >= '1' && effect <= '9') {
        // Digits fill the rows from the left: '8' is 7 past '1', so row 2 and column 1, the tones
        // 852 and 1336 Hz.
        row = (effect - '1') / 3, column = (effect - '1') % 3;
    } else {
        return false;
    }
    low = LOW[row];
    high = HIGH[column];
    return true;
}

int16_t triangle(uint16_t phase)
{
    // The second half mirrors the first, so the wave rises from -32768 to 32766 and falls back,
    // never leaving 16 bits.
    const int f = phase < 0x8000 ? phase : 65535 - phase;
    return static_cast<int16_t>(2 * f - 32768);
}

// Samples of the beat effect's offset from the note: about 20.5 Hz.
constexpr uint16_t BEAT_OFFSET = 28;
constexpr uint32_t RAMP_DOWN_SAMPLES = 1024;
constexpr uint32_t RAMP_UP_SAMPLES = 1072;

} // namespace

// Builds the shared tables now if they do not exist yet, so that the first execute() does not have
// to do it on the audio thread.
AudioProcessor::AudioProcessor()
{
    SoundImage::instance();
}

int16_t AudioProcessor::synthSine(uint16_t phase)
{
    // Ten bits of phase remain: bit 9 picks the half-turn and its sign, bit 8 runs the quarter
    // table backwards. Phase 0x4000 gives p = 256 and i = 256, the table's peak, which is why the
    // table needs 257 entries; the result is -32767.
    const int p = phase >> 6;
    const int i = (p & 0x100) ? 256 - (p & 0xFF) : (p & 0xFF);
    const int v = SoundImage::instance().quarterSine()[i];
    return static_cast<int16_t>((p & 0x200) ? v : -v);
}

uint16_t AudioProcessor::noteIncrement(int note)
{
    if (note == 0)
        note = 60;
    note = std::clamp(note, 21, 108);
    const int offset = note - 60;
    // A modulo that stays in 0..11 for notes below 60. Note 21 has offset -39, so k = 9 and o =
    // -4, and the step is 598 >> 4 = 37. At the top, note 108 gives 355 << 4 = 5680, well within
    // 16 bits.
    const int k = ((offset % 12) + 12) % 12;
    const int o = (offset - k) / 12;
    const uint32_t base = NOTE_BASE[k];
    return static_cast<uint16_t>(o >= 0 ? base << o : base >> -o);
}

int64_t AudioProcessor::effectLength(int e)
{
    if (e <= 0x0F)
        return 0;
    // From 1000 samples for 0x10 up to 16000 for 0x1F.
    if (e <= 0x1F)
        return int64_t(e - 0x0F) * 1000;
    double low, high;
    if (dtmfTones(e, low, high))
        return 0;
    // 0x4A to 0x4F repeat the last voice; the percussion numbers above 0x58 do likewise. nextRaw()
    // must limit them the same way, or length and sound would not match.
    if (e >= 0x40 && e <= 0x4F)
        return SoundImage::instance().voice(std::min(e, 0x49) - 0x40).length;
    if (e >= 0x50 && e <= 0x5F)
        return SoundImage::instance().percussionLength(std::min(e, 0x58) - 0x50);
    if (e == 0x60)
        return RAMP_DOWN_SAMPLES + 2;
    if (e >= 0x61 && e <= 0x6F)
        return RAMP_UP_SAMPLES + 1;
    if (e >= 0xF0)
        return 0;
    return -1;
}

void AudioProcessor::setBusy(uint16_t value, uint8_t* triggerRegister)
{
    m_busy = value;
    if (triggerRegister)
        __atomic_store_n(triggerRegister, static_cast<uint8_t>(value & 0xFF), __ATOMIC_RELAXED);
}

int16_t AudioProcessor::execute(uint8_t* triggerRegister, uint16_t sound, uint8_t volume)
{
    bool startNow = false;
    // The exchange clears the mark, so several triggers before one call start a single effect.
    if (m_triggerMark.exchange(false, std::memory_order_acq_rel)) {
        // Raised before the number is known to be an effect; for an undefined one it drops to 0
        // again when the start is carried out.
        setBusy(0xFFFF, triggerRegister);
        m_effect = sound & 0xFF;
        m_note = sound >> 8;
        if (m_playing) {
            // A trigger that replaces a playing effect: this call holds the
            // last sample and the new effect starts with the next one.
            m_playing = false;
            m_startPending = true;
            return m_output;
        }
        startNow = true;
    } else if (m_startPending) {
        m_startPending = false;
        startNow = true;
    }
    if (startNow) {
        m_length = effectLength(m_effect);
        if (m_length < 0) {
            setBusy(0, triggerRegister);
            return m_output;
        }
        begin();
        m_playing = true;
    }
    if (!m_playing)
        return m_output;

    const int32_t raw = nextRaw();
    // Volume 255 scales by 32640 / 32768, so 32767 becomes 32639. The product stays below 2^31.
    m_output = static_cast<int16_t>((raw * (int32_t(volume) * 128)) >> 15);
    // nextRaw() has already counted this sample, so a length of 1000 plays samples 0 to 999 and
    // busy drops in the call that returns the last one. Length 0 never ends here.
    if (m_length > 0 && m_sample >= m_length) {
        m_playing = false;
        setBusy(0, triggerRegister);
    }
    return m_output;
}

void AudioProcessor::begin()
{
    m_sample = 0;
    m_phase = 0;
    m_phase2 = 0;
    m_envelope = 0;
    const int e = m_effect;
    m_increment = noteIncrement(m_note);
    m_increment2 = m_increment;
    double low, high;
    if (e == 0x09) {
        // The two steps lie 56 apart, so the tones beat at about 41 Hz. The smallest note step is
        // 37, so the subtraction stays positive.
        m_increment2 = static_cast<uint16_t>(m_increment + BEAT_OFFSET);
        m_increment = static_cast<uint16_t>(m_increment - BEAT_OFFSET);
    } else if (dtmfTones(e, low, high)) {
        m_increment = stepOf(low);
        m_increment2 = stepOf(high);
    } else if (e >= 0x40 && e <= 0x4F) {
        m_increment = m_increment >> 1; // the voices sound an octave lower
    }
}

int32_t AudioProcessor::nextRaw()
{
    const uint32_t n = m_sample++;
    const int e = m_effect;
    const SoundImage& image = SoundImage::instance();

    if (e >= 0x50 && e <= 0x5F) {
        const std::vector<int16_t>& data = image.percussion(std::min(e, 0x58) - 0x50);
        // Percussion data runs at 12 kHz, so each value is held for four samples.
        const size_t step = n / 4;
        return step < data.size() ? data[step] : 0;
    }
    if (e == 0x60) {
        // Falls along a half cosine from near 0 to -32768, reached at the 1024th sample and held
        // for the two left. The ramp up below goes the other way and ends at 0.
        const uint32_t k = std::min(n + 1, RAMP_DOWN_SAMPLES);
        return static_cast<int32_t>(-32768.0 * (1.0 - std::cos(PI * k / RAMP_DOWN_SAMPLES)) / 2.0);
    }
    if (e >= 0x61 && e <= 0x6F) {
        const uint32_t k = std::min(n + 1, RAMP_UP_SAMPLES);
        return static_cast<int32_t>(-32768.0 * (1.0 + std::cos(PI * k / RAMP_UP_SAMPLES)) / 2.0);
    }
    // A fixed tone of 48 samples per turn, 1 kHz, whatever the note.
    if (e >= 0xF0)
        return synthSine(static_cast<uint16_t>(((n + 1) % 48) * 65536 / 48));

    uint16_t increment = m_increment;
    // Effect 0x07 switches between the note and its octave every 16384 samples; 0x08 steps through
    // 1, 2, 3 and 4 times the note's frequency, 8192 samples each.
    if (e == 0x07 && ((n / 16384) & 1))
        increment = static_cast<uint16_t>(increment << 1);
    else if (e == 0x08)
        increment = static_cast<uint16_t>(increment * (1 + (n / 8192) % 4));
    m_phase = static_cast<uint16_t>(m_phase + increment);
    m_phase2 = static_cast<uint16_t>(m_phase2 + m_increment2);

    switch (e) {
    case 0x01:
        return m_phase < 0x8000 ? 32767 : -32768;
    case 0x02:
    case 0x08:
        return synthSine(m_phase);
    case 0x03:
        return static_cast<int16_t>(m_phase);
    case 0x04:
    case 0x07:
        return triangle(m_phase);
    case 0x05:
        // The gate starts closed: the first 4096 samples, about 85 ms, are silent.
        return ((n / 4096) & 1) ? synthSine(m_phase) : 0;
    case 0x06: {
        // The modulating sine takes 32768 samples per turn and its absolute value has two humps,
        // so the tone swells from silence every 16384 samples.
        const int32_t amplitude = std::abs(int32_t(synthSine(static_cast<uint16_t>(n * 2))));
        return (synthSine(m_phase) * amplitude) >> 15;
    }
    case 0x09:
        return (int32_t(synthSine(m_phase)) + synthSine(m_phase2)) / 2;
    default:
        break;
    }
    if (e >= 0x10 && e <= 0x1F)
        return synthSine(m_phase);
    double low, high;
    if (dtmfTones(e, low, high))
        return (int32_t(synthSine(m_phase)) + synthSine(m_phase2)) / 2;
    if (e >= 0x40 && e <= 0x4F) {
        const SoundImage::Voice& voice = image.voice(std::min(e, 0x49) - 0x40);
        // The envelope reaches exactly 1.0 on the last attack sample, and the decay multiplies on
        // from there. It depends on the previous call's value, so samples cannot be skipped.
        if (n < voice.attack)
            m_envelope = double(n + 1) / voice.attack;
        else
            m_envelope *= voice.decay;
        return static_cast<int32_t>(voice.wave[m_phase >> 8] * m_envelope);
    }
    return 0; // the silent effects
}

} // namespace qb2xxemu
