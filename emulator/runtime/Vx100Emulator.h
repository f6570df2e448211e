#pragma once

#include "runtime/ChipEmulator.h"

namespace VX100EMU {

// The emulator build of the first (VX100) chip generation.
class Emulator : public qb2xxemu::ChipEmulator
{
public:
    Emulator()
        : ChipEmulator(qb2xxemu::Generation::First)
    { }
};

} // namespace VX100EMU
