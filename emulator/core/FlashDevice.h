#pragma once

#include <cstddef>
#include <cstdint>

namespace qb2xxemu {

// The serial flash device attached to a third-generation chip's flash
// interface. The emulator does not own it.
class FlashDevice
{
public:
    virtual ~FlashDevice() = default;
    // One step of the interface lines: bits 0-3 data, bit 4 select (low =
    // selected), bit 5 clock. Returns the lines the device drives.
    virtual uint8_t transferSpi4(uint8_t signals) = 0;
    // The flash contents (may be null) and their size in bytes.
    virtual uint8_t* data() = 0;
    virtual std::size_t size() = 0;
};

} // namespace qb2xxemu
