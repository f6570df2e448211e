/* The flash device interface between the chip emulator and a flash device
 * library: the flash parameter record, the flash object with its table of
 * four functions, and the one function such a library exports,
 * "QB2XXEMU_Flash_create". Plain C with fixed-width types, usable from C,
 * C++ and programs compiled at run time. */
#ifndef QB2XXEMU_FLASH_H
#define QB2XXEMU_FLASH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version both sides check. */
#define QB2XXEMU_FLASH_API_VERSION 11
/* Units of deviceType, with the terminating zero. */
#define QB2XXEMU_FLASH_DEVICE_TYPE_UNITS 26
#define QB2XXEMU_FLASH_PATH_UNITS 260

typedef struct QB2XXEMU_FlashParameters
{
    /* Offset 0: the device library's name without prefix and suffix
     * ("flashdev" loads libflashdev.so), NUL-terminated UTF-16, at most 25
     * units of [A-Za-z0-9_-]. */
    uint16_t deviceType[QB2XXEMU_FLASH_DEVICE_TYPE_UNITS];
    /* Offset 52: size of the flash in bytes. */
    uint32_t sizeBytes;
    /* Offset 56 to 1115: read only by the device library. The flashdev
     * library reads: */
    /* 56: UTF-16 path of an image file loaded at creation (a missing file
     * leaves the flash erased); empty = none. */
    uint16_t imageFilePath[QB2XXEMU_FLASH_PATH_UNITS];
    /* 576: nonzero = write the contents back to that file when destroyed. */
    uint32_t saveOnDestroy;
    uint8_t reserved[536];
} QB2XXEMU_FlashParameters;

typedef struct QB2XXEMU_Flash QB2XXEMU_Flash;

typedef struct QB2XXEMU_FlashFunctions
{
    /* 0: frees the object. */
    void (*destroy)(QB2XXEMU_Flash* flash);
    /* 1: one step of the interface lines: bits 0-3 data lines IO0-IO3, bit 4
     * chip select (1 = not selected), bit 5 clock. Returns the device's own
     * lines; bits 0-3 are the data lines as it drives them. */
    uint8_t (*transferSpi4)(QB2XXEMU_Flash* flash, uint8_t signals);
    /* 2: the flash contents. */
    uint8_t* (*data)(QB2XXEMU_Flash* flash);
    /* 3: their size in bytes. */
    size_t (*size)(QB2XXEMU_Flash* flash);
} QB2XXEMU_FlashFunctions;

/* The object's first word points to its function table. */
struct QB2XXEMU_Flash
{
    const QB2XXEMU_FlashFunctions* functions;
};

/* The export of a flash device library: null on failure. */
typedef QB2XXEMU_Flash* (*QB2XXEMU_FlashCreateFunction)(uint32_t version, const QB2XXEMU_FlashParameters* params);

#ifdef __cplusplus
}
#endif

#endif /* QB2XXEMU_FLASH_H */
