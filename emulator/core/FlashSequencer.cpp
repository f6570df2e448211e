#include "core/FlashSequencer.h"

#include "core/ChipMap.h"
#include "core/Memory.h"

#include <cstring>

namespace qb2xxemu {

namespace {

constexpr int kLastCode = 24;
constexpr int kNibblesPerWindow = 2 * FlashSequencer::WINDOW_BYTES;
constexpr uint32_t kSelectAndClock = 0x10; // direction bit: the chip drives select and clock
constexpr uint32_t kClockHigh = 0x20;
constexpr uint32_t kDeselected = 0x10;
constexpr uint32_t kIdleDirection = 0x11;

struct Cycle
{
    uint32_t lines; // data lines the chip drives
    uint32_t nibble; // what it drives on them
    bool clock;
};

} // namespace

FlashSequencer::FlashSequencer(Memory& memory)
    : m_memory(memory)
    , m_map(memory.map())
{ }

void FlashSequencer::start()
{
    m_parameter = m_memory.load32(m_map.REG_FLASHSEQ_PARAM);
    m_count = m_memory.load32(m_map.REG_FLASHSEQ_COUNT);
    m_memory.store32(m_map.REG_FLASHSEQ_START, 0);
    if (m_count == 0) {
        // Nothing to read (counting down from 0 would run 2^32 windows); the
        // flash is left deselected, as after the last window of a transfer.
        m_step = 0;
        deselect();
        return;
    }
    m_step = 1;
}

void FlashSequencer::deselect()
{
    m_memory.coprocessorWrite32(m_map.REG_FLASH_SPI_DATA, kDeselected);
    m_memory.coprocessorWrite32(m_map.REG_FLASH_SPI_DIRECTION, kIdleDirection);
}

void FlashSequencer::step()
{
    if (m_step <= 0)
        return;
    const ChipMap& m = m_map;
    const int s = m_step;
    const int f = static_cast<int>(m_memory.load32(m.REG_FLASHSEQ_DATA_START));

    // Code i is bits 5i..5i+4 of the 128-bit little-endian code list.
    const int index = s - 1 < kLastCode ? s - 1 : kLastCode;
    const uint32_t bit = 5u * static_cast<uint32_t>(index);
    uint64_t pair = m_memory.load32(m.REG_FLASHSEQ_CODES + 4 * (bit / 32));
    if (bit / 32 < 3)
        pair |= static_cast<uint64_t>(m_memory.load32(m.REG_FLASHSEQ_CODES + 4 * (bit / 32 + 1))) << 32;
    const uint32_t code = static_cast<uint32_t>(pair >> (bit % 32)) & 31;

    Cycle c;
    if (code <= 15)
        c = {0xF, code, true};
    else if (code <= 17)
        c = {0x1, 0, true};
    else if (code == 18)
        c = {0x1, 0, false};
    else if (code <= 26)
        c = {0xF, (m_parameter >> (4 * (code - 19))) & 0xF, true};
    else if (code <= 30)
        c = {0xF, code & 0xF, true};
    else
        c = {0x0, 0, true};

    // The lines as latched after the previous step's clock.
    const uint8_t d = m_memory.load32(m.REG_FLASH_SPI_DATA) & 0xF;

    const uint32_t direction = kSelectAndClock | c.lines;
    if (m_memory.load32(m.REG_FLASH_SPI_DIRECTION) != direction)
        m_memory.coprocessorWrite32(m.REG_FLASH_SPI_DIRECTION, direction);
    if (c.clock) {
        m_memory.coprocessorWrite32(m.REG_FLASH_SPI_DATA, c.nibble | kClockHigh);
        m_memory.coprocessorWrite32(m.REG_FLASH_SPI_DATA, c.nibble);
    }

    uint8_t& last = m_window[WINDOW_BYTES - 1];
    last = static_cast<uint8_t>((last << 4) | d);

    if (s == f + kNibblesPerWindow - 1) {
        for (int i = 0; i < WINDOW_BYTES; ++i)
            m_memory.store8(m.REG_FLASHSEQ_WINDOW + i, m_window[i]);
        m_memory.store32(m.REG_FLASHSEQ_START, 1);
        --m_count;
        if (m_count == 0) {
            m_step = 0;
            deselect();
        } else {
            m_step = f;
        }
    } else {
        m_step = s + 1;
    }
    if (((m_step - f) & 1) == 0)
        std::memmove(m_window, m_window + 1, WINDOW_BYTES - 1);
}

} // namespace qb2xxemu
