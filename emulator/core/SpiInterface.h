#pragma once

#include "core/Memory.h"

#include <cstdint>

namespace qb2xxemu {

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
    uint8_t transfer(uint8_t data)
    {
        // The data bytes of a burst, the bulk of the traffic, inline; each
        // fourth byte calls out to the memory. A data phase is only reached
        // while selected: both edges of the line go back to the header.
        if (m_phase == WriteData)
            return writeDataByte(data);
        if (m_phase == ReadData)
            return readDataByte();
        return transferHeader(data);
    }

private:
    enum Phase : uint8_t {
        Header,
        Ignore,
        ReadAddress,
        WriteAddress,
        ReadData,
        WriteData,
    };
    // No turn: an address beyond every 32-bit one.
    static constexpr uint64_t NoTurn = uint64_t{1} << 32;

    uint8_t transferHeader(uint8_t data);
    // Where the burst that starts at the address turns back (see writeWord).
    void planTurn(uint32_t start);

    // Returns 0, the byte the chip answers. The bytes of the word below the
    // address's own are in m_word already, so the byte's place in the word
    // is the address's low bits, and only the fourth byte calls out.
    uint8_t writeDataByte(uint8_t data)
    {
        const uint32_t address = m_address;
        m_word |= static_cast<uint32_t>(data) << (8 * (address & 3));
        if ((address & 3) == 3)
            return writeWord();
        m_address = address + 1;
        return 0;
    }
    // Writes the full word and advances; returns 0. A burst that began in
    // RAM_COMMAND wraps inside the ring; one that reaches REG_RING_APPEND
    // stays on it. Which of the two it meets first is known when it starts,
    // and both turn after the last byte of a word.
    uint8_t writeWord();
    // One whole word of a write: appended to the ring on REG_RING_APPEND,
    // else through the host's 32-bit path.
    void storeWord(uint32_t address, uint32_t word);

    // Reads each word once, at its first byte (the unaligned start of a
    // burst reads its word with the dummy byte), and answers its bytes from
    // it.
    uint8_t readDataByte()
    {
        const uint32_t address = m_address;
        if ((address & 3) == 0)
            return readWord();
        m_address = address + 1;
        return static_cast<uint8_t>(m_word >> (8 * (address & 3)));
    }
    // Reads the word at the (aligned) address and returns its first byte.
    uint8_t readWord();

    Memory& m_memory;
    // REG_RING_APPEND, or ABSENT where the chip has none.
    const uint32_t m_ringAppend;
    bool m_selected = false;
    Phase m_phase = Header;
    uint32_t m_address = 0;
    int m_addressBytes = 0;
    // The word being read, or being gathered for a write.
    uint32_t m_word = 0;
    uint64_t m_turnAddress = NoTurn;
    uint32_t m_turnTarget = 0;
};

} // namespace qb2xxemu
