/*
 * Models a serial flash as a state machine stepped by pin levels. Each transfer compares chip
 * select and clock with the previous step: selecting resets the command state, rising edges take
 * bits in, and falling edges put the next output on the lines. The first byte picks the command,
 * and m_phase then leads through address, mode, dummy and data as that command needs. Writes,
 * erases and changes of the write enable happen only in deselect, once the number of bits received
 * shows that the command was complete. The contents and the write enable outlast a selection; the
 * other command state does not.
 */
#include "SpiNorFlash.h"

#include <algorithm>

namespace flashdev {

namespace {
constexpr uint8_t kNotSelected = 0x10;
constexpr uint8_t kClock = 0x20;
constexpr unsigned kAddressBits = 24;
constexpr unsigned kPageSize = 256;
constexpr uint32_t kSectorSize = 4096;
constexpr uint32_t kBlockSize = 65536;
constexpr unsigned kFastReadDummyClocks = 8;
constexpr unsigned kQuadReadModeBits = 8;
constexpr unsigned kQuadReadDummyClocks = 4;
} // namespace

SpiNorFlash::SpiNorFlash(std::vector<uint8_t> contents)
    : m_data(std::move(contents))
{ }

// Finds the largest code with 2^code not above the size: 0x800000 bytes give 23 (0x17), and 4096
// give 12. Sizes of 0 and 1 both give 0, and the bound keeps the shift at 31 or less.
uint8_t SpiNorFlash::capacityCode() const
{
    uint8_t code = 0;
    while (code < 31 && (static_cast<size_t>(1) << (code + 1)) <= m_data.size())
        ++code;
    return code;
}

uint8_t SpiNorFlash::transfer(uint8_t signals)
{
    // The lines as the device drove them up to this step; what an edge now
    // changes shows from the next step on.
    const uint8_t answer = m_output & 0xF;
    const bool clock = (signals & kClock) != 0;
    if (signals & kNotSelected) {
        if (m_selected)
            deselect();
    } else {
        if (!m_selected)
            select(); // a clock edge in the same step still counts
        if (clock && !m_clock)
            risingEdge(signals & 0xF);
        else if (!clock && m_clock)
            fallingEdge();
    }
    // Followed even while deselected, so that selecting with the clock already high does not count
    // as a rising edge.
    m_clock = clock;
    return answer;
}

void SpiNorFlash::select()
{
    m_selected = true;
    m_phase = Phase::Command;
    m_quad = false;
    m_bits = 0;
    m_totalBits = 0;
    m_shift = 0;
    m_command = 0;
    m_address = 0;
    m_outUnit = 0;
    m_outIndex = 0;
    m_output = 0;
    m_pageData.clear();
}

void SpiNorFlash::deselect()
{
    m_selected = false;
    m_output = 0;
    // A command that takes no address counts only when chip select rises right after its eighth
    // bit; one more clock makes the total 9 and cancels it.
    const bool commandOnly = m_phase == Phase::Ignore && m_totalBits == 8;
    switch (m_command) {
    case WRITE_ENABLE:
        if (commandOnly)
            m_writeEnabled = true;
        break;
    case WRITE_DISABLE:
        if (commandOnly)
            m_writeEnabled = false;
        break;
    case CHIP_ERASE:
    case CHIP_ERASE_ALT:
        if (commandOnly && m_writeEnabled) {
            std::fill(m_data.begin(), m_data.end(), 0xFF);
            m_writeEnabled = false;
        }
        break;
    case SECTOR_ERASE:
    case BLOCK_ERASE:
        if (m_phase == Phase::Ignore && m_totalBits == 8 + kAddressBits && m_writeEnabled && !m_data.empty()) {
            const size_t unit = m_command == BLOCK_ERASE ? kBlockSize : kSectorSize;
            // The mask works because both units are powers of two: a sector erase at 0x2834 starts
            // at 0x2000. The end is clamped below for a flash smaller than the unit.
            const size_t base = (m_address % m_data.size()) & ~(unit - 1);
            std::fill(m_data.begin() + base, m_data.begin() + std::min(m_data.size(), base + unit), 0xFF);
            m_writeEnabled = false;
        }
        break;
    case PAGE_PROGRAM:
        // Whole bytes only; more than a page keeps the last 256 bytes, and
        // addresses wrap within the page. Programming only clears bits.
        if (m_phase == Phase::DataIn && m_bits == 0 && !m_pageData.empty() && m_writeEnabled && !m_data.empty()) {
            const size_t n = m_pageData.size();
            const size_t kept = std::min<size_t>(n, kPageSize);
            const uint32_t base = m_address & ~(kPageSize - 1);
            for (size_t j = 0; j < kept; ++j) {
                // Dropped bytes still count for the position. Of 300 bytes the first 44 are
                // dropped, and byte 44 goes to offset 44 from the address, modulo 256. Three bytes
                // at 0x2FE land at 0x2FE, 0x2FF and 0x200.
                const uint32_t position = (m_address + static_cast<uint32_t>(n - kept + j)) & (kPageSize - 1);
                m_data[(base + position) % m_data.size()] &= m_pageData[n - kept + j];
            }
            m_writeEnabled = false;
        }
        break;
    default:
        break;
    }
    m_phase = Phase::Command;
}

void SpiNorFlash::risingEdge(uint8_t lines)
{
    // Counts clocks, which equal bits only on a single line; deselect relies on it just for
    // single-line commands.
    ++m_totalBits;
    switch (m_phase) {
    case Phase::Command:
        m_shift = (m_shift << 1) | (lines & 1);
        if (++m_bits == 8) {
            m_command = static_cast<uint8_t>(m_shift);
            startCommand();
        }
        break;
    case Phase::Address:
        if (m_quad) {
            // Four bits a clock fill the 24-bit address in six clocks, most significant nibble
            // first.
            m_shift = (m_shift << 4) | (lines & 0xF);
            m_bits += 4;
        } else {
            m_shift = (m_shift << 1) | (lines & 1);
            m_bits += 1;
        }
        if (m_bits == kAddressBits) {
            m_address = m_shift & 0xFFFFFF;
            afterAddress();
        }
        break;
    case Phase::Mode:
        // The mode bits are counted but not looked at: two clocks pass, whatever the lines carry.
        m_bits += 4;
        if (m_bits == kQuadReadModeBits) {
            m_bits = 0;
            m_phase = Phase::Dummy;
        }
        break;
    case Phase::Dummy:
        // m_dummyClocks was set in afterAddress, 8 for the fast read and 4 for the quad read.
        if (++m_bits == m_dummyClocks) {
            m_bits = 0;
            m_phase = Phase::DataOut;
        }
        break;
    case Phase::DataIn:
        m_shift = (m_shift << 1) | (lines & 1);
        if (++m_bits == 8) {
            m_pageData.push_back(static_cast<uint8_t>(m_shift));
            m_bits = 0;
            m_shift = 0;
        }
        break;
    case Phase::DataOut:
    case Phase::Ignore:
        break;
    }
}

void SpiNorFlash::fallingEdge()
{
    // The phase becomes DataOut on the rising edge of the last input bit, so the falling edge of
    // that same clock already puts out the first answer bit, ready for the master's next rising
    // edge.
    if (m_phase != Phase::DataOut)
        return;
    const int units = m_quad ? 2 : 8;
    if (m_outUnit <= 0) {
        m_outByte = nextOutputByte();
        m_outUnit = units;
    }
    // Decrementing before the shift sends the high end first: bit 7 down to bit 0, or the high
    // nibble and then the low one.
    --m_outUnit;
    if (m_quad)
        m_output = (m_outByte >> (4 * m_outUnit)) & 0xF;
    else
        m_output = static_cast<uint8_t>(((m_outByte >> m_outUnit) & 1) << 1); // on IO1
}

void SpiNorFlash::startCommand()
{
    m_bits = 0;
    m_shift = 0;
    switch (m_command) {
    case READ_ID:
    case READ_STATUS:
        m_phase = Phase::DataOut;
        break;
    case PAGE_PROGRAM:
    case READ:
    case FAST_READ:
    case SECTOR_ERASE:
    case BLOCK_ERASE:
        m_phase = Phase::Address;
        break;
    case QUAD_IO_READ:
        m_phase = Phase::Address;
        // Set only now because the command byte itself arrives on IO0 alone; from here each clock
        // carries four bits.
        m_quad = true;
        break;
    default: // write enable and disable, chip erase, anything unknown
        m_phase = Phase::Ignore;
        break;
    }
}

void SpiNorFlash::afterAddress()
{
    m_bits = 0;
    m_shift = 0;
    switch (m_command) {
    case READ:
        m_phase = Phase::DataOut;
        break;
    case FAST_READ:
        m_phase = Phase::Dummy;
        m_dummyClocks = kFastReadDummyClocks;
        break;
    case QUAD_IO_READ:
        m_phase = Phase::Mode;
        m_dummyClocks = kQuadReadDummyClocks;
        break;
    case PAGE_PROGRAM:
        m_phase = Phase::DataIn;
        break;
    default:
        // The erases end up here with 32 bits counted and wait for deselect; any further clock
        // makes the count wrong and cancels them.
        m_phase = Phase::Ignore;
        break;
    }
}

uint8_t SpiNorFlash::nextOutputByte()
{
    // The index runs on until the next select, so a read has no end: the ID repeats after three
    // bytes, the status is taken anew for each byte, and array reads wrap from the last byte to
    // the first.
    const unsigned index = m_outIndex++;
    switch (m_command) {
    case READ_ID: {
        const uint8_t id[3] = {MANUFACTURER_ID, MEMORY_TYPE, capacityCode()};
        return id[index % 3];
    }
    case READ_STATUS:
        return status();
    default:
        if (m_data.empty())
            return 0xFF;
        return m_data[(static_cast<size_t>(m_address) + index) % m_data.size()];
    }
}

} // namespace flashdev
