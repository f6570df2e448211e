/*
 * Keeps one atomic byte per key, so the two threads need no lock. Relaxed order is enough because
 * no other data depends on these bytes.
 */
#include "hostsdl/KeyState.h"

#include <cstddef>

namespace qb2xxemu {

KeyState::KeyState()
{
    clear();
}

void KeyState::press(int scanCode)
{
    // Code 0 means a key without a scan code, so it is dropped.
    if (scanCode > 0 && scanCode < 256)
        m_keys[scanCode].store(0x80, std::memory_order_relaxed);
}

void KeyState::releaseKey(int scanCode)
{
    if (scanCode > 0 && scanCode < 256)
        m_keys[scanCode].store(0, std::memory_order_relaxed);
}

void KeyState::clear()
{
    for (std::atomic<uint8_t>& key : m_keys)
        key.store(0, std::memory_order_relaxed);
}

// Keys are read one by one, so a copy taken during a change may mix old and new states.
void KeyState::copyTo(std::array<uint8_t, 256>& keys) const
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = m_keys[i].load(std::memory_order_relaxed);
}

} // namespace qb2xxemu
