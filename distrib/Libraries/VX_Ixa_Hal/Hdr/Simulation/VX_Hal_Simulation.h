/*
 * The live simulation flavour of the chip layer: the program runs inside
 * the designer's simulation runner, which provides these functions.
 */
#ifndef VX_HAL_SIMULATION_H
#define VX_HAL_SIMULATION_H

#ifdef KRO_SIMULATION

#include "qb2xxemu.h"

/* The runner's hooks around the program's main loop. */
int Vx_Main__Running__KRO(void);
void Vx_Main__Start__KRO(void);
void Vx_Main__Update__KRO(void);
void Vx_Main__Render__KRO(void);
void Vx_Main__Idle__KRO(void);
void Vx_Main__End__KRO(void);
/* The program's log, shown by the designer. */
void LogError__KRO(const char *text);
void LogWarning__KRO(const char *text);
void LogMessage__KRO(const char *text);
void Vx_Sleep__KRO(int milliseconds);
/* Tells the runner which emulator the program drives. */
void Vx_MainReady__KRO(QB2XXEMU_Emulator *emulator);

#endif /* KRO_SIMULATION */

#endif /* VX_HAL_SIMULATION_H */

/* end of file */
