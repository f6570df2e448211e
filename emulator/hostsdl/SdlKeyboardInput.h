#pragma once

#include "runtime/KeyboardInput.h"

#include <array>
#include <cstdint>

namespace qb2xxemu {

class KeyState;

// The keys held on the emulator's window, taken over by each update(): what
// isKeyDown reads changes only at the 10 ms polls. While the window does not
// have the focus every key reads as released.
class SdlKeyboardInput : public KeyboardInput
{
public:
    explicit SdlKeyboardInput(const KeyState& keys);

    void update() override;
    bool isKeyDown(int scanCode) const override;

private:
    const KeyState& m_source;
    std::array<uint8_t, 256> m_keys{};
};

} // namespace qb2xxemu
