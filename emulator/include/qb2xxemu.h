/*
 * qb2xxemu — the C interface of the chip emulator library libqb2xxemu.so.
 *
 * A host program fills a parameter record with QB2XXEMU_defaults, adjusts
 * it and starts an emulator of one chip generation with QB2XXEMU_run. It then
 * drives the emulated chip as a microcontroller drives the real one: bytes
 * over SPI (QB2XXEMU_chipSelect, QB2XXEMU_transfer), the interrupt line and
 * touch input. Every frame reaches the host through the graphics callback.
 *
 * The header is plain C with fixed-width types, usable from C, from C++ and
 * from programs compiled at run time by libtcc. Truth values are returned as
 * int32_t (0 or 1) on every side. Paths in the parameter record are
 * NUL-terminated UTF-16 strings of uint16_t units; an empty string means the
 * path is not given. The flash types come from qb2xxemu_flash.h, which this
 * header includes and which is installed beside it.
 */
#ifndef QB2XXEMU_H
#define QB2XXEMU_H

#include <stddef.h>
#include <stdint.h>

/* The flash device interface shared with flash device libraries: the flash
 * parameter record QB2XXEMU_FlashParameters, the flash object QB2XXEMU_Flash
 * with its function table, and a library's create function. */
#include "qb2xxemu_flash.h"

#if defined(QB2XXEMU_BUILDING_LIBRARY) && defined(__GNUC__)
#define QB2XXEMU_API __attribute__((visibility("default")))
#else
#define QB2XXEMU_API
#endif

#ifdef __cplusplus
namespace QB2XXEMU {
class Emulator;
}
typedef QB2XXEMU::Emulator QB2XXEMU_Emulator;
extern "C" {
#else
/* An emulator made by QB2XXEMU_run; opaque to C programs. */
typedef struct QB2XXEMU_Emulator QB2XXEMU_Emulator;
#endif

/* The interface version; QB2XXEMU_defaults, QB2XXEMU_run,
 * QB2XXEMU_Flash_defaults and QB2XXEMU_Flash_create refuse any other. */
#define QB2XXEMU_VERSION_API 11

/* Chip modes (QB2XXEMU_EmulatorParameters.mode). Also accepted: 0 (taken as
 * 0x800), 0x801 (first generation with five-point touch), 0x812 and 0x813
 * (second generation), 0x816 (third generation). */
#define QB2XXEMU_MODE_VX100 0x800
#define QB2XXEMU_MODE_VX110 0x810
#define QB2XXEMU_MODE_VX111 0x811
#define QB2XXEMU_MODE_QB215 0x815

/* Bits of QB2XXEMU_EmulatorParameters.flags. */
#define QB2XXEMU_FLAG_KEYBOARD 0x1
#define QB2XXEMU_FLAG_AUDIO 0x2
#define QB2XXEMU_FLAG_COPROCESSOR 0x4
#define QB2XXEMU_FLAG_MOUSE 0x8
#define QB2XXEMU_FLAG_DEBUG_KEYS 0x10
#define QB2XXEMU_FLAG_MULTITHREAD 0x20
#define QB2XXEMU_FLAG_DYNAMIC_DEGRADE 0x40
#define QB2XXEMU_FLAG_PWM_DIMMING 0x100
#define QB2XXEMU_FLAG_TOUCH_TRANSFORM 0x200
#define QB2XXEMU_FLAG_LOG_STDOUT 0x400
#define QB2XXEMU_FLAG_NO_MMCSS 0x800
#define QB2XXEMU_FLAG_MCU_MMCSS 0x1000
/* What QB2XXEMU_defaults sets. */
#define QB2XXEMU_FLAGS_DEFAULT 0x123F

/* The type of a log line handed to the log callback. */
#define QB2XXEMU_LOG_ERROR 0
#define QB2XXEMU_LOG_WARNING 1
#define QB2XXEMU_LOG_MESSAGE 2

/* Bits of the frameFlags argument of the graphics callback. */
#define QB2XXEMU_FRAME_CHANGED 0x1 /* the buffer was rendered during this tick */
#define QB2XXEMU_FRAME_COMPLETE 0x2 /* a whole frame of one chip state */
#define QB2XXEMU_FRAME_MEMORY_MODIFIED 0x4 /* the chip's change counter moved */
#define QB2XXEMU_FRAME_SWAPPED 0x8 /* a display-list swap happened */

/* Units in each path of the parameter record, the terminating zero included. */
#define QB2XXEMU_PATH_UNITS 260

/* The host application's main function: run on the thread "VX1XXEMU MCU". */
typedef void (*QB2XXEMU_MainCallback)(QB2XXEMU_Emulator* emulator, void* userContext);
/* Makes the host's thread wait about ms milliseconds. */
typedef void (*QB2XXEMU_SleepCallback)(QB2XXEMU_Emulator* emulator, void* userContext, int32_t ms);
/* Receives every frame: vsize rows of hsize pixels 0xAARRGGBB, top row
 * first, valid until the callback returns. Returns 0 to end the output. */
typedef int32_t (*QB2XXEMU_GraphicsCallback)(QB2XXEMU_Emulator* emulator, void* userContext, int32_t output,
    const uint32_t* buffer, uint32_t hsize, uint32_t vsize, int32_t frameFlags);
/* Receives one log line; type is one of QB2XXEMU_LOG_*. */
typedef void (*QB2XXEMU_LogCallback)(QB2XXEMU_Emulator* emulator, void* userContext, int32_t type, const char* message);
/* Asks the host application to end when the output has ended. */
typedef void (*QB2XXEMU_CloseCallback)(QB2XXEMU_Emulator* emulator, void* userContext);

/* The parameter record of QB2XXEMU_run. */
typedef struct QB2XXEMU_EmulatorParameters
{
    QB2XXEMU_MainCallback mainCallback;
    uint32_t flags;
    int32_t mode;
    uint32_t reserved;
    uint32_t externalFrequency; /* Hz; when nonzero replaces the chip clock register */
    int32_t reduceGraphicsThreads; /* render threads = max(1, processors - this) */
    QB2XXEMU_SleepCallback sleepCallback;
    uint16_t romFilePath[QB2XXEMU_PATH_UNITS];
    uint16_t otpFilePath[QB2XXEMU_PATH_UNITS];
    uint16_t coprocessorRomFilePath[QB2XXEMU_PATH_UNITS];
    QB2XXEMU_GraphicsCallback graphicsCallback;
    QB2XXEMU_LogCallback logCallback;
    QB2XXEMU_CloseCallback closeCallback;
    void* userContext;
    QB2XXEMU_Flash* flash; /* third generation only; not owned by the emulator */
} QB2XXEMU_EmulatorParameters;

QB2XXEMU_API const char* QB2XXEMU_version(void);
QB2XXEMU_API void QB2XXEMU_defaults(uint32_t version, QB2XXEMU_EmulatorParameters* params, int32_t mode);
QB2XXEMU_API void QB2XXEMU_run(
    uint32_t version, QB2XXEMU_Emulator** emulator, const QB2XXEMU_EmulatorParameters* params);
QB2XXEMU_API void QB2XXEMU_stop(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API void QB2XXEMU_destroy(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API int32_t QB2XXEMU_isRunning(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API uint8_t QB2XXEMU_transfer(QB2XXEMU_Emulator* emulator, uint8_t data);
QB2XXEMU_API void QB2XXEMU_chipSelect(QB2XXEMU_Emulator* emulator, int32_t cs);
QB2XXEMU_API int32_t QB2XXEMU_hasInterrupt(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API void QB2XXEMU_touchSetXY(QB2XXEMU_Emulator* emulator, int32_t idx, int32_t x, int32_t y, int32_t pressure);
QB2XXEMU_API void QB2XXEMU_touchResetXY(QB2XXEMU_Emulator* emulator, int32_t idx);
QB2XXEMU_API uint8_t* QB2XXEMU_getRam(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API uint32_t* QB2XXEMU_getDisplayList(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API void QB2XXEMU_poke(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API int32_t* QB2XXEMU_getDisplayListCoprocessorWrites(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API void QB2XXEMU_clearDisplayListCoprocessorWrites(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API int32_t QB2XXEMU_getDebugLimiterEffective(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API int32_t QB2XXEMU_getDebugLimiterIndex(QB2XXEMU_Emulator* emulator);
QB2XXEMU_API void QB2XXEMU_setDebugLimiter(QB2XXEMU_Emulator* emulator, int32_t limiter);
/* Fills result with the display-list indices that write pixel (x, y) of a
 * line hsize pixels long; *size holds the capacity on entry and the count on
 * return. A line longer than the chip's longest line is refused (*size 0). */
QB2XXEMU_API void QB2XXEMU_processTrace(
    QB2XXEMU_Emulator* emulator, int32_t* result, int32_t* size, uint32_t x, uint32_t y, uint32_t hsize);

QB2XXEMU_API void QB2XXEMU_Flash_defaults(uint32_t version, QB2XXEMU_FlashParameters* params);
QB2XXEMU_API QB2XXEMU_Flash* QB2XXEMU_Flash_create(uint32_t version, const QB2XXEMU_FlashParameters* params);
QB2XXEMU_API void QB2XXEMU_Flash_destroy(QB2XXEMU_Flash* flash);
QB2XXEMU_API uint8_t QB2XXEMU_Flash_transferSpi4(QB2XXEMU_Flash* flash, uint8_t signals);
QB2XXEMU_API uint8_t* QB2XXEMU_Flash_data(QB2XXEMU_Flash* flash);
QB2XXEMU_API size_t QB2XXEMU_Flash_size(QB2XXEMU_Flash* flash);

#ifdef __cplusplus
}
#endif

#endif /* QB2XXEMU_H */
