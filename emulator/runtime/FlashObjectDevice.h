#pragma once

#include "core/FlashDevice.h"

struct QB2XXEMU_Flash;

namespace qb2xxemu {

// A flash object made by a flash device library, seen as the chip's flash
// device: every call goes through the object's function table. Not owned.
class FlashObjectDevice : public FlashDevice {
public:
    explicit FlashObjectDevice(QB2XXEMU_Flash* flash);

    uint8_t transferSpi4(uint8_t signals) override;
    uint8_t* data() override;
    std::size_t size() override;

private:
    QB2XXEMU_Flash* m_flash;
};

} // namespace qb2xxemu
