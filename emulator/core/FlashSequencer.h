#pragma once

#include <cstdint>

namespace qb2xxemu {

struct ChipMap;
class Memory;

// The third generation's flash read sequencer. The firmware writes a list
// of up to 25 five-bit codes (one bus cycle each: a command, address or
// dummy nibble driven on the four data lines, or a clock with the lines
// released), a parameter (the flash address), a data start step and a
// window count, then starts it with a coprocessor write of
// REG_FLASHSEQ_START. The coprocessor steps it once after each instruction;
// it drives the flash through REG_FLASH_SPI_DATA and publishes every 64
// collected bytes in REG_FLASHSEQ_WINDOW, setting REG_FLASHSEQ_START to 1.
class FlashSequencer
{
public:
    static constexpr int WINDOW_BYTES = 64;

    explicit FlashSequencer(Memory& memory);

    // Latches the parameter and the count and starts from step 1. A count
    // of 0 means there is nothing to read: the sequencer stays idle and
    // deselects the flash.
    void start();
    bool isActive() const { return m_step > 0; }
    // One bus cycle.
    void step();

private:
    void deselect();

    Memory& m_memory;
    const ChipMap& m_map;
    int32_t m_step = 0;
    uint32_t m_parameter = 0;
    uint32_t m_count = 0;
    uint8_t m_window[WINDOW_BYTES] = {};
};

} // namespace qb2xxemu
