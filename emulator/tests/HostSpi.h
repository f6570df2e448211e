#pragma once

#include "qb2xxemu.h"

#include <cstddef>
#include <cstdint>

// The host's side of SPI transactions through the public C interface: the
// three-byte address header, the dummy byte of a read, and little-endian
// data words.
class HostSpi
{
public:
    // Writes count words from address on, in one transaction.
    static void write(QB2XXEMU_Emulator* emulator, uint32_t address, const uint32_t* words, size_t count)
    {
        QB2XXEMU_chipSelect(emulator, 1);
        QB2XXEMU_transfer(emulator, uint8_t(0x80 | ((address >> 16) & 0x3F)));
        QB2XXEMU_transfer(emulator, uint8_t(address >> 8));
        QB2XXEMU_transfer(emulator, uint8_t(address));
        for (size_t k = 0; k < count; ++k)
            for (int i = 0; i < 4; ++i)
                QB2XXEMU_transfer(emulator, uint8_t(words[k] >> (8 * i)));
        QB2XXEMU_chipSelect(emulator, 0);
    }

    static void write32(QB2XXEMU_Emulator* emulator, uint32_t address, uint32_t value)
    {
        write(emulator, address, &value, 1);
    }

    static uint32_t read32(QB2XXEMU_Emulator* emulator, uint32_t address)
    {
        QB2XXEMU_chipSelect(emulator, 1);
        QB2XXEMU_transfer(emulator, uint8_t((address >> 16) & 0x3F));
        QB2XXEMU_transfer(emulator, uint8_t(address >> 8));
        QB2XXEMU_transfer(emulator, uint8_t(address));
        QB2XXEMU_transfer(emulator, 0);
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(QB2XXEMU_transfer(emulator, 0)) << (8 * i);
        QB2XXEMU_chipSelect(emulator, 0);
        return value;
    }
};
