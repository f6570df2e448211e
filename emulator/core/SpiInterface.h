#pragma once

#include <cstdint>

namespace qb2xxemu {

class Memory;

// The chip's SPI slave: turns the host's byte stream under chip select into
// 32-bit reads and writes of the Memory's host paths.
//
// A transaction starts with a three-byte address header (bits 7-6 of the
// first byte: 00 read, 10 write, 01 and 11 ignore the transaction); a read
// continues with one dummy byte and then returns data bytes, a write sends
// data bytes, both with an auto-incrementing address. Writes are gathered
// into whole words; a word left partly written when the line changes is
// completed from memory and written whole.
//
// Not locked: one thread (the one playing the microcontroller) drives it.
class SpiInterface
{
public:
    explicit SpiInterface(Memory& memory);
    SpiInterface(const SpiInterface&) = delete;
    SpiInterface& operator=(const SpiInterface&) = delete;

    // Chip-select line; true = selected. Both edges start a new transaction.
    void cs(bool selected);
    // One byte each way; returns 0 except while reading data.
    uint8_t transfer(uint8_t data);

private:
    enum Phase : uint8_t {
        Header,
        Ignore,
        ReadAddress,
        WriteAddress,
        ReadData,
        WriteData,
    };

    void writeDataByte(uint8_t data);

    Memory& m_memory;
    bool m_selected = false;
    Phase m_phase = Header;
    uint32_t m_address = 0;
    int m_addressBytes = 0;
    uint32_t m_word = 0;
    int m_bitCount = 0;
    uint32_t m_writeStart = 0;
};

} // namespace qb2xxemu
