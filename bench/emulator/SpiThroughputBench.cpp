// Goal: at least 50 MB/s of SPI writes into RAM_G and of ring appends
// (a real SPI bus carries under 4 MB/s).
#include "TestChip.h"

#include <benchmark/benchmark.h>

using namespace qb2xxemu;

namespace {

// The chip as the emulator runs it, with the polling boost on.
struct Chip : TestChip
{
    Chip() { memory->setPollingBoost(true); }
};

void header(SpiInterface& spi, uint32_t address)
{
    spi.transfer(static_cast<uint8_t>(0x80 | ((address >> 16) & 0x3F)));
    spi.transfer(static_cast<uint8_t>(address >> 8));
    spi.transfer(static_cast<uint8_t>(address));
}

// One transaction per burst of the given length into RAM_G.
void BM_SpiWriteRamG(benchmark::State& state)
{
    Chip chip;
    const auto burst = static_cast<uint32_t>(state.range(0));
    uint32_t address = 0;
    for (auto _ : state) {
        chip.spi->cs(true);
        header(*chip.spi, address);
        for (uint32_t i = 0; i < burst; ++i)
            chip.spi->transfer(static_cast<uint8_t>(i));
        chip.spi->cs(false);
        address = (address + burst) & 0xFFFFF;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * burst);
}
BENCHMARK(BM_SpiWriteRamG)->Arg(64)->Arg(4096)->Arg(65536);

// Bursts on REG_RING_APPEND: every four bytes append a word to RAM_COMMAND.
// The coprocessor's side is played by moving the read offset along, so the
// ring never looks full.
void BM_SpiRingAppend(benchmark::State& state)
{
    Chip chip;
    const auto burst = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        chip.spi->cs(true);
        header(*chip.spi, 0x302578);
        for (uint32_t i = 0; i < burst; ++i)
            chip.spi->transfer(static_cast<uint8_t>(i));
        chip.spi->cs(false);
        chip.memory->coprocessorWrite32(0x3020F8, chip.memory->load32(0x3020FC));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * burst);
}
BENCHMARK(BM_SpiRingAppend)->Arg(64)->Arg(1024)->Arg(4092);

} // namespace
