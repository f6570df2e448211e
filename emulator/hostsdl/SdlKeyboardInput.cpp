/*
 * Copies the window's key table on update() and answers isKeyDown from that copy, false for codes
 * outside 0..255.
 */
#include "hostsdl/SdlKeyboardInput.h"

#include "hostsdl/KeyState.h"

namespace qb2xxemu {

SdlKeyboardInput::SdlKeyboardInput(const KeyState& keys)
    : m_source(keys)
{ }

void SdlKeyboardInput::update()
{
    m_source.copyTo(m_keys);
}

bool SdlKeyboardInput::isKeyDown(int scanCode) const
{
    return scanCode >= 0 && scanCode < 256 && (m_keys[scanCode] & 0x80) != 0;
}

} // namespace qb2xxemu
