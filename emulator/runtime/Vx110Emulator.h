#pragma once

#include "runtime/ChipEmulator.h"

namespace VX110EMU {

// The emulator build of the second (VX110, VX111) chip generation.
class Emulator : public qb2xxemu::ChipEmulator
{
public:
    Emulator()
        : ChipEmulator(qb2xxemu::Generation::Second)
    { }
};

} // namespace VX110EMU
