#pragma once

namespace qb2xxemu {

// The PC keyboard as read on the emulator's window while it has the focus:
// a key state by scan code, refreshed by update() every 10 ms on the audio
// thread. This is the seam the keyboard layer plugs into (HostParts makes
// it); until one exists no keyboard is made and no key ever reads as down.
class KeyboardInput
{
public:
    // Scan codes (set 1; extended keys with 0x80 added) of the keys the
    // emulator reads.
    enum Key : int {
        KEY_F3 = 0x3D,
        KEY_F6 = 0x40,
        KEY_F7 = 0x41,
        KEY_F8 = 0x42,
        KEY_KEYPAD_MINUS = 0x4A,
        KEY_KEYPAD_PLUS = 0x4E,
        KEY_KEYPAD_DIVIDE = 0xB5,
    };

    virtual ~KeyboardInput() = default;
    virtual void update() = 0;
    // scanCode 0..255.
    virtual bool isKeyDown(int scanCode) const = 0;
};

} // namespace qb2xxemu
