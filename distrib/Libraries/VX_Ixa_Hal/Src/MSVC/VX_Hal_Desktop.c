/*
 * The desktop flavour of the chip layer: SPI goes to the emulator the
 * program started, the log to standard error.
 */
#define _POSIX_C_SOURCE 200809L

#include "VX_Hal.h"
#include "VX_Hal_Desktop.h"
#include "VX_Hal_Main.h"

#if !defined(KRO_SIMULATION) && !defined(VX500_PLATFORM)

#include <stdio.h>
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
	/* The null test comes first, so the emulator is asked only when there is a device. */
	return device && QB2XXEMU_isRunning((QB2XXEMU_Emulator *)device);
}

uint32_t Vx_Hal_Millis(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	/* Widened to 64 bits before multiplying, then cut to 32: the count wraps after about 49.7
	   days, so compare times by unsigned subtraction. */
	return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

void Vx_Hal_Sleep(int milliseconds)
{
	struct timespec wait;
	/* A negative count would give a negative tv_nsec, which nanosleep rejects. */
	if (milliseconds <= 0)
		return;
	wait.tv_sec = milliseconds / 1000;
	/* The nanoseconds must stay below one second: 1500 ms becomes 1 s and 500000000 ns. */
	wait.tv_nsec = (long)(milliseconds % 1000) * 1000000L;
	/* The remaining time is not asked for, so a signal can end the sleep early. */
	nanosleep(&wait, 0);
}

void Vx_Hal_LogError(const char *text)
{
	/* Printing a null pointer with %s is undefined, so null becomes an empty text. */
	fprintf(stderr, "error: %s\n", text ? text : "");
}

void Vx_Hal_LogWarning(const char *text)
{
	fprintf(stderr, "warning: %s\n", text ? text : "");
}

void Vx_Hal_LogMessage(const char *text)
{
	fprintf(stderr, "%s\n", text ? text : "");
}

/* The application's main functions, generated with its application
   document. */
void Vx_Main__Start(void);
void Vx_Main__Update(void);
void Vx_Main__Render(void);
void Vx_Main__Idle(void);
void Vx_Main__End(void);

void Vx_Hal_Platform_Ready(void *device)
{
	(void)device;
}

int Vx_Hal_Platform_Running(void)
{
	/* Constant: no stop request is kept here. Vx_Hal_Platform_Alive is what reports a stopped
	   emulator. */
	return 1;
}

void Vx_Hal_Platform_AppStart(void)
{
	Vx_Main__Start();
}

void Vx_Hal_Platform_AppUpdate(void)
{
	Vx_Main__Update();
}

void Vx_Hal_Platform_AppRender(void)
{
	Vx_Main__Render();
}

void Vx_Hal_Platform_ListComplete(void)
{
}

void Vx_Hal_Platform_AppIdle(void)
{
	/* No pacing here, unlike the simulation flavour: it returns as soon as the application's idle
	   work is done. */
	Vx_Main__Idle();
}

void Vx_Hal_Platform_AppEnd(void)
{
	Vx_Main__End();
}

#endif

/* end of file */
