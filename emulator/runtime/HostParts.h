#pragma once

#include <memory>

namespace qb2xxemu {

class AudioEngine;
class KeyboardInput;
class Memory;
class System;
class WindowOutput;

// Makes the parts of an emulator that talk to the host machine: its own
// window, the keyboard read on it, and the sound engine with its audio
// output. Each is optional; a null result means the part is absent and the
// emulator runs without it.
class HostParts
{
public:
    static std::unique_ptr<WindowOutput> createWindow(System& system);
    static std::unique_ptr<KeyboardInput> createKeyboard(System& system, WindowOutput& window);
    static std::unique_ptr<AudioEngine> createAudio(System& system, Memory& memory);
};

} // namespace qb2xxemu
