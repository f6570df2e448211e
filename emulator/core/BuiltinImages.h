#pragma once

#include <cstddef>
#include <cstdint>

namespace qb2xxemu {

// The chip data delivered with the emulator, used when the host names no
// image file: the main ROM (fonts and other chip data) and the OTP image of
// each chip mode.
class BuiltinImages
{
public:
    // Fills dest (size bytes, the generation's ROM size) with the built-in
    // main ROM of the mode.
    static void copyMainRom(int mode, uint8_t* dest, std::size_t size);
    // Fills dest (size bytes, 2048 for a chip with an OTP area) with the
    // built-in OTP image of the mode. Its last word is the chip-id word.
    static void copyOtp(int mode, uint8_t* dest, std::size_t size);
    // The chip-id word 0x0001nn08 of a mode, nn its low byte.
    static uint32_t chipIdWord(int mode);
};

} // namespace qb2xxemu
