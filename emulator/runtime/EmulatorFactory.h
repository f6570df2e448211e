#pragma once

#include <memory>

namespace qb2xxemu {

class ChipEmulator;

// Makes the emulator build a chip mode selects.
class EmulatorFactory
{
public:
    // Null for a mode no build accepts.
    static std::unique_ptr<ChipEmulator> create(int mode);
};

} // namespace qb2xxemu
