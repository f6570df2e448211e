/*
 * The live simulation flavour of the chip layer: SPI goes to the emulator
 * the program started, the log to the designer, sleeping through the runner.
 */
#define _POSIX_C_SOURCE 200809L

#include "VX_Hal.h"
#include "VX_Hal_Main.h"
#include "VX_Hal_Simulation.h"

#ifdef KRO_SIMULATION

#include <time.h>

void Vx_Hal_Platform_Select(void *device, int selected)
{
	QB2XXEMU_chipSelect((QB2XXEMU_Emulator *)device, selected);
}

uint8_t Vx_Hal_Platform_Transfer(void *device, uint8_t data)
{
	return QB2XXEMU_transfer((QB2XXEMU_Emulator *)device, data);
}

int Vx_Hal_Platform_Alive(void *device)
{
	/* A stop asked by the designer ends every wait at once. */
	return device && Vx_Main__Running__KRO() && QB2XXEMU_isRunning((QB2XXEMU_Emulator *)device);
}

uint32_t Vx_Hal_Millis(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

void Vx_Hal_Sleep(int milliseconds)
{
	Vx_Sleep__KRO(milliseconds);
}

void Vx_Hal_LogError(const char *text)
{
	LogError__KRO(text);
}

void Vx_Hal_LogWarning(const char *text)
{
	LogWarning__KRO(text);
}

void Vx_Hal_LogMessage(const char *text)
{
	LogMessage__KRO(text);
}

/* The main loop's phases go through the runner, which calls the
   application's own functions and the designer's preview instances. */
void Vx_Hal_Platform_Ready(void *device)
{
	Vx_MainReady__KRO((QB2XXEMU_Emulator *)device);
}

int Vx_Hal_Platform_Running(void)
{
	return Vx_Main__Running__KRO();
}

void Vx_Hal_Platform_AppStart(void)
{
	Vx_Main__Start__KRO();
}

void Vx_Hal_Platform_AppUpdate(void)
{
	Vx_Main__Update__KRO();
}

void Vx_Hal_Platform_AppRender(void)
{
	Vx_Main__Render__KRO();
}

void Vx_Hal_Platform_AppIdle(void)
{
	Vx_Main__Idle__KRO();
}

void Vx_Hal_Platform_AppEnd(void)
{
	Vx_Main__End__KRO();
}

#endif /* KRO_SIMULATION */

/* end of file */
