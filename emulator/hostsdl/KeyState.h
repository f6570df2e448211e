#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace qb2xxemu {

// The keys held down on one window, by scan code (set 1, extended keys with
// 0x80 added): bit 7 set = down. Written by the window thread from key
// events, read by the keyboard on the audio thread.
class KeyState
{
public:
    KeyState();

    void press(int scanCode);
    void releaseKey(int scanCode);
    // Everything released (the window lost the focus).
    void clear();
    void copyTo(std::array<uint8_t, 256>& keys) const;

private:
    std::array<std::atomic<uint8_t>, 256> m_keys;
};

} // namespace qb2xxemu
