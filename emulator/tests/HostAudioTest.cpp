#include "qb2xxemu.h"

#include "HostSpi.h"
#include "TestChip.h"
#include "ToneAnalysis.h"

#include "audio/ChipSound.h"
#include "hostsdl/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Sound played through SDL's disk driver, which writes what it plays to a
// file: the emulator's audio output measured from the outside.

using namespace qb2xxemu;
using namespace std::chrono_literals;

namespace {

// Switches SDL's audio to the disk driver writing into a file of its own
// for the lifetime of the object.
class DiskAudio
{
public:
    DiskAudio()
        : m_path(std::string(::testing::TempDir()) + "qb2xxemu-disk-audio-" + std::to_string(getpid()) + ".raw")
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_hadDriver = driver != nullptr;
        m_driver = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_path.c_str(), 1);
    }
    ~DiskAudio()
    {
        if (m_hadDriver)
            setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(m_path.c_str());
    }

    // The left channel of everything played, from the first sound on.
    std::vector<int16_t> played() const
    {
        std::ifstream file(m_path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left;
        bool sounding = false;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            int16_t l, r;
            std::memcpy(&l, &bytes[i], 2);
            std::memcpy(&r, &bytes[i + 2], 2);
            EXPECT_EQ(l, r);
            sounding = sounding || l != 0;
            if (sounding)
                left.push_back(l);
        }
        return left;
    }

private:
    std::string m_path;
    bool m_hadDriver = false;
    std::string m_driver;
};

int32_t acceptFrame(QB2XXEMU_Emulator*, void*, int32_t, const uint32_t*, uint32_t, uint32_t, int32_t)
{
    return 1;
}

} // namespace

TEST(HostAudio, TheSynthesizersToneReachesTheSoundDevice)
{
    DiskAudio disk;
    QB2XXEMU_EmulatorParameters p;
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, 0x815);
    p.flags = QB2XXEMU_FLAG_AUDIO | QB2XXEMU_FLAG_COPROCESSOR;
    p.graphicsCallback = acceptFrame;
    QB2XXEMU_Emulator* e = nullptr;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    ASSERT_TRUE(e);

    HostSpi::write32(e, 0x302084, 128); // synthesizer volume: half
    HostSpi::write32(e, 0x302088, 0xF0); // 1 kHz sine
    // The trigger reads 1 until the audio thread takes it up, which can take
    // long on a loaded machine or under a sanitizer: wait for that, not a
    // fixed time.
    const auto takenUp = [e] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        uint32_t v = 1;
        while ((v = HostSpi::read32(e, 0x30208C) & 0xFF) == 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return v;
    };
    HostSpi::write32(e, 0x30208C, 1); // trigger
    EXPECT_EQ(takenUp(), 0xFFu); // busy while it plays
    std::this_thread::sleep_for(300ms); // the length of tone looked at below
    HostSpi::write32(e, 0x302088, 0x20); // no effect: silence follows
    HostSpi::write32(e, 0x30208C, 1);
    EXPECT_EQ(takenUp(), 0u);
    QB2XXEMU_destroy(e);

    const std::vector<int16_t> sound = disk.played();
    ASSERT_GT(sound.size(), 4800u) << "less than 100 ms played";
    const std::vector<int16_t> tone(sound.begin(), sound.begin() + 4800);
    EXPECT_NEAR(ToneAnalysis::peak(tone), 16383, 300);
    EXPECT_NEAR(ToneAnalysis::crossingFrequency(tone, 48000), 1000.0, 5.0);
}

TEST(HostAudio, SamplePlaybackIsHeardAtItsRate)
{
    DiskAudio disk;
    TestChip chip;
    std::unique_ptr<SdlAudioOutput> output = std::make_unique<SdlAudioOutput>(chip.system);
    ASSERT_TRUE(output->hasDevice());
    const int rate = output->sampleRate();
    ChipSound sound(std::move(output), *chip.memory);

    // A 500 Hz square of 8 kHz samples: 8 high, 8 low, looping.
    const ChipMap& m = chip.map();
    for (uint32_t i = 0; i < 16; ++i)
        chip.memory->store8(0x1000 + i, i < 8 ? 0x40 : 0xC0);
    chip.memory->store32(m.REG_SAMPLE_ADDRESS, 0x1000 - 1);
    chip.memory->store32(m.REG_SAMPLE_RATE, 8000);
    chip.memory->store32(m.REG_SAMPLE_ENCODING, 0);
    chip.memory->store32(m.REG_SAMPLE_REPEAT, 1);
    chip.memory->store32(m.REG_SAMPLE_VOLUME, 255);
    chip.memory->store32(m.REG_SAMPLE_SIZE, 15); // looping: a cycle of 16 bytes
    sound.startSample();
    for (int i = 0; i < 30; ++i) {
        sound.tick();
        std::this_thread::sleep_for(10ms);
    }
    chip.memory->store32(m.REG_SAMPLE_TRIGGER, 0);
    sound.tick();
    std::this_thread::sleep_for(150ms);
    sound.tick();

    const std::vector<int16_t> played = disk.played();
    ASSERT_GT(played.size(), size_t(rate / 10));
    const std::vector<int16_t> part(played.begin(), played.begin() + rate / 10);
    EXPECT_EQ(ToneAnalysis::peak(part), 0x40 * 255 + 0); // 16320, interpolation never overshoots
    EXPECT_NEAR(ToneAnalysis::crossingFrequency(part, rate), 500.0, 5.0);
}
