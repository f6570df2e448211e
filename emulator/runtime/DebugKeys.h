#pragma once

#include <array>

namespace qb2xxemu {

class GraphicsProcessor;
class KeyboardInput;

// The debug keys of the emulator window: F3 steps the debug view (off,
// alpha, tag, stencil), keypad plus, minus and divide change its multiplier,
// F8, F7 and F6 move the debug limiter. Each key acts once per press, when
// it goes down.
class DebugKeys
{
public:
    void poll(const KeyboardInput& keyboard, GraphicsProcessor& graphics);

private:
    std::array<bool, 7> m_down{};
};

} // namespace qb2xxemu
