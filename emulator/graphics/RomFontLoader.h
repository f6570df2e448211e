#pragma once

#include "graphics/BitmapHandleTable.h"
#include "graphics/GenerationRules.h"

#include <cstdint>

namespace qb2xxemu {

class Memory;
class System;

// Fills handles 16 to 31 from the font table in the chip's ROM. The last
// word of the ROM holds the table's address; the table holds 16 blocks of
// 148 bytes. Every read goes through the Memory's bounded accessors, so a
// ROM image without a usable table reads zeros instead of leaving chip
// memory.
class RomFontLoader
{
public:
    static constexpr int FirstFontHandle = 16;
    static constexpr uint32_t BlockSize = 148;
    static constexpr uint32_t ExtendedSignature = 0x0100AAFF;
    static constexpr uint32_t FontSwizzle = 0x02010101;

    RomFontLoader(const GenerationRules& rules, const Memory& memory, System* system);

    void load(BitmapHandleTable& table) const;

private:
    uint32_t word(uint64_t address) const;
    void log(int type, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    const GenerationRules& rules_;
    const Memory& memory_;
    System* system_;
};

} // namespace qb2xxemu
