#include "runtime/HostParts.h"

#include "runtime/AudioEngine.h"
#include "runtime/KeyboardInput.h"
#include "runtime/WindowOutput.h"

namespace qb2xxemu {

// No window, keyboard or sound layer is built into the library yet: runs
// without a graphics callback render frames without showing them, and the
// chip is silent. Those layers plug in here.

std::unique_ptr<WindowOutput> HostParts::createWindow(System&)
{
    return nullptr;
}

std::unique_ptr<KeyboardInput> HostParts::createKeyboard(System&, WindowOutput&)
{
    return nullptr;
}

std::unique_ptr<AudioEngine> HostParts::createAudio(System&, Memory&)
{
    return nullptr;
}

} // namespace qb2xxemu
