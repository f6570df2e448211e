#pragma once

#include "runtime/ChipEmulator.h"

namespace QB215EMU {

// The emulator build of the third (QB215) chip generation.
class Emulator : public qb2xxemu::ChipEmulator
{
public:
    Emulator()
        : ChipEmulator(qb2xxemu::Generation::Third)
    { }
};

} // namespace QB215EMU
