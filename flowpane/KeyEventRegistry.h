#pragma once

#include "EventRegistry.h"
#include "flowpane_export.h"

#include <QKeyEvent>

namespace utilities {
namespace eventHandle {

// Key handlers selected by event type, key and keyboard modifiers together:
// Delete and Shift+Delete, or Alt+Left and Alt+Shift+Left, are different
// entries. Whether the key sits on the keypad does not count.
class FLOWPANE_EXPORT KeyEventRegistry : public EventRegistry<QKeyEvent>
{
public:
    KeyEventRegistry();
    ~KeyEventRegistry() override;

    // Whether auto-repeated events run handlers. Editors that act on key
    // release turn it off, so holding a key down does not repeat its action.
    bool acceptAutoRepeat = true;

protected:
    Signature signatureOf(const QKeyEvent& event) const override;
    bool wants(const QKeyEvent& event) const override;
};

} // namespace eventHandle
} // namespace utilities
