// The firmware's second command set on the calling thread: CMD_INFLATE
// throughput and widget commands per second.
//
// Inflate: 256 KB of text-like data as one zlib stream (dynamic codes) and
// the same data stored, decompressed by the firmware. "host MB/s" is output
// over host time; "chip MB/s" is output over chip time, the instructions the
// coprocessor executed at one a cycle of the chip's system clock.
// Widgets: a batch of 100 widget commands, all thirteen kinds.
#include "FirmwareCommands.h"
#include "FirmwareHost.h"
#include "TestJpegEncoder.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <random>

using namespace fw;

namespace {

// The fixed seed makes each call return the same bytes, so the dynamic and stored runs inflate
// identical data. Words are appended until the size is reached, then the last one is cut short.
std::vector<uint8_t> sample(size_t size)
{
    static const char* words[] = {"loom ", "weft ", "warp ", "shuttle ", "heddle ", "reed ", "beam ", "treadle "};
    std::mt19937 random(5);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const char* w = words[random() % 8];
        out.insert(out.end(), w, w + std::strlen(w));
        if (random() % 7 == 0)
            out.push_back(static_cast<uint8_t>('0' + random() % 10));
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& data, int level)
{
    // compressBound gives the worst-case length. compress2 reads that capacity from size and
    // replaces it with the length written, to which the buffer is then cut.
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
    uLongf size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

// Runs the batch to its end, counting instructions in steps of 100.
uint64_t runCounting(FirmwareHost& host, const std::vector<uint32_t>& words)
{
    // The batch fits the ring only in pieces: write what fits, run, repeat.
    uint64_t instructions = 0;
    const qb2xxemu::ChipMap& map = host.map();
    size_t i = 0;
    // Writing the last word is not the end: the loop goes on until the firmware is idle. A fault
    // returns 0, which the callers take as failure.
    while (i < words.size() || !host.idle()) {
        if (host.faulted())
            return 0;
        uint32_t write = host.writeOffset();
        // One word of the 4096-byte ring stays free, so that equal offsets mean empty and not
        // full. The mask handles wrapping: with write at 0x010 and read at 0x020, 0xFF0 bytes are
        // in use and 12 are left, room for three words.
        uint32_t space = 0xFFC - ((write - host.readOffset()) & 0xFFF);
        bool wrote = false;
        while (space >= 4 && i < words.size()) {
            host.memory().hostWrite32(map.RAM_COMMAND + write, words[i++]);
            write = (write + 4) & 0xFFF;
            space -= 4;
            wrote = true;
        }
        // The new offset is published once per piece, after its words are in the ring.
        if (wrote)
            host.memory().hostWrite32(map.REG_RING_WRITE_OFFSET, write);
        host.coprocessor().runInstructions(100);
        // A full 100 is added even when the batch ends within the step, so the result is a
        // multiple of 100.
        instructions += 100;
    }
    return instructions;
}

void inflateBench(benchmark::State& state, int level)
{
    const std::vector<uint8_t> data = sample(256 * 1024);
    // The compressed bytes follow the command and its target address as words; the check in the
    // loop compares RAM from the same 0x1000.
    std::vector<uint32_t> batch = {CMD_INFLATE, 0x1000};
    const std::vector<uint32_t> stream = TestJpegEncoder::toWords(deflate(data, level));
    batch.insert(batch.end(), stream.begin(), stream.end());
    FirmwareHost host(0x815);
    host.start();
    const double clockHz = host.memory().load32(host.map().REG_SYSTEM_CLOCK_HZ);
    uint64_t instructions = 0;
    for (auto _ : state) {
        instructions = runCounting(host, batch);
        if (instructions == 0 || std::memcmp(host.ram() + 0x1000, data.data(), data.size()) != 0) {
            state.SkipWithError("the firmware did not inflate the stream");
            break;
        }
    }
    const double mb = static_cast<double>(data.size()) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["host MB/s"]
        = benchmark::Counter(mb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The count is that of the last batch alone, so iterations do not enter here. At 60 MHz, for
    // example, 6,000,000 instructions take 0.1 s, and 0.262 MB in that time is 2.6 MB/s.
    state.counters["chip MB/s"] = mb / (static_cast<double>(instructions) / clockHz);
    state.counters["instructions/byte"] = static_cast<double>(instructions) / static_cast<double>(data.size());
    state.counters["ratio"] = static_cast<double>(data.size()) / (4.0 * static_cast<double>(stream.size()));
}

void InflateDynamic(benchmark::State& state)
{
    inflateBench(state, 6);
}
BENCHMARK(InflateDynamic)->Unit(benchmark::kMillisecond);

void InflateStored(benchmark::State& state)
{
    inflateBench(state, 0);
}
BENCHMARK(InflateStored)->Unit(benchmark::kMillisecond);

std::vector<uint32_t> widgets()
{
    std::vector<uint32_t> b;
    // Steps of 13 give eight rounds, i = 0 to 91, each with one widget command of each kind.
    for (int i = 0; i < 100; i += 13) {
        b.push_back(CMD_LIST_START);
        gradient(b, 0, 0, 0x102030, 300, 100, 0xF0E0D0);
        keys(b, 10, 10, 300, 30, 27, 'b', "abcde");
        bar(b, CMD_PROGRESS, 10, 50, 200, 12, 0, 40, 100);
        bar(b, CMD_SLIDER, 10, 70, 200, 10, 0, 60, 100);
        bar(b, CMD_SCROLLBAR, 10, 90, 200, 12, 0, 20, halves(30, 100));
        // The escape \xFF ends before the "o" because that is no hex digit; a second label
        // starting with a to f would be drawn into it.
        toggle(b, 10, 110, 60, 27, 0, 65535, "off\xFFon");
        gauge(b, 300, 100, 60, 0, 5, 2, 30, 100);
        clock(b, 420, 100, 50, 0, 10, 10, 30, 0);
        dial(b, 80, 200, 30, 0, 0x3000);
        b.insert(b.end(), {CMD_TRACK, pair(80, 200), pair(1, 1), 5, CMD_NUMBER_BASE, 16, CMD_SCREEN_ROTATE, 0});
        // Since 13 % 4 is 1, i % 4 runs through 0, 1, 2, 3 in successive rounds.
        b.insert(b.end(), {CMD_SPINNER, pair(400, 220), halves(i % 4, 0), CMD_STOP});
    }
    return b;
}

void WidgetCommands(benchmark::State& state)
{
    const std::vector<uint32_t> batch = widgets();
    // Eight rounds of 13 make 104; the CMD_LIST_START and CMD_STOP of each round are not counted.
    // Keep this in step with widgets().
    const int commands = 8 * 13;
    FirmwareHost host(0x815);
    host.start();
    const double clockHz = host.memory().load32(host.map().REG_SYSTEM_CLOCK_HZ);
    uint64_t instructions = 0;
    for (auto _ : state) {
        instructions = runCounting(host, batch);
        if (instructions == 0) {
            state.SkipWithError("the firmware faulted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * commands);
    state.counters["commands/s"]
        = benchmark::Counter(static_cast<double>(state.iterations() * commands), benchmark::Counter::kIsRate);
    state.counters["chip commands/s"] = commands / (static_cast<double>(instructions) / clockHz);
}
BENCHMARK(WidgetCommands)->Unit(benchmark::kMillisecond);

} // namespace
