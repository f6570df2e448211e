/*
 * Turns held keys into single steps: poll compares seven keys with the state it stored on the
 * previous call and changes the graphics processor's debug settings for those that have just gone
 * down.
 */
#include "runtime/DebugKeys.h"

#include "graphics/GraphicsProcessor.h"
#include "runtime/KeyboardInput.h"

#include <algorithm>

namespace qb2xxemu {

void DebugKeys::poll(const KeyboardInput& keyboard, GraphicsProcessor& graphics)
{
    // The position in this table is also the index into m_down and the case number below, so all
    // three must change together.
    static constexpr int keys[7] = {
        KeyboardInput::KEY_F3,
        KeyboardInput::KEY_KEYPAD_PLUS,
        KeyboardInput::KEY_KEYPAD_MINUS,
        KeyboardInput::KEY_KEYPAD_DIVIDE,
        KeyboardInput::KEY_F8,
        KeyboardInput::KEY_F7,
        KeyboardInput::KEY_F6,
    };
    for (int i = 0; i < 7; ++i) {
        const bool down = keyboard.isKeyDown(keys[i]);
        const bool pressed = down && !m_down[i];
        // Stored before the early exit, so that a release is recorded too and the next press
        // counts again.
        m_down[i] = down;
        if (!pressed)
            continue;
        // Read afresh for each key: when F3 takes mode 3 back to 0, a keypad plus in the same poll
        // is ignored.
        const bool viewing = graphics.debugMode() != 0;
        switch (i) {
        case 0:
            graphics.setDebugMode((graphics.debugMode() + 1) % 4);
            break;
        case 1:
            if (viewing)
                graphics.setDebugMultiplier(graphics.debugMultiplier() + 1);
            break;
        case 2:
            if (viewing)
                graphics.setDebugMultiplier(std::max(1, graphics.debugMultiplier() - 1));
            break;
        case 3:
            if (viewing)
                graphics.setDebugMultiplier(1);
            break;
        case 4:
            graphics.setDebugLimiter(graphics.getDebugLimiter() + 1);
            break;
        case 5:
            graphics.setDebugLimiter(std::max(0, graphics.getDebugLimiter() - 1));
            break;
        case 6:
            graphics.setDebugLimiter(0);
            break;
        }
    }
}

} // namespace qb2xxemu
