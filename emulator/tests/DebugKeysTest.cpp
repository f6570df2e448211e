/*
 * Drives DebugKeys through a scripted keyboard and checks the resulting debug mode, multiplier and
 * limiter on a real GraphicsProcessor. Tests change the set of held keys and then call poll, which
 * acts when a key goes down and not while it stays down. State carries over from one press to the
 * next within a test, so the expected values depend on the order of the presses.
 */
#include "runtime/DebugKeys.h"

#include "GraphicsChip.h"
#include "runtime/KeyboardInput.h"

#include <gtest/gtest.h>

#include <set>

using namespace qb2xxemu;

namespace {

class FakeKeyboard : public KeyboardInput
{
public:
    void update() override { }
    bool isKeyDown(int scanCode) const override { return down.count(scanCode) != 0; }
    std::set<int> down;
};

// Presses and releases a key, polling in between as the audio thread does.
void press(DebugKeys& keys, FakeKeyboard& keyboard, GraphicsProcessor& graphics, int key, int times = 1)
{
    // The second poll lets DebugKeys see the release; without it, repeated presses would look like
    // one held key.
    for (int i = 0; i < times; ++i) {
        keyboard.down.insert(key);
        keys.poll(keyboard, graphics);
        keyboard.down.erase(key);
        keys.poll(keyboard, graphics);
    }
}

} // namespace

TEST(DebugKeys, EachPressActsOnceAndValuesStayInRange)
{
    test::GraphicsChip chip;
    GraphicsProcessor& g = *chip.processor;
    DebugKeys keys;
    FakeKeyboard keyboard;

    press(keys, keyboard, g, KeyboardInput::KEY_F3, 5);
    EXPECT_EQ(g.debugMode(), 1);

    // A key held over several polls acts once.
    keyboard.down.insert(KeyboardInput::KEY_KEYPAD_PLUS);
    for (int i = 0; i < 4; ++i)
        keys.poll(keyboard, g);
    keyboard.down.clear();
    keys.poll(keyboard, g);
    EXPECT_EQ(g.debugMultiplier(), 2);

    // Starting from 2, three presses stop at the lower bound of 1.
    press(keys, keyboard, g, KeyboardInput::KEY_KEYPAD_MINUS, 3);
    EXPECT_EQ(g.debugMultiplier(), 1);
    press(keys, keyboard, g, KeyboardInput::KEY_KEYPAD_PLUS, 2);
    press(keys, keyboard, g, KeyboardInput::KEY_KEYPAD_DIVIDE);
    EXPECT_EQ(g.debugMultiplier(), 1);

    press(keys, keyboard, g, KeyboardInput::KEY_F7);
    EXPECT_EQ(g.getDebugLimiter(), 0);
    // Three steps up and one down leave 2, which F6 then resets to 0.
    press(keys, keyboard, g, KeyboardInput::KEY_F8, 3);
    press(keys, keyboard, g, KeyboardInput::KEY_F7);
    EXPECT_EQ(g.getDebugLimiter(), 2);
    press(keys, keyboard, g, KeyboardInput::KEY_F6);
    EXPECT_EQ(g.getDebugLimiter(), 0);
}

TEST(DebugKeys, MultiplierKeysNeedADebugView)
{
    test::GraphicsChip chip;
    GraphicsProcessor& g = *chip.processor;
    DebugKeys keys;
    FakeKeyboard keyboard;
    // No F3 press comes first, so the debug view is off and the multiplier keeps its initial 1.
    press(keys, keyboard, g, KeyboardInput::KEY_KEYPAD_PLUS, 2);
    EXPECT_EQ(g.debugMultiplier(), 1);
}
