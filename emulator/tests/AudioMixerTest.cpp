#include "TestChip.h"
#include "ToneAnalysis.h"

#include "audio/AudioOutput.h"
#include "audio/AudioProcessor.h"
#include "audio/AudioRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qb2xxemu;

namespace {

// An output device with a fixed rate and a buffer whose fill level the test
// sets; it keeps everything written into it.
class FakeAudioOutput : public AudioOutput
{
public:
    explicit FakeAudioOutput(int rate, int channels = 2)
        : m_rate(rate)
        , m_channels(channels)
    { }

    int sampleRate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    void beginBuffer(int16_t*& samples, uint32_t& frames) override
    {
        ++begins;
        frames = bufferFrames - padding;
        granted = frames;
        samples = nullptr;
        if (frames == 0)
            return;
        buffer.assign(size_t(frames) * m_channels, int16_t(0x5555));
        samples = buffer.data();
    }
    void endBuffer() override
    {
        ++ends;
        played.insert(played.end(), buffer.begin(), buffer.begin() + size_t(granted) * m_channels);
    }

    uint32_t bufferFrames = 4800;
    uint32_t padding = 0;
    uint32_t granted = 0;
    int begins = 0;
    int ends = 0;
    std::vector<int16_t> buffer;
    std::vector<int16_t> played;

private:
    int m_rate;
    int m_channels;
};

// A chip with the synthesizer and the mixer wired to its registers.
struct AudioRig
{
    explicit AudioRig(int rate = 48000, int mode = 0x815)
        : chip(mode)
        , output(rate)
        , render(output, *chip.memory, processor)
    {
        chip.memory->setSynthStartHandler([this] { processor.trigger(); });
        chip.memory->setSampleStartHandler([this] { render.start(); });
    }
    ~AudioRig()
    {
        chip.memory->setSynthStartHandler(nullptr);
        chip.memory->setSampleStartHandler(nullptr);
    }

    const ChipMap& map() const { return chip.map(); }
    void write(uint32_t address, uint32_t value) { chip.memory->hostWrite32(address, value); }
    uint32_t read(uint32_t address) { return chip.memory->load32(address); }

    // Sample data at address, then playback of size bytes from it.
    void play(
        uint32_t address, const std::vector<uint8_t>& bytes, uint32_t size, int encoding, int rate, bool loop = false)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            chip.memory->store8(address + uint32_t(i), bytes[i]);
        write(map().REG_SAMPLE_ADDRESS, address);
        write(map().REG_SAMPLE_SIZE, size);
        write(map().REG_SAMPLE_ENCODING, uint32_t(encoding));
        write(map().REG_SAMPLE_RATE, uint32_t(rate));
        write(map().REG_SAMPLE_REPEAT, loop ? 1 : 0);
        write(map().REG_SAMPLE_TRIGGER, 1);
    }

    // The left channel of frames mixed frames (both channels must agree).
    std::vector<int16_t> mix(uint32_t frames)
    {
        std::vector<int16_t> buffer(size_t(frames) * 2);
        render.mix(buffer.data(), frames);
        std::vector<int16_t> left(frames);
        for (uint32_t f = 0; f < frames; ++f) {
            EXPECT_EQ(buffer[2 * f], buffer[2 * f + 1]) << "frame " << f;
            left[f] = buffer[2 * f];
        }
        return left;
    }

    TestChip chip;
    FakeAudioOutput output;
    AudioProcessor processor;
    AudioRender render;
};

// A plain IMA ADPCM encoder (low nibble first), to check decoding against.
std::vector<uint8_t> imaEncode(const std::vector<int16_t>& samples)
{
    static const int indexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
    static const int stepTable[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50,
        55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494,
        544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
        3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
        18500, 20350, 22385, 24623, 27086, 29794, 32767};
    int predictor = 0, index = 0;
    std::vector<uint8_t> out((samples.size() + 1) / 2, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const int step = stepTable[index];
        int diff = samples[i] - predictor;
        int nibble = 0;
        if (diff < 0) {
            nibble = 8;
            diff = -diff;
        }
        int delta = step >> 3;
        if (diff >= step) {
            nibble |= 4;
            diff -= step;
            delta += step;
        }
        if (diff >= step >> 1) {
            nibble |= 2;
            diff -= step >> 1;
            delta += step >> 1;
        }
        if (diff >= step >> 2) {
            nibble |= 1;
            delta += step >> 2;
        }
        predictor = std::clamp(predictor + ((nibble & 8) ? -delta : delta), -32768, 32767);
        index = std::clamp(index + indexTable[nibble], 0, 88);
        out[i / 2] |= uint8_t(nibble << ((i & 1) ? 4 : 0));
    }
    return out;
}

} // namespace

TEST(AudioMixer, LinearPlaybackReadsTheBytesAfterTheStartAddress)
{
    AudioRig rig;
    rig.write(rig.map().REG_SAMPLE_VOLUME, 255);
    rig.play(100, {0x11, 0x7F, 0x80, 0x01, 0x02}, 4, 0, 48000);
    const std::vector<int16_t> out = rig.mix(6);
    EXPECT_EQ(out, (std::vector<int16_t>{32385, -32640, 255, 510, 0, 0}));
    EXPECT_EQ(rig.read(rig.map().REG_SAMPLE_TRIGGER), 0u);

    // Looping wraps onto the start address itself: a cycle of size + 1 bytes.
    rig.write(rig.map().REG_SAMPLE_VOLUME, 1);
    rig.play(100, {10, 1, 2, 3, 4}, 4, 0, 48000, true);
    EXPECT_EQ(rig.mix(12), (std::vector<int16_t>{1, 2, 3, 4, 10, 1, 2, 3, 4, 10, 1, 2}));
    EXPECT_EQ(rig.read(rig.map().REG_SAMPLE_TRIGGER), 1u);
    EXPECT_EQ(rig.read(rig.map().REG_SAMPLE_POSITION), 102u);

    // A new start restarts from the address.
    rig.write(rig.map().REG_SAMPLE_TRIGGER, 1);
    EXPECT_EQ(rig.mix(2), (std::vector<int16_t>{1, 2}));
}

TEST(AudioMixer, MuLawDecodesWithItsBiasTable)
{
    struct Case
    {
        uint8_t byte;
        int volume;
        int16_t value;
    };
    const Case cases[] = {
        {0x00, 256 - 1, int16_t((-8159 * 255) >> 8)},
        {0x0F, 255, int16_t(((3840 - 8159) * 255) >> 8)},
        {0x35, 128, int16_t(((5 << 5) - 991) * 128 >> 8)},
        {0x8F, 255, int16_t(((-3840 + 8158) * 255) >> 8)},
        {0xF3, 200, int16_t(((-(3 << 1)) + 30) * 200 >> 8)},
        {0x7F, 255, -1}, // without volume
        {0x7F, 0, -1},
        {0xFF, 255, 0},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        rig.write(rig.map().REG_SAMPLE_VOLUME, uint32_t(c.volume));
        rig.play(0x1000, {0, c.byte}, 1, 1, 48000);
        EXPECT_EQ(rig.mix(1)[0], c.value) << "byte 0x" << std::hex << int(c.byte);
    }
}

TEST(AudioMixer, AdpcmPlaysTwoSamplesPerByteLowNibbleFirst)
{
    AudioRig rig;
    rig.write(rig.map().REG_SAMPLE_VOLUME, 255);
    // 0x07: nibble 7 first (+11, index 8), then nibble 0 (step 16: +2).
    rig.play(0x2000, {0, 0x07}, 1, 2, 48000);
    EXPECT_EQ(rig.mix(3), (std::vector<int16_t>{(11 * 255) >> 8, (13 * 255) >> 8, 0}));

    // A sine encoded by a plain encoder comes back close to the original.
    std::vector<int16_t> sine(4000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = int16_t(20000 * std::sin(2 * M_PI * 440 * double(i) / 48000));
    std::vector<uint8_t> bytes = imaEncode(sine);
    bytes.insert(bytes.begin(), 0); // the byte at the start address is not played
    AudioRig sineRig;
    sineRig.write(sineRig.map().REG_SAMPLE_VOLUME, 255);
    sineRig.play(0x4000, bytes, uint32_t(bytes.size() - 1), 2, 48000);
    const std::vector<int16_t> out = sineRig.mix(uint32_t(sine.size()));
    for (size_t i = 200; i < sine.size(); ++i)
        ASSERT_NEAR(out[i], sine[i] * 255 / 256, 600) << i;
}

TEST(AudioMixer, HoldPausesAtThePosition)
{
    AudioRig rig;
    rig.write(rig.map().REG_SAMPLE_VOLUME, 1);
    rig.play(0x100, {0, 1, 2, 3, 4, 5}, 5, 0, 48000);
    EXPECT_EQ(rig.mix(2), (std::vector<int16_t>{1, 2}));
    rig.write(rig.map().REG_SAMPLE_HOLD, 1);
    EXPECT_EQ(rig.mix(3), (std::vector<int16_t>{0, 0, 0}));
    rig.write(rig.map().REG_SAMPLE_HOLD, 0);
    EXPECT_EQ(rig.mix(2), (std::vector<int16_t>{3, 4}));
}

TEST(AudioMixer, PlaybackAndSynthesizerAreResampledToTheDeviceRate)
{
    struct Case
    {
        int deviceRate;
        int playbackRate;
        uint32_t frames;
        uint32_t steps; // playback steps taken
    };
    const Case cases[] = {
        {48000, 48000, 480, 480},
        {44100, 44100, 441, 441},
        {48000, 8000, 480, 80},
        {44100, 22050, 441, 220},
        {48000, 0, 300, 300},
        {48000, 60000, 300, 300},
    };
    for (const Case& c : cases) {
        AudioRig rig(c.deviceRate);
        rig.play(0x10000, std::vector<uint8_t>(1, 0), 100000, 0, c.playbackRate);
        rig.mix(c.frames);
        const uint32_t position = rig.read(rig.map().REG_SAMPLE_POSITION) - 0x10000;
        EXPECT_NEAR(double(position), double(c.steps), 1.0) << c.deviceRate << " " << c.playbackRate;
    }

    // The synthesizer keeps its pitch at 44.1 kHz: a 1 kHz tone stays 1 kHz.
    AudioRig rig(44100);
    rig.write(rig.map().REG_SYNTH_SELECT, 0xF0);
    rig.write(rig.map().REG_SYNTH_TRIGGER, 1);
    const std::vector<int16_t> tone = rig.mix(4410);
    EXPECT_NEAR(ToneAnalysis::crossingFrequency(tone, 44100), 1000.0, 3.0);
    EXPECT_GT(ToneAnalysis::peak(tone), 30000);
    EXPECT_EQ(rig.read(rig.map().REG_SYNTH_TRIGGER) & 0xFF, 0xFFu);

    // A slow sample is interpolated between its values.
    AudioRig slow(48000);
    slow.write(slow.map().REG_SAMPLE_VOLUME, 100);
    slow.play(0x100, {0, 0, 60}, 2, 0, 8000);
    const std::vector<int16_t> ramp = slow.mix(20);
    EXPECT_EQ(std::vector<int16_t>(ramp.begin() + 12, ramp.end()),
        (std::vector<int16_t>{0, 1000, 2000, 3000, 4000, 5000, 6000, 5000}));
}

TEST(AudioMixer, TheSumSaturates)
{
    struct Case
    {
        int effect;
        uint8_t byte;
        int16_t sum;
    };
    const Case cases[] = {
        {0x60, 0x80, -32768}, // -32640 + -32640 would wrap to 256
        {0x01, 0x7F, 32767}, // 32639 + 32385 would wrap negative
        {0x00, 0x7F, 32385},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        rig.write(rig.map().REG_SAMPLE_VOLUME, 255);
        rig.write(rig.map().REG_SYNTH_SELECT, uint32_t(c.effect | (69 << 8)));
        rig.write(rig.map().REG_SYNTH_TRIGGER, 1);
        rig.mix(1030); // the ramp reaches its end
        rig.play(0x100, {0, c.byte}, 1, 0, 48000);
        EXPECT_EQ(rig.mix(1)[0], c.sum) << "effect 0x" << std::hex << c.effect;
    }
}

TEST(AudioMixer, TickFillsOnlyTheFreePartOfTheDeviceBuffer)
{
    AudioRig rig;
    rig.output.padding = rig.output.bufferFrames; // full
    rig.render.tick();
    EXPECT_EQ(rig.output.begins, 1);
    EXPECT_EQ(rig.output.ends, 0);

    rig.output.padding = rig.output.bufferFrames - 64;
    rig.write(rig.map().REG_SYNTH_SELECT, 0x01 | (69 << 8));
    rig.write(rig.map().REG_SYNTH_TRIGGER, 1);
    rig.render.tick();
    EXPECT_EQ(rig.output.ends, 1);
    ASSERT_EQ(rig.output.played.size(), 128u);
    for (int16_t s : rig.output.played)
        EXPECT_TRUE(s == 32639 || s == -32640) << s;
}

TEST(AudioMixer, FirstGenerationRegistersAndTwentyBitAddresses)
{
    AudioRig rig(48000, 0x800);
    EXPECT_EQ(rig.map().REG_SAMPLE_ADDRESS, 0x1024A4u);
    rig.write(rig.map().REG_SAMPLE_VOLUME, 1);
    rig.play(0x100, {0, 7, 8}, 2, 0, 48000);
    rig.write(rig.map().REG_SAMPLE_ADDRESS, 0x300100); // masked to 0x00100
    rig.write(rig.map().REG_SAMPLE_TRIGGER, 1);
    EXPECT_EQ(rig.mix(3), (std::vector<int16_t>{7, 8, 0}));
    EXPECT_EQ(rig.read(rig.map().REG_SAMPLE_ADDRESS), 0x100u);
}
