#include "KeyEventRegistry.h"

namespace utilities {
namespace eventHandle {

KeyEventRegistry::KeyEventRegistry() = default;

KeyEventRegistry::~KeyEventRegistry() = default;

KeyEventRegistry::Signature KeyEventRegistry::signatureOf(const QKeyEvent& event) const
{
    // Qt keeps keys below 0x02000000 and modifiers above, so both fit one
    // 32-bit word side by side; the event type goes above them.
    const quint32 modifiers = static_cast<quint32>(event.modifiers() & ~Qt::KeypadModifier);
    const quint32 key = static_cast<quint32>(event.key()) & 0x01ffffffu;
    return (static_cast<quint64>(static_cast<quint16>(event.type())) << 32) | (modifiers | key);
}

bool KeyEventRegistry::wants(const QKeyEvent& event) const
{
    return acceptAutoRepeat || !event.isAutoRepeat();
}

} // namespace eventHandle
} // namespace utilities
