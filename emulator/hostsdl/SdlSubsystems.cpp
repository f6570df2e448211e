#include "hostsdl/SdlSubsystems.h"

#include <SDL.h>

#include <mutex>

namespace qb2xxemu {

namespace {

std::mutex& subsystemMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

bool SdlSubsystems::acquire(uint32_t flags, const char** error)
{
    std::lock_guard<std::mutex> lock(subsystemMutex());
    // Ctrl-C and termination belong to the host program, not to SDL; and an
    // emulator window is no reason to keep the screen saver away.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(flags) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    return true;
}

void SdlSubsystems::release(uint32_t flags)
{
    std::lock_guard<std::mutex> lock(subsystemMutex());
    SDL_QuitSubSystem(flags);
}

} // namespace qb2xxemu
