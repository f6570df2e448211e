#pragma once

#include "qb2xxemu_flash.h"

#include <string>

namespace qb2xxemu {

// Loads a flash device library by name and creates its flash object. The
// name comes from the caller's flash parameter record, so it is checked
// first: only 1 to 25 characters of [A-Za-z0-9_-], and the library
// lib<name>.so is loaded from one folder only, by default the folder that
// holds the emulator library itself. A loaded library stays loaded.
class FlashLibraryLoader
{
public:
    // Loads from the emulator library's own folder.
    FlashLibraryLoader();
    // Loads from the given folder (tests).
    explicit FlashLibraryLoader(std::string folder);

    const std::string& folder() const { return m_folder; }

    // Checks the version and the name, loads the library, looks up its
    // export "QB2XXEMU_Flash_create" and calls it with (11, params). Null on
    // any failure, with one line on standard error saying which. The
    // emulator library itself is refused, by its name and by its code: its
    // QB2XXEMU_Flash_create comes back here.
    QB2XXEMU_Flash* create(uint32_t version, const QB2XXEMU_FlashParameters* params) const;

    // The deviceType field as a name, when it is a valid one.
    static bool deviceName(const uint16_t* units, std::string& name);
    static bool isValidName(const std::string& name);
    // The folder of the binary that holds this code.
    static std::string ownFolder();
    // True when the function lies in the binary that holds this code.
    static bool isOwnCode(void* function);

private:
    std::string m_folder;
};

} // namespace qb2xxemu
