/*
 * Forwards each flash call to the object's own function table, passing the object back as first
 * argument; it must outlive this adapter.
 */
#include "runtime/FlashObjectDevice.h"

#include "qb2xxemu.h"

namespace qb2xxemu {

FlashObjectDevice::FlashObjectDevice(QB2XXEMU_Flash* flash)
    : m_flash(flash)
{
}

uint8_t FlashObjectDevice::transferSpi4(uint8_t signals)
{
    return m_flash->functions->transferSpi4(m_flash, signals);
}

uint8_t* FlashObjectDevice::data()
{
    return m_flash->functions->data(m_flash);
}

std::size_t FlashObjectDevice::size()
{
    return m_flash->functions->size(m_flash);
}

} // namespace qb2xxemu
