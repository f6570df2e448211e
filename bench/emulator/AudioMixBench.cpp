#include "TestChip.h"

#include "audio/AudioOutput.h"
#include "audio/AudioProcessor.h"
#include "audio/AudioRender.h"

#include <benchmark/benchmark.h>

#include <vector>

// One 10 ms audio tick of the emulator: the synthesizer playing a keypad
// tone mixed with looping ADPCM sample playback at 22,050 Hz, into a device
// at 48 kHz (the synthesizer's own rate) and at 44.1 kHz (resampled). Real
// time is 10 ms per iteration; the mix must take a small part of that.

using namespace qb2xxemu;

namespace {

class NullOutput : public AudioOutput
{
public:
    explicit NullOutput(int rate)
        : m_rate(rate)
    { }
    int sampleRate() const override { return m_rate; }
    int channels() const override { return 2; }
    void beginBuffer(int16_t*& samples, uint32_t& frames) override
    {
        samples = nullptr;
        frames = 0;
    }
    void endBuffer() override { }

private:
    int m_rate;
};

void mixTick(benchmark::State& state)
{
    const int rate = int(state.range(0));
    TestChip chip;
    NullOutput output(rate);
    AudioProcessor processor;
    AudioRender render(output, *chip.memory, processor);
    const ChipMap& m = chip.map();
    for (uint32_t i = 0; i < 65536; ++i)
        chip.memory->store8(0x10000 + i, uint8_t(i * 37));
    chip.memory->store32(m.REG_SAMPLE_ADDRESS, 0x10000);
    chip.memory->store32(m.REG_SAMPLE_SIZE, 65535);
    chip.memory->store32(m.REG_SAMPLE_RATE, 22050);
    chip.memory->store32(m.REG_SAMPLE_ENCODING, 2);
    chip.memory->store32(m.REG_SAMPLE_REPEAT, 1);
    chip.memory->store32(m.REG_SYNTH_SELECT, '5');
    processor.trigger();
    render.start();

    const uint32_t frames = uint32_t(rate / 100);
    std::vector<int16_t> buffer(size_t(frames) * 2);
    for (auto _ : state) {
        render.mix(buffer.data(), frames);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["frames/s"]
        = benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(mixTick)->Arg(48000)->Arg(44100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
