#pragma once

#include <cstdint>

namespace qb2xxemu {

// Counted start and end of SDL's subsystems (video, audio), shared by every
// emulator in the process and safe to call from any thread. SDL is set up
// so that it leaves the process's signal handlers alone.
class SdlSubsystems
{
public:
    // False (with SDL's error text in error) when the subsystem cannot start.
    static bool acquire(uint32_t flags, const char** error = nullptr);
    static void release(uint32_t flags);
};

} // namespace qb2xxemu
