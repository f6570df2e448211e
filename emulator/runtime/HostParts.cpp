#include "runtime/HostParts.h"

#include "audio/ChipSound.h"
#include "hostsdl/SdlAudioOutput.h"
#include "hostsdl/SdlKeyboardInput.h"
#include "hostsdl/SdlWindowOutput.h"

namespace qb2xxemu {

// The host parts run on SDL: a window on the shared window thread, the keys
// held on it, and the default sound device. A window that cannot be shown
// (no display) is absent; a missing sound device leaves the engine silent.

std::unique_ptr<WindowOutput> HostParts::createWindow(System& system)
{
    return SdlWindowOutput::create(system);
}

std::unique_ptr<KeyboardInput> HostParts::createKeyboard(System&, WindowOutput& window)
{
    auto* sdlWindow = dynamic_cast<SdlWindowOutput*>(&window);
    if (!sdlWindow)
        return nullptr;
    return std::make_unique<SdlKeyboardInput>(sdlWindow->keys());
}

std::unique_ptr<AudioEngine> HostParts::createAudio(System& system, Memory& memory)
{
    return std::make_unique<ChipSound>(std::make_unique<SdlAudioOutput>(system), memory);
}

} // namespace qb2xxemu
