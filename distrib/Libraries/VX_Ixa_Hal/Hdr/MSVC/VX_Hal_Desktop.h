/*
 * The desktop flavour of the chip layer: the program runs on the PC and
 * drives the emulator library linked with it.
 */
#ifndef VX_HAL_DESKTOP_H
#define VX_HAL_DESKTOP_H

#if !defined(KRO_SIMULATION) && !defined(VX500_PLATFORM)

#include "qb2xxemu.h"

#endif

#endif /* VX_HAL_DESKTOP_H */

/* end of file */
