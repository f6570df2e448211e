/*
 * Turns the device name in a caller's parameter record into a flash object. create() converts the
 * 16-bit units to a checked ASCII name, builds a path from it in one fixed folder, loads that
 * shared object and calls the create function it exports. The order matters: the path is built
 * only from a name that passed the check, so the name adds no slash or dot, and the function is
 * compared with this binary before it is called. The folder, set at construction, is the only
 * state.
 */
#include "core/FlashLibraryLoader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace qb2xxemu {

namespace {

constexpr size_t kMaxNameLength = QB2XXEMU_FLASH_DEVICE_TYPE_UNITS - 1; // 25
// The emulator library's own name (libqb2xxemu.so).
const char* const kOwnName = "qb2xxemu";

// "/a/b.so" gives "/a", "/b.so" gives "/" and "b.so" gives ".".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

FlashLibraryLoader::FlashLibraryLoader()
    : m_folder(ownFolder())
{ }

FlashLibraryLoader::FlashLibraryLoader(std::string folder)
    : m_folder(std::move(folder))
{ }

bool FlashLibraryLoader::isValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name) {
        const bool ok
            = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool FlashLibraryLoader::deviceName(const uint16_t* units, std::string& name)
{
    name.clear();
    for (size_t i = 0; i < QB2XXEMU_FLASH_DEVICE_TYPE_UNITS; ++i) {
        const uint16_t u = units[i];
        if (u == 0)
            return isValidName(name);
        // Tested before the cast to char, which would cut 0x0141 down to 0x41 and let it pass as
        // 'A'.
        if (u > 0x7F)
            return false;
        name += static_cast<char>(u);
    }
    return false; // not terminated within the field
}

bool FlashLibraryLoader::isOwnCode(void* function)
{
    // dladdr reports the load address of the binary that holds an address, and two functions of
    // one binary share it.
    Dl_info own{};
    Dl_info found{};
    if (!dladdr(reinterpret_cast<void*>(&FlashLibraryLoader::isOwnCode), &own) || !dladdr(function, &found))
        return false;
    return own.dli_fbase == found.dli_fbase;
}

std::string FlashLibraryLoader::ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FlashLibraryLoader::ownFolder), &info) && info.dli_fname && info.dli_fname[0]) {
        char resolved[PATH_MAX];
        // realpath follows symbolic links, so the folder is that of the real file, not of a link
        // to it.
        if (realpath(info.dli_fname, resolved))
            return folderOf(resolved);
    }
    // Code linked into the program itself: the program's folder.
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the buffer is kept for it.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        return folderOf(exe);
    }
    return std::string();
}

QB2XXEMU_Flash* FlashLibraryLoader::create(uint32_t version, const QB2XXEMU_FlashParameters* params) const
{
    if (version != QB2XXEMU_FLASH_API_VERSION) {
        std::fputs("Incompatible vx1xxemu API version\n", stderr);
        return nullptr;
    }
    std::string name;
    if (!params || !deviceName(params->deviceType, name)) {
        std::fputs("Invalid flash device type: 1 to 25 characters of A-Z, a-z, 0-9, '_' and '-'\n", stderr);
        return nullptr;
    }
    if (name == kOwnName) {
        // The emulator library's own QB2XXEMU_Flash_create would load itself
        // again, without end.
        std::fputs("Invalid flash device type: the emulator library is not a flash device library\n", stderr);
        return nullptr;
    }
    // With an empty folder the path below would begin at the root directory.
    if (m_folder.empty()) {
        std::fputs("Failed to load flash library\n", stderr);
        return nullptr;
    }
    const std::string path = m_folder + "/lib" + name + ".so";
    // The path contains a slash, so dlopen does no library search. RTLD_NOW makes missing symbols
    // fail here instead of at a later call, and RTLD_LOCAL keeps this library's symbols from
    // resolving those of libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fputs("Failed to load flash library\n", stderr);
        return nullptr;
    }
    // The library stays loaded for the rest of the process.
    auto createFunction = reinterpret_cast<QB2XXEMU_FlashCreateFunction>(dlsym(library, "QB2XXEMU_Flash_create"));
    if (!createFunction) {
        std::fputs("Library does not contain QB2XXEMU_Flash_create procedure\n", stderr);
        return nullptr;
    }
    if (isOwnCode(reinterpret_cast<void*>(createFunction))) {
        // The same binary under another name (a link or a copy loaded as
        // this one): its function is the one that called this loader.
        std::fputs("Invalid flash device library: it is the emulator library itself\n", stderr);
        return nullptr;
    }
    QB2XXEMU_Flash* flash = createFunction(QB2XXEMU_FLASH_API_VERSION, params);
    if (!flash)
        std::fputs("Unable to create flash emulator instance\n", stderr);
    return flash;
}

} // namespace qb2xxemu
