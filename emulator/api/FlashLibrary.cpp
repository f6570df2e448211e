/*
 * Turns a device type name into the create function of a flash library. The name is checked first,
 * then joined to the folder that dladdr reports for this code, and the result is opened and
 * searched for its export. Each failure ends in a null result.
 */
#include "api/FlashLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace qb2xxemu {

bool FlashLibrary::isValidName(const std::string& deviceType)
{
    if (deviceType.empty() || deviceType.size() > 25)
        return false;
    for (const char c : deviceType) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string FlashLibrary::ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&FlashLibrary::ownFolder), &info) || !info.dli_fname)
        return std::string();
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // Keeps the slash: "/opt/emu/libx.so" gives "/opt/emu/". A path without one gives an empty
    // string, which load() treats as a failure.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

QB2XXEMU_FlashCreateFunction FlashLibrary::load(const std::string& deviceType)
{
    const std::string folder = ownFolder();
    if (!isValidName(deviceType) || folder.empty()) {
        std::fputs("Failed to load flash library\n", stderr);
        return nullptr;
    }
    const std::string path = folder + "lib" + deviceType + ".so";
    // The path contains a slash, so dlopen does not go through its search directories. RTLD_NOW
    // makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL keeps the
    // library's symbols out of later lookups by others.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fputs("Failed to load flash library\n", stderr);
        return nullptr;
    }
    auto create = reinterpret_cast<QB2XXEMU_FlashCreateFunction>(dlsym(library, "QB2XXEMU_Flash_create"));
    // A library that only finds this library's own function of that name
    // (through its dependencies) has no export of its own.
    if (!create || create == &QB2XXEMU_Flash_create) {
        std::fputs("Library does not contain QB2XXEMU_Flash_create procedure\n", stderr);
        return nullptr;
    }
    return create;
}

} // namespace qb2xxemu
