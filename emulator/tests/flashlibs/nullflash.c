/* A flash device library whose export refuses to create a device. */
#include "qb2xxemu_flash.h"

__attribute__((visibility("default"))) QB2XXEMU_Flash* QB2XXEMU_Flash_create(
    uint32_t version, const QB2XXEMU_FlashParameters* params)
{
    (void)version;
    (void)params;
    return 0;
}
