#pragma once

#include "core/FlashDevice.h"
#include "qb2xxemu_flash.h"

namespace qb2xxemu {

// A flash object made by a flash device library, seen through its table of
// four functions. Does not own the object.
class ExternalFlashDevice : public FlashDevice
{
public:
    explicit ExternalFlashDevice(QB2XXEMU_Flash* flash)
        : m_flash(flash)
    { }
    uint8_t transferSpi4(uint8_t signals) override { return m_flash->functions->transferSpi4(m_flash, signals); }
    uint8_t* data() override { return m_flash->functions->data(m_flash); }
    std::size_t size() override { return m_flash->functions->size(m_flash); }
    QB2XXEMU_Flash* flash() const { return m_flash; }

private:
    QB2XXEMU_Flash* m_flash;
};

} // namespace qb2xxemu
