#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A chip running the built-in firmware, as a test drives it: stepped
// instruction by instruction on the test's thread, or on the coprocessor
// thread of a running emulator.
class FirmwareTarget {
public:
    virtual ~FirmwareTarget() = default;

    // The 4 MB chip memory, and the display list being shown.
    virtual uint8_t* ram() = 0;
    virtual const uint32_t* shownList() = 0;
    // A register write as the host makes it.
    virtual void write32(uint32_t address, uint32_t value) = 0;
    // Writes the words into the ring as a host does (waiting for free
    // space) and waits until the ring is idle or faulted. Returns the ring
    // offset of the first word.
    virtual uint32_t execute(const std::vector<uint32_t>& words) = 0;
    // Resets the coprocessor; the firmware starts over and waits again.
    virtual void resetCoprocessor() = 0;

    uint32_t load32(uint32_t address)
    {
        uint32_t v;
        std::memcpy(&v, ram() + address, 4);
        return v;
    }
    std::string text(uint32_t address, uint32_t size)
    {
        std::string s;
        for (uint32_t i = 0; i < size && ram()[address + i]; ++i)
            s += static_cast<char>(ram()[address + i]);
        return s;
    }
};
