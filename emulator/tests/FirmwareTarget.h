#pragma once

#include "core/Memory.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A chip running the built-in firmware, as a test drives it: stepped
// instruction by instruction on the test's thread, or on the coprocessor
// thread of a running emulator. While the firmware may be running, tests
// read and write chip memory only through the chip's own direct access
// paths (load32, poke, text, shownWord), never through ram() itself.
class FirmwareTarget
{
public:
    virtual ~FirmwareTarget() = default;

    // The 4 MB chip memory, and the display list being shown.
    virtual uint8_t* ram() = 0;
    virtual const uint32_t* shownList() = 0;
    // The chip's memory with its access paths.
    virtual qb2xxemu::Memory& memory() = 0;
    // A register write as the host makes it.
    virtual void write32(uint32_t address, uint32_t value) = 0;
    // Writes the words into the ring as a host does (waiting for free
    // space) and waits until the ring is idle or faulted. Returns the ring
    // offset of the first word.
    virtual uint32_t execute(const std::vector<uint32_t>& words) = 0;
    // Resets the coprocessor; the firmware starts over and waits again.
    virtual void resetCoprocessor() = 0;

    uint8_t load8(uint32_t address) { return memory().load8(address); }
    uint32_t load32(uint32_t address) { return memory().load32(address); }
    void poke(uint32_t address, const uint8_t* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            memory().store8(address + static_cast<uint32_t>(i), bytes[i]);
    }
    std::vector<uint8_t> bytes(uint32_t address, size_t size)
    {
        std::vector<uint8_t> out(size);
        for (size_t i = 0; i < size; ++i)
            out[i] = load8(address + static_cast<uint32_t>(i));
        return out;
    }
    // Word i of the display list shown, read as the renderer's swaps write it.
    uint32_t shownWord(uint32_t i) { return __atomic_load_n(shownList() + i, __ATOMIC_RELAXED); }
    std::string text(uint32_t address, uint32_t size)
    {
        std::string s;
        for (uint32_t i = 0; i < size; ++i) {
            const uint8_t c = load8(address + i);
            if (!c)
                break;
            s += static_cast<char>(c);
        }
        return s;
    }
};
