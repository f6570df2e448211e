/*
 * Maps a chip mode to its generation and constructs the emulator class of that generation, which
 * the caller then owns.
 */
#include "runtime/EmulatorFactory.h"

#include "runtime/Qb215Emulator.h"
#include "runtime/Vx100Emulator.h"
#include "runtime/Vx110Emulator.h"

namespace qb2xxemu {

std::unique_ptr<ChipEmulator> EmulatorFactory::create(int mode)
{
    Generation generation;
    // generation has no value until this call succeeds, so it must not be read before.
    if (!ChipMap::generationForMode(mode, generation))
        return nullptr;
    switch (generation) {
    case Generation::First:
        return std::make_unique<VX100EMU::Emulator>();
    case Generation::Second:
        return std::make_unique<VX110EMU::Emulator>();
    case Generation::Third:
        break;
    }
    return std::make_unique<QB215EMU::Emulator>();
}

} // namespace qb2xxemu
