#pragma once

#include "qb2xxemu.h"

#include <string>

namespace qb2xxemu {

// Finds the create function of a flash device library: lib<deviceType>.so,
// loaded from the folder the emulator library itself was loaded from and
// nowhere else. The library stays loaded for the rest of the process.
class FlashLibrary {
public:
    // Letters, digits, '_' and '-', 1 to 25 of them.
    static bool isValidName(const std::string& deviceType);
    // The folder of the module this code is linked into, with a trailing '/'.
    static std::string ownFolder();
    // The library's "QB2XXEMU_Flash_create"; null, with a line on standard
    // error, when the name is not valid, the library cannot be loaded or
    // lacks the export.
    static QB2XXEMU_FlashCreateFunction load(const std::string& deviceType);
};

} // namespace qb2xxemu
