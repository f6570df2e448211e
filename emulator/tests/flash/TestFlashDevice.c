/* A flash device library for the tests: it counts the interface steps it
 * sees. Its data starts with the step count (32 bits, little-endian) and the
 * last lines received. A size of 0 makes creation fail. */
#include "qb2xxemu.h"

#include <stdlib.h>
#include <string.h>

typedef struct TestFlash
{
    QB2XXEMU_Flash base;
    uint32_t size;
    uint8_t* data;
} TestFlash;

static void destroyFlash(QB2XXEMU_Flash* flash)
{
    TestFlash* self = (TestFlash*)flash;
    free(self->data);
    free(self);
}

static uint8_t transferSpi4(QB2XXEMU_Flash* flash, uint8_t signals)
{
    TestFlash* self = (TestFlash*)flash;
    uint32_t steps;
    memcpy(&steps, self->data, 4);
    ++steps;
    memcpy(self->data, &steps, 4);
    self->data[4] = signals;
    return 0x0A;
}

static uint8_t* data(QB2XXEMU_Flash* flash)
{
    return ((TestFlash*)flash)->data;
}

static size_t size(QB2XXEMU_Flash* flash)
{
    return ((TestFlash*)flash)->size;
}

static const QB2XXEMU_FlashFunctions functions = {destroyFlash, transferSpi4, data, size};

__attribute__((visibility("default"))) QB2XXEMU_Flash* QB2XXEMU_Flash_create(
    uint32_t version, const QB2XXEMU_FlashParameters* params)
{
    if (version != QB2XXEMU_VERSION_API || !params || params->sizeBytes < 8 || params->sizeBytes > 0x100000)
        return NULL;
    TestFlash* self = (TestFlash*)calloc(1, sizeof *self);
    if (!self)
        return NULL;
    self->data = (uint8_t*)calloc(params->sizeBytes, 1);
    if (!self->data) {
        free(self);
        return NULL;
    }
    self->base.functions = &functions;
    self->size = params->sizeBytes;
    return &self->base;
}
