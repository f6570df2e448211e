#include "core/SpiInterface.h"

#include "core/ChipMap.h"
#include "core/Memory.h"

namespace qb2xxemu {

SpiInterface::SpiInterface(Memory& memory)
    : m_memory(memory)
    , m_ringAppend(memory.map().REG_RING_APPEND)
{ }

inline void SpiInterface::storeWord(uint32_t address, uint32_t word)
{
    if (address == m_ringAppend)
        m_memory.hostAppendToRing(word);
    else
        m_memory.hostWrite32(address, word);
}

void SpiInterface::cs(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;

    if (m_phase == WriteData && (m_address & 3) != 0) {
        // Complete the partly written word with the bytes already in memory
        // (0 beyond the address space), so the register sees a whole write.
        for (uint32_t a = m_address; (a & 3) != 0; ++a)
            m_word |= static_cast<uint32_t>(m_memory.load8(a)) << (8 * (a & 3));
        storeWord(m_address & ~3u, m_word);
    }
    m_memory.endRingAppends();
    m_word = 0;
    m_phase = Header;
    m_address = 0;
    m_addressBytes = 0;
}

uint8_t SpiInterface::transferHeader(uint8_t data)
{
    if (!m_selected)
        return 0;

    switch (m_phase) {
    case Header:
        switch (data >> 6) {
        case 0:
            m_phase = ReadAddress;
            m_address = data & 0x3F;
            break;
        case 2:
            m_phase = WriteAddress;
            m_address = data & 0x3F;
            break;
        default:
            m_phase = Ignore;
            break;
        }
        return 0;

    case Ignore:
        return 0;

    case ReadAddress:
        if (m_addressBytes < 2) {
            m_address = (m_address << 8) | data;
            ++m_addressBytes;
            return 0;
        }
        // The dummy byte.
        m_phase = ReadData;
        if (m_address & 3)
            m_word = m_memory.hostRead32(m_address & ~3u);
        return 0;

    case ReadData:
        return readDataByte();

    case WriteAddress:
        if (m_addressBytes < 2) {
            m_address = (m_address << 8) | data;
            ++m_addressBytes;
            return 0;
        }
        // The first data byte.
        m_phase = WriteData;
        planTurn(m_address);
        if (m_address & 3) {
            const uint32_t shift = 8 * (m_address & 3);
            m_word = m_memory.load32(m_address & ~3u) & ((1u << shift) - 1);
        }
        return writeDataByte(data);

    case WriteData:
        return writeDataByte(data);
    }
    return 0;
}

uint8_t SpiInterface::writeWord()
{
    const uint32_t address = m_address;
    storeWord(address - 3, m_word);
    m_word = 0;
    m_address = address == m_turnAddress ? m_turnTarget : address + 1;
    return 0;
}

uint8_t SpiInterface::readWord()
{
    m_word = m_memory.hostRead32(m_address);
    ++m_address;
    return static_cast<uint8_t>(m_word);
}

void SpiInterface::planTurn(uint32_t start)
{
    // Going up from the start, the first of the turning addresses that
    // applies: REG_RING_APPEND's last byte (any burst), the ring's last byte
    // (a burst that began at RAM_COMMAND or above). After a turn the burst
    // circles below that address, so it meets no other.
    const ChipMap& map = m_memory.map();
    const uint32_t ringEnd = map.RAM_COMMAND + ChipMap::RAM_COMMAND_SIZE - 1;
    m_turnAddress = NoTurn;
    uint32_t nearest = 0;
    if (start >= map.RAM_COMMAND) {
        m_turnAddress = ringEnd;
        m_turnTarget = map.RAM_COMMAND;
        nearest = ringEnd - start;
    }
    if (ChipMap::has(map.REG_RING_APPEND)) {
        const uint32_t appendEnd = map.REG_RING_APPEND + 3;
        if (m_turnAddress == NoTurn || appendEnd - start < nearest) {
            m_turnAddress = appendEnd;
            m_turnTarget = map.REG_RING_APPEND;
        }
    }
}

} // namespace qb2xxemu
