/*
 * Maps a chip mode to one of the firmware arrays built into the program; the returned image points
 * at the array itself, so the caller has nothing to free.
 */
#include "core/CoprocessorFirmware.h"

#include "core/ChipMap.h"
#include "firmware_vx100.h"
#include "firmware_vx100_touch.h"
#include "firmware_vx110.h"
#include "firmware_qb215.h"

namespace qb2xxemu {

CoprocessorFirmware::Image CoprocessorFirmware::builtin(int mode)
{
    Generation generation;
    if (!ChipMap::generationForMode(mode, generation))
        return {nullptr, 0};
    switch (generation) {
    case Generation::First:
        if (mode == 0x801)
            return {firmware_vx100_touch, firmware_vx100_touch_words};
        return {firmware_vx100, firmware_vx100_words};
    case Generation::Second:
        return {firmware_vx110, firmware_vx110_words};
    case Generation::Third:
        // Leaves the switch so that the function's last return serves this case.
        break;
    }
    return {firmware_qb215, firmware_qb215_words};
}

} // namespace qb2xxemu
