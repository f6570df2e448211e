/* The layout of the C interface's records, checked at compile time. This
 * file is compiled as C++ by the test binary and as C by libtcc, so both
 * compilers must agree with it. Plain C only. */
#ifndef QB2XXEMU_RECORD_LAYOUT_CHECK_H
#define QB2XXEMU_RECORD_LAYOUT_CHECK_H

#include "qb2xxemu.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define LAYOUT_CHECK(condition, message) static_assert(condition, message)
#else
#define LAYOUT_CHECK(condition, message) _Static_assert(condition, message)
#endif

#define PARAMS QB2XXEMU_EmulatorParameters

#if UINTPTR_MAX == 0xFFFFFFFFu
/* 32-bit: pointers are 4 bytes, 1608 bytes in all. */
LAYOUT_CHECK(offsetof(PARAMS, flags) == 4, "flags");
LAYOUT_CHECK(offsetof(PARAMS, sleepCallback) == 24, "sleepCallback");
LAYOUT_CHECK(offsetof(PARAMS, romFilePath) == 28, "romFilePath");
LAYOUT_CHECK(offsetof(PARAMS, otpFilePath) == 548, "otpFilePath");
LAYOUT_CHECK(offsetof(PARAMS, coprocessorRomFilePath) == 1068, "coprocessorRomFilePath");
LAYOUT_CHECK(offsetof(PARAMS, graphicsCallback) == 1588, "graphicsCallback");
LAYOUT_CHECK(offsetof(PARAMS, flash) == 1604, "flash");
LAYOUT_CHECK(sizeof(PARAMS) == 1608, "size of the parameter record");
#else
/* 64-bit: pointers are 8 bytes and 8-aligned, 1640 bytes in all. */
LAYOUT_CHECK(offsetof(PARAMS, flags) == 8, "flags");
LAYOUT_CHECK(offsetof(PARAMS, sleepCallback) == 32, "sleepCallback");
LAYOUT_CHECK(offsetof(PARAMS, romFilePath) == 40, "romFilePath");
LAYOUT_CHECK(offsetof(PARAMS, otpFilePath) == 560, "otpFilePath");
LAYOUT_CHECK(offsetof(PARAMS, coprocessorRomFilePath) == 1080, "coprocessorRomFilePath");
LAYOUT_CHECK(offsetof(PARAMS, graphicsCallback) == 1600, "graphicsCallback");
LAYOUT_CHECK(offsetof(PARAMS, flash) == 1632, "flash");
LAYOUT_CHECK(sizeof(PARAMS) == 1640, "size of the parameter record");
#endif
/* The same on both: the integers between the first two pointers. */
LAYOUT_CHECK(offsetof(PARAMS, mode) == offsetof(PARAMS, flags) + 4, "mode");
LAYOUT_CHECK(offsetof(PARAMS, reserved) == offsetof(PARAMS, flags) + 8, "reserved");
LAYOUT_CHECK(offsetof(PARAMS, externalFrequency) == offsetof(PARAMS, flags) + 12, "externalFrequency");
LAYOUT_CHECK(offsetof(PARAMS, reduceGraphicsThreads) == offsetof(PARAMS, flags) + 16, "reduceGraphicsThreads");
LAYOUT_CHECK(offsetof(PARAMS, logCallback) == offsetof(PARAMS, graphicsCallback) + sizeof(void*), "logCallback");
LAYOUT_CHECK(
    offsetof(PARAMS, closeCallback) == offsetof(PARAMS, graphicsCallback) + 2 * sizeof(void*), "closeCallback");
LAYOUT_CHECK(offsetof(PARAMS, userContext) == offsetof(PARAMS, graphicsCallback) + 3 * sizeof(void*), "userContext");
LAYOUT_CHECK(sizeof(((PARAMS*)0)->romFilePath) == 520, "path size");

LAYOUT_CHECK(offsetof(QB2XXEMU_FlashParameters, deviceType) == 0, "deviceType");
LAYOUT_CHECK(offsetof(QB2XXEMU_FlashParameters, sizeBytes) == 52, "sizeBytes");
LAYOUT_CHECK(offsetof(QB2XXEMU_FlashParameters, imageFilePath) == 56, "device library bytes");
LAYOUT_CHECK(sizeof(QB2XXEMU_FlashParameters) == 1116, "size of the flash parameter record");

LAYOUT_CHECK(offsetof(QB2XXEMU_FlashFunctions, transferSpi4) == sizeof(void*), "transferSpi4");
LAYOUT_CHECK(offsetof(QB2XXEMU_FlashFunctions, size) == 3 * sizeof(void*), "size function");
LAYOUT_CHECK(sizeof(QB2XXEMU_Flash) == sizeof(void*), "flash object header");

#undef PARAMS

#endif
