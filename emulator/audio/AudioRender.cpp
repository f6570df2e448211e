/*
 * Mixes two sources into the output's buffer: the synthesizer, stepped through execute(), and
 * sample playback, stepped through playbackStep(). tick() obtains the free frames, mix() fills
 * them and the buffer is handed back. Each source keeps its last two samples and a time between
 * them, which persist across calls so that buffers join without a seam. Playback state lives
 * partly in the chip's registers, which the host can change between steps, and partly in the ADPCM
 * decoder fields, which a start resets.
 */
#include "audio/AudioRender.h"

#include "audio/AudioOutput.h"
#include "audio/AudioProcessor.h"
#include "core/Memory.h"

#include <algorithm>
#include <cmath>

namespace qb2xxemu {

namespace {

// Indexed by the high four bits of a µ-law byte: the entry is the outermost value of that segment,
// and the low bits move it towards zero.
constexpr int16_t ULAW_BIAS[16]
    = {-8159, -4063, -2015, -991, -479, -223, -95, -31, 8158, 4062, 2014, 990, 478, 222, 94, 30};

constexpr int ADPCM_INDEX[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr int ADPCM_STEP[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60,
    66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598,
    658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026,
    4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385,
    24623, 27086, 29794, 32767};

int16_t toSample(double value)
{
    // Clamped before the cast, since converting a double outside the target's range is undefined.
    return static_cast<int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

// Linear interpolation between the last two samples of a source running at
// period, at time (0..period) past the older one.
int16_t interpolate(double period, double time, int16_t previous, int16_t current)
{
    // A quarter period after 1000, on the way to 2000, gives 1250. Time 0 gives the older sample,
    // so the output trails the source by up to one period.
    return toSample(((period - time) * previous + current * time) / period);
}

} // namespace

// Addresses wrap at 1 MiB on the first generation and at 4 MiB on the others.
AudioRender::AudioRender(AudioOutput& output, Memory& memory, AudioProcessor& processor)
    : m_output(output)
    , m_memory(memory)
    , m_processor(processor)
    , m_addressMask(memory.generation() == Generation::First ? 0xFFFFFu : 0x3FFFFFu)
    , m_synthPeriod(1.0 / AudioProcessor::RATE)
{ }

void AudioRender::tick()
{
    int16_t* samples = nullptr;
    uint32_t frames = 0;
    m_output.beginBuffer(samples, frames);
    // No frames were granted, so there is nothing to hand back and neither source advances.
    if (!samples)
        return;
    mix(samples, frames);
    m_output.endBuffer();
}

void AudioRender::mix(int16_t* buffer, uint32_t frames)
{
    const ChipMap& map = m_memory.map();
    // Writes the wrapped values back, so the registers themselves show them: 0x100004 becomes 4 on
    // the first generation.
    for (uint32_t reg : {map.REG_SAMPLE_ADDRESS, map.REG_SAMPLE_SIZE, map.REG_SAMPLE_POSITION})
        m_memory.store32(reg, m_memory.load32(reg) & m_addressMask);

    const uint32_t rate = m_memory.load32(map.REG_SAMPLE_RATE) & 0xFFFF;
    const double playbackPeriod = rate ? 1.0 / rate : 0.0;
    const int outRate = m_output.sampleRate();
    const double outPeriod = 1.0 / outRate;
    const int channels = m_output.channels();
    // A rate the chip cannot play (0 among them) plays one step per frame.
    const bool playbackDirect = int(rate) == outRate || uint16_t(rate - 8000) > 40000;
    uint8_t* trigger = m_memory.ram() + map.REG_SYNTH_TRIGGER;

    for (uint32_t f = 0; f < frames; ++f) {
        int16_t s;
        if (outRate == AudioProcessor::RATE) {
            s = m_processor.execute(
                trigger, m_memory.load16(map.REG_SYNTH_SELECT), m_memory.load8(map.REG_SYNTH_VOLUME));
        } else {
            // Takes as many synthesizer steps as the elapsed time covers. At 44100 Hz that is
            // about 1.09 per frame, so one on most frames and now and then two.
            while (m_synthTime > m_synthPeriod) {
                m_synthTime -= m_synthPeriod;
                m_synthPrevious = m_synthCurrent;
                m_synthCurrent = m_processor.execute(
                    trigger, m_memory.load16(map.REG_SYNTH_SELECT), m_memory.load8(map.REG_SYNTH_VOLUME));
            }
            s = interpolate(m_synthPeriod, m_synthTime, m_synthPrevious, m_synthCurrent);
            m_synthTime += outPeriod;
        }

        int16_t p;
        if (playbackDirect) {
            p = toSample(playbackStep());
        } else {
            while (m_playbackTime > playbackPeriod) {
                m_playbackTime -= playbackPeriod;
                m_playbackPrevious = m_playbackCurrent;
                m_playbackCurrent = toSample(playbackStep());
            }
            p = interpolate(playbackPeriod, m_playbackTime, m_playbackPrevious, m_playbackCurrent);
            m_playbackTime += outPeriod;
        }

        // Saturate: a wrapped sum would be a loud click.
        const int16_t out = static_cast<int16_t>(std::clamp(int32_t(s) + int32_t(p), -32768, 32767));
        int16_t* frame = buffer + size_t(f) * channels;
        frame[0] = out;
        if (channels > 1)
            frame[1] = out;
        for (int c = 2; c < channels; ++c)
            frame[c] = 0;
    }
}

int32_t AudioRender::playbackStep()
{
    Memory& memory = m_memory;
    const ChipMap& map = memory.map();
    const uint32_t address = memory.load32(map.REG_SAMPLE_ADDRESS) & m_addressMask;
    // Taken before the trigger and hold tests, so a start during a hold still resets position and
    // decoder, and playback begins when the hold ends.
    if (m_startPending.exchange(false, std::memory_order_acq_rel)) {
        memory.store32(map.REG_SAMPLE_TRIGGER, 1);
        memory.store32(map.REG_SAMPLE_POSITION, address);
        m_highNibble = false;
        m_predictor = 0;
        m_stepIndex = 0;
    }
    // Returns before the position moves, so releasing a hold continues where playback stopped.
    if (memory.load8(map.REG_SAMPLE_TRIGGER) == 0 || memory.load8(map.REG_SAMPLE_HOLD) != 0)
        return 0;

    uint32_t position = memory.load32(map.REG_SAMPLE_POSITION) & m_addressMask;
    // An ADPCM byte lasts two steps; the position moves only ahead of its low nibble.
    if (!m_highNibble) {
        // The position moves before the read: the first byte played is the
        // one after the start address, the last the one at start + size.
        ++position;
        const uint32_t size = memory.load32(map.REG_SAMPLE_SIZE) & m_addressMask;
        if (position > address + size) {
            // A repeat reads the start address itself, unlike the first pass. With address 0x100
            // and size 8, the first pass plays 0x101 to 0x108 and later ones 0x100 to 0x108. The
            // ADPCM predictor and step index carry over.
            if (memory.load32(map.REG_SAMPLE_REPEAT) & 1) {
                position = address;
            } else {
                memory.store32(map.REG_SAMPLE_TRIGGER, 0);
                return 0;
            }
        }
        memory.store32(map.REG_SAMPLE_POSITION, position);
    }

    const uint8_t b = memory.load8(position & m_addressMask);
    const int volume = memory.load8(map.REG_SAMPLE_VOLUME);
    switch (memory.load8(map.REG_SAMPLE_ENCODING)) {
    case 0:
        return int32_t(int8_t(b)) * volume;
    case 1: {
        // These two codes return before the volume is applied.
        if (b == 0x7F)
            return -1;
        if (b == 0xFF)
            return 0;
        const int segment = (b >> 4) & 7;
        const int magnitude = (b & 0xF) << (8 - segment);
        // For 0x8F the segment is 0 and the magnitude 15 << 8 = 3840, so v = 8158 - 3840 = 4318.
        // Codes below 0x80 are the negative half.
        const int16_t v = static_cast<int16_t>((b < 0x80 ? magnitude : -magnitude) + ULAW_BIAS[b >> 4]);
        return (int32_t(v) * volume) >> 8;
    }
    case 2: {
        const int nibble = m_highNibble ? b >> 4 : b & 0xF;
        m_highNibble = !m_highNibble;
        return decodeAdpcm(nibble, volume);
    }
    // An unknown encoding is silent, but the position has still moved on.
    default:
        return 0;
    }
}

int32_t AudioRender::decodeAdpcm(int nibble, int volume)
{
    // The step comes from the previous nibble's index, and this nibble's change applies to the
    // next. From a fresh start the step is 7: nibble 7 adds 0 + 7 + 3 + 1 = 11 to the predictor
    // and moves the index to 8, where the step is 16. Both clamps matter: the index must stay
    // inside the table and the predictor within 16 bits.
    const int step = ADPCM_STEP[m_stepIndex];
    int diff = step >> 3;
    if (nibble & 4)
        diff += step;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 1)
        diff += step >> 2;
    m_predictor = std::clamp(m_predictor + ((nibble & 8) ? -diff : diff), -32768, 32767);
    m_stepIndex = std::clamp(m_stepIndex + ADPCM_INDEX[nibble], 0, 88);
    return (volume * m_predictor) >> 8;
}

} // namespace qb2xxemu
