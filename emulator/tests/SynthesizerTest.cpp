/*
 * Runs the synthesizer of AudioProcessor sample by sample at 48 kHz and checks pitch, waveform,
 * duration and modulation of its effects. Synth stands in for the mixer: trigger() chooses an
 * effect and a note, and each next() passes the trigger register, the selection and the volume to
 * execute() and gets one sample back. The register reads 0xFF while an effect plays and 0 once it
 * has ended, which is how the tests measure lengths. Tones are judged by their power at expected
 * frequencies, by zero crossings and by peaks.
 */
#include "ToneAnalysis.h"

#include "audio/AudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace qb2xxemu;

namespace {

// The synthesizer with its trigger register, as the mixer drives it.
struct Synth
{
    AudioProcessor processor;
    // Written by execute() through the pointer that next() passes, so it changes only when a
    // sample is taken.
    uint8_t triggerRegister = 0;
    uint16_t select = 0;
    uint8_t volume = 255;

    void trigger(int effect, int note = 0)
    {
        // The effect sits in the low byte and the note in the high byte: effect 0x02 with note 69
        // (0x45) gives 0x4502.
        select = uint16_t(effect | (note << 8));
        processor.trigger();
    }
    // Selection and volume go in afresh with every sample, so a test can change either between two
    // calls.
    int16_t next() { return processor.execute(&triggerRegister, select, volume); }
    std::vector<int16_t> take(size_t count)
    {
        std::vector<int16_t> samples(count);
        for (int16_t& s : samples)
            s = next();
        return samples;
    }
};

// Converts a phase increment to a frequency: a full turn is 65536 steps and 48000 increments are
// added each second, so 598 gives about 438 Hz.
double hzOf(uint16_t increment)
{
    return increment * 48000.0 / 65536.0;
}

} // namespace

TEST(Synthesizer, NoteIncrementsFollowTheScaleAndItsLimits)
{
    // An octave doubles the increment: 299, 598 and 1196 for notes 57, 69 and 81. Notes below 21
    // and above 108 take the increment of that limit, except note 0, which plays as note 60.
    const std::pair<int, int> cases[] = {
        {60, 355},
        {0, 355},
        {69, 598},
        {57, 299},
        {72, 710},
        {59, 336},
        {81, 1196},
        {21, 37},
        {5, 37},
        {108, 5680},
        {127, 5680},
        {61, 376},
        {48, 177},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioProcessor::noteIncrement(c.first), c.second) << "note " << c.first;
    EXPECT_NEAR(hzOf(598), 438.0, 0.5);
}

TEST(Synthesizer, SineStartsWithANegativeHalfTurn)
{
    EXPECT_EQ(AudioProcessor::synthSine(0), 0);
    EXPECT_EQ(AudioProcessor::synthSine(0x4000), -32767);
    EXPECT_EQ(AudioProcessor::synthSine(0xC000), 32767);
    EXPECT_EQ(AudioProcessor::synthSine(0x8000), 0);
    EXPECT_EQ(AudioProcessor::synthSine(0x2000), -23169); // the integer part of 32767 × sin(π/4)
    // The whole first half turn is sampled in 128 steps, so a sign error between the exact points
    // above would also show.
    for (int phase = 0; phase < 0x8000; phase += 0x100)
        EXPECT_LE(AudioProcessor::synthSine(uint16_t(phase)), 0) << phase;
}

TEST(Synthesizer, TriggerPlaysFromTheFirstCallAndAnUndefinedEffectEndsIt)
{
    Synth synth;
    // The volume enters as volume × 128 / 32768, so 128 is exactly half scale and 255 slightly
    // less than full.
    synth.volume = 128;
    EXPECT_EQ(synth.next(), 0); // idle
    synth.trigger(0x02, 69);
    const int16_t first = synth.next();
    // The phase has already moved by one increment at the first sample, which is why the expected
    // value is the sine at 598 and not at 0.
    EXPECT_EQ(first, (AudioProcessor::synthSine(598) * (128 * 128)) >> 15); // half scale, one step in
    EXPECT_EQ(synth.triggerRegister, 0xFF);
    std::vector<int16_t> tone = synth.take(4800);
    EXPECT_NEAR(ToneAnalysis::peak(tone), 16383, 200);
    EXPECT_NEAR(ToneAnalysis::crossingFrequency(tone, 48000), hzOf(598), 2.0);

    // Changing the selection without a trigger changes nothing.
    synth.select = 0x0130;
    // The new selection names effect 0x30 and note 1; the register staying at 0xFF shows that the
    // old tone plays on.
    synth.take(100);
    EXPECT_EQ(synth.triggerRegister, 0xFF);

    synth.volume = 0; // volume acts at once
    EXPECT_EQ(synth.next(), 0);
    synth.volume = 255;
    // Kept as the reference for the held output below, taken at full volume so that it is the last
    // sample of the tone.
    const int16_t last = synth.next();
    synth.trigger(0x20, 69);
    // Two samples are needed because a trigger during play first passes through a transitional
    // sample.
    synth.take(2);
    EXPECT_EQ(synth.triggerRegister, 0);
    EXPECT_EQ(synth.processor.busy(), 0);
    for (int16_t s : synth.take(50))
        ASSERT_EQ(s, last); // the output holds its last value
}

TEST(Synthesizer, EffectsEndAfterTheirDurationsOrNever)
{
    // The second number is the length in samples if positive, 0 for an effect that must not end,
    // and -1 for a code that ends on the first call.
    const std::pair<int, int64_t> cases[] = {
        // finite effects and their lengths in samples
        {0x10, 1000},
        {0x13, 4000},
        {0x1F, 16000},
        {0x40, 34816},
        {0x41, 20480},
        {0x44, 118784},
        {0x48, 16384},
        {0x49, 40960},
        {0x4C, 40960},
        {0x50, 844},
        {0x51, 2216},
        {0x58, 5704},
        {0x5F, 5704},
        {0x60, 1026},
        {0x61, 1073},
        {0x6F, 1073},
        // never ending (checked over 200,000 samples)
        {0x00, 0},
        {0x01, 0},
        {0x05, 0},
        {0x09, 0},
        {0x0F, 0},
        {0x23, 0},
        {0x2A, 0},
        {0x35, 0},
        {0xF0, 0},
        {0xFF, 0},
        // not effects: end at once
        {0x20, -1},
        {0x2B, -1},
        {0x3A, -1},
        {0x70, -1},
        {0xEF, -1},
    };
    for (const auto& c : cases) {
        Synth synth;
        synth.trigger(c.first, 64);
        int64_t played = 0;
        // Ten calls beyond the expected length let an effect that runs too long fail the
        // comparison and not loop on.
        const int64_t limit = c.second > 0 ? c.second + 10 : 200000;
        for (; played < limit; ++played) {
            synth.next();
            // Leaving here skips the increment, so played is one less than the number of calls: an
            // effect of 1000 samples stops with 999, hence the + 1 below.
            if (synth.triggerRegister == 0)
                break;
        }
        if (c.second > 0) {
            EXPECT_EQ(played + 1, c.second) << "effect 0x" << std::hex << c.first;
        } else if (c.second == 0) {
            EXPECT_EQ(played, limit) << "effect 0x" << std::hex << c.first;
            EXPECT_EQ(synth.triggerRegister, 0xFF);
        } else {
            EXPECT_EQ(played, 0) << "effect 0x" << std::hex << c.first;
        }
    }
}

TEST(Synthesizer, WaveformsSoundAtTheNote)
{
    struct Case
    {
        int effect;
        int note;
        double hz;
    };
    // Most rows expect the pitch of their note. Effect 0xF0 is the exception, expected at 1000 Hz
    // with note 12, and 0x44 halves the increment of note 81 from 1196 to 598.
    const Case cases[] = {
        {0x01, 69, hzOf(598)}, {0x02, 69, hzOf(598)}, {0x03, 69, hzOf(598)}, {0x04, 69, hzOf(598)},
        {0x02, 21, hzOf(37)}, {0x02, 108, hzOf(5680)}, {0x12, 57, hzOf(299)}, {0xF0, 12, 1000.0},
        {0x44, 81, hzOf(1196 / 2)}, // an instrument voice sounds an octave lower
    };
    for (const Case& c : cases) {
        Synth synth;
        synth.trigger(c.effect, c.note);
        const std::vector<int16_t> samples = synth.take(48000);
        const double at = ToneAnalysis::goertzel(samples, c.hz, 48000);
        // The comparison point is no whole multiple of the pitch, so the overtones of the richer
        // waveforms do not raise it.
        const double off = ToneAnalysis::goertzel(samples, c.hz * 1.37, 48000);
        EXPECT_GT(at, 20 * off) << "effect 0x" << std::hex << c.effect << std::dec << " note " << c.note;
        // The ratio alone would also accept a very faint tone.
        EXPECT_GT(ToneAnalysis::peak(samples), 4000);
    }
}

TEST(Synthesizer, KeypadTonesArePairsOfTheKeypadFrequencies)
{
    const double low[4] = {697, 770, 852, 941};
    const double high[3] = {1209, 1336, 1477};
    const char keys[] = "123456789*0#";
    for (int k = 0; k < 12; ++k) {
        Synth synth;
        // The effect number is the character code of the key, for example 0x35 for '5'.
        synth.trigger(keys[k], 100); // the note is ignored
        // A tenth of a second separates frequencies about 10 Hz apart, well below the 73 Hz
        // between the closest two keypad tones.
        const std::vector<int16_t> samples = synth.take(4800);
        std::vector<std::pair<double, double>> powers;
        for (double hz : low)
            powers.push_back({ToneAnalysis::goertzel(samples, hz, 48000), hz});
        for (double hz : high)
            powers.push_back({ToneAnalysis::goertzel(samples, hz, 48000), hz});
        // Sorting through reverse iterators puts the strongest frequency first, since the power is
        // the first member of each pair.
        std::sort(powers.rbegin(), powers.rend());
        // Keys are listed row by row, three to a row: '0' has k = 10, so row 3 and column 1, which
        // is 941 and 1336 Hz.
        const double expectLow = low[k / 3];
        const double expectHigh = high[k % 3];
        // Either tone may be the stronger, so the two winners are ordered by frequency before they
        // are compared.
        const double a = std::min(powers[0].second, powers[1].second);
        const double b = std::max(powers[0].second, powers[1].second);
        EXPECT_EQ(a, expectLow) << keys[k];
        EXPECT_EQ(b, expectHigh) << keys[k];
        // The third strongest frequency must be far weaker, which rules out a third tone.
        EXPECT_GT(powers[1].first, 50 * powers[2].first) << keys[k];
    }
}

TEST(Synthesizer, ModulatedEffectsFollowTheirPatterns)
{
    {
        // Gated: silence, then tone, every 4,096 samples.
        Synth synth;
        synth.trigger(0x05, 69);
        // Three stretches, so the return to silence is checked as well as the start of the tone.
        const std::vector<int16_t> samples = synth.take(3 * 4096);
        EXPECT_EQ(ToneAnalysis::peak({samples.begin(), samples.begin() + 4096}), 0);
        EXPECT_GT(ToneAnalysis::peak({samples.begin() + 4096, samples.begin() + 8192}), 30000);
        EXPECT_EQ(ToneAnalysis::peak({samples.begin() + 8192, samples.end()}), 0);
    }
    {
        // Beat: two tones about 20.5 Hz either side of the note.
        Synth synth;
        synth.trigger(0x09, 69);
        const std::vector<int16_t> samples = synth.take(48000);
        // Two tones of a beat leave almost nothing at the frequency midway between them, so the
        // note itself serves as the quiet reference.
        const double centre = ToneAnalysis::goertzel(samples, hzOf(598), 48000);
        EXPECT_GT(ToneAnalysis::goertzel(samples, 417.5, 48000), 20 * centre);
        EXPECT_GT(ToneAnalysis::goertzel(samples, 458.5, 48000), 20 * centre);
    }
    {
        // Triangle an octave up every other 16,384 samples.
        Synth synth;
        synth.trigger(0x07, 69);
        const std::vector<int16_t> samples = synth.take(2 * 16384);
        EXPECT_NEAR(ToneAnalysis::crossingFrequency({samples.begin(), samples.begin() + 16384}, 48000), hzOf(598), 2);
        EXPECT_NEAR(ToneAnalysis::crossingFrequency({samples.begin() + 16384, samples.end()}, 48000), hzOf(1196), 4);
    }
    {
        // Ramps: down to full negative scale and held, then back up to 0.
        Synth synth;
        synth.trigger(0x60);
        // 1100 samples outlast the ramp's 1026, so the last ones show the held value.
        std::vector<int16_t> down = synth.take(1100);
        EXPECT_GT(down.front(), -200); // from 0
        EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
        // Full negative scale at volume 255: -32768 × (255 × 128) / 32768 = -32640.
        EXPECT_EQ(down.back(), -32640);
        EXPECT_EQ(synth.triggerRegister, 0);
        // The same synthesizer is used on purpose: this ramp starts where the first one left the
        // output.
        synth.trigger(0x61);
        std::vector<int16_t> up = synth.take(1100);
        EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
        EXPECT_LT(up.front(), -32000);
        EXPECT_EQ(up.back(), 0);
    }
}

TEST(Synthesizer, ATriggerWhilePlayingRestartsWithTheNewEffect)
{
    Synth synth;
    synth.trigger(0x02, 69);
    synth.take(1000);
    synth.trigger(0x02, 81);
    synth.next(); // the transitional sample
    const int16_t first = synth.next();
    // The new effect starts from phase 0: the value is one step of note 81, with nothing carried
    // over from the thousand samples before.
    EXPECT_EQ(first, (AudioProcessor::synthSine(1196) * (255 * 128)) >> 15);
    EXPECT_EQ(synth.triggerRegister, 0xFF);
}
