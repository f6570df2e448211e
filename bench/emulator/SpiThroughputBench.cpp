// SPI throughput of the emulated chip through the C interface, as a host
// program drives it: one QB2XXEMU_transfer call per byte, on a running
// emulator whose coprocessor firmware idles on its ring (or, for the ring
// appends, executes what arrives). Goal: at least 300 MB/s both ways. The
// coprocessor's ALU loop runs in the same program as the yardstick.
#include "CoprocessorLoops.h"
#include "EmulatorTarget.h"
#include "FirmwareCommands.h"

#include "core/ChipMap.h"
#include "qb2xxemu.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kRamGSize = 0x100000;

void header(QB2XXEMU_Emulator* emulator, uint32_t address, bool write)
{
    QB2XXEMU_transfer(emulator, static_cast<uint8_t>((write ? 0x80 : 0x00) | ((address >> 16) & 0x3F)));
    QB2XXEMU_transfer(emulator, static_cast<uint8_t>(address >> 8));
    QB2XXEMU_transfer(emulator, static_cast<uint8_t>(address));
}

std::vector<uint8_t> pattern(uint32_t burst)
{
    std::vector<uint8_t> bytes(burst);
    for (uint32_t i = 0; i < burst; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// One write transaction per burst of the given length into RAM_G.
void BM_SpiWriteRamG(benchmark::State& state)
{
    EmulatorTarget chip(0x815);
    QB2XXEMU_Emulator* emulator = chip.emulator();
    const auto burst = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> bytes = pattern(burst);
    uint32_t address = 0;
    for (auto _ : state) {
        QB2XXEMU_chipSelect(emulator, 1);
        header(emulator, address, true);
        for (uint8_t b : bytes)
            QB2XXEMU_transfer(emulator, b);
        QB2XXEMU_chipSelect(emulator, 0);
        address = (address + burst) % kRamGSize;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * burst);
}
BENCHMARK(BM_SpiWriteRamG)->Arg(64)->Arg(4096)->Arg(65536);

// One read transaction per burst of the given length from RAM_G.
void BM_SpiReadRamG(benchmark::State& state)
{
    EmulatorTarget chip(0x815);
    QB2XXEMU_Emulator* emulator = chip.emulator();
    const auto burst = static_cast<uint32_t>(state.range(0));
    uint32_t address = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        QB2XXEMU_chipSelect(emulator, 1);
        header(emulator, address, false);
        QB2XXEMU_transfer(emulator, 0); // the dummy byte
        for (uint32_t i = 0; i < burst; ++i)
            sum += QB2XXEMU_transfer(emulator, 0);
        QB2XXEMU_chipSelect(emulator, 0);
        address = (address + burst) % kRamGSize;
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * burst);
}
BENCHMARK(BM_SpiReadRamG)->Arg(64)->Arg(4096)->Arg(65536);

// Bursts on REG_RING_APPEND: every four bytes append a word to RAM_COMMAND,
// here CMD_STOP, which the firmware reads and passes over meanwhile.
void BM_SpiRingAppend(benchmark::State& state)
{
    EmulatorTarget chip(0x815);
    QB2XXEMU_Emulator* emulator = chip.emulator();
    const auto burst = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        QB2XXEMU_chipSelect(emulator, 1);
        header(emulator, chip.map().REG_RING_APPEND, true);
        for (uint32_t i = 0; i < burst; ++i)
            QB2XXEMU_transfer(emulator, static_cast<uint8_t>(fw::CMD_STOP >> (8 * (i & 3))));
        QB2XXEMU_chipSelect(emulator, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * burst);
    if (!chip.waitIdle())
        state.SkipWithError("the firmware did not pass over the appended commands");
}
BENCHMARK(BM_SpiRingAppend)->Arg(64)->Arg(1024)->Arg(4092);

// The yardstick: the coprocessor's ALU loop on this thread.
void AluLoop(benchmark::State& state)
{
    qb2xxemu::bench::runCoprocessorLoop(state, qb2xxemu::bench::kAluLoop);
}
BENCHMARK(AluLoop);

} // namespace
