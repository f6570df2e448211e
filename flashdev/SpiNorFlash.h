#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace flashdev {

// A serial NOR flash on its pins, in SPI mode 0: the device samples its
// inputs on the clock's rising edge and changes its outputs after the
// falling edge. Single-line commands take data on IO0 and answer on IO1;
// the quad I/O read takes its address on all four lines and answers on all
// four. Programs and erases finish at once when chip select rises.
class SpiNorFlash
{
public:
    static constexpr uint8_t MANUFACTURER_ID = 0x4C;
    static constexpr uint8_t MEMORY_TYPE = 0x60;

    enum Command : uint8_t {
        PAGE_PROGRAM = 0x02,
        READ = 0x03,
        WRITE_DISABLE = 0x04,
        READ_STATUS = 0x05,
        WRITE_ENABLE = 0x06,
        FAST_READ = 0x0B,
        SECTOR_ERASE = 0x20,
        CHIP_ERASE_ALT = 0x60,
        READ_ID = 0x9F,
        CHIP_ERASE = 0xC7,
        BLOCK_ERASE = 0xD8,
        QUAD_IO_READ = 0xEB,
    };
    static constexpr uint8_t STATUS_WRITE_ENABLED = 0x02;

    // The contents start as given (the size is theirs).
    explicit SpiNorFlash(std::vector<uint8_t> contents);

    uint8_t transfer(uint8_t signals);
    uint8_t* data() { return m_data.data(); }
    size_t size() const { return m_data.size(); }
    uint8_t status() const { return m_writeEnabled ? STATUS_WRITE_ENABLED : 0; }
    uint8_t capacityCode() const;

private:
    enum class Phase {
        Command,
        Address,
        Mode,
        Dummy,
        DataIn,
        DataOut,
        Ignore
    };

    void select();
    void deselect();
    void risingEdge(uint8_t lines);
    void fallingEdge();
    void startCommand();
    void afterAddress();
    uint8_t nextOutputByte();

    std::vector<uint8_t> m_data;
    bool m_selected = false;
    bool m_clock = false;
    uint8_t m_output = 0; // data lines the device drives

    Phase m_phase = Phase::Command;
    bool m_quad = false; // address, mode and data on four lines
    unsigned m_bits = 0; // bits taken in the current phase
    unsigned m_totalBits = 0; // bits clocked since select
    uint32_t m_shift = 0;
    uint8_t m_command = 0;
    uint32_t m_address = 0;
    unsigned m_dummyClocks = 0;
    uint8_t m_outByte = 0;
    int m_outUnit = -1; // next bit (single) or nibble (quad) of m_outByte; -1 = none yet
    unsigned m_outIndex = 0; // bytes answered so far
    std::vector<uint8_t> m_pageData;
    bool m_writeEnabled = false;
};

} // namespace flashdev
