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

/* The display takes a new frame only at its vertical sync, and the loop
   comes here just after one, once the frame it handed over is shown.
   Starting the next frame at once would read the touch and apply the
   designer's edits almost a whole frame period before that frame can be
   shown. So the preview starts it later: up to VX_HAL_SIM_START_PERCENT of
   the period after the sync, which leaves the rest for updating and drawing.
   The period is learnt from the loop's own rhythm. A frame that misses its
   sync halves the delay, so a page that needs longer to draw keeps its frame
   rate; each frame on time lets the delay grow back by a percent. A lasting
   change of the rate is taken over after a few frames. */
#ifndef VX_HAL_SIM_START_PERCENT
#define VX_HAL_SIM_START_PERCENT 50
#endif

static uint64_t Vx_Hal_Simulation__Micros(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (uint64_t)now.tv_sec * 1000000u + (uint64_t)now.tv_nsec / 1000u;
}

static void Vx_Hal_Simulation__StartLate(uint64_t shown)
{
	static uint64_t s_LastShown;
	static uint64_t s_Period;
	static int s_Outliers;
	static int s_Percent = VX_HAL_SIM_START_PERCENT;
	uint64_t const interval = s_LastShown ? shown - s_LastShown : 0;
	s_LastShown = shown;
	if (interval == 0 || interval > 200000u)
		return;
	if (s_Period == 0 || interval * 2u < s_Period * 3u)
	{
		/* Smoothed, so that one late wake-up moves it little. */
		s_Period = s_Period ? (s_Period * 7u + interval) / 8u : interval;
		s_Outliers = 0;
		if (s_Percent < VX_HAL_SIM_START_PERCENT)
			++s_Percent;
	}
	else
	{
		/* Missed the sync, or the rate changed. */
		s_Percent /= 2;
		if (++s_Outliers >= 8)
		{
			s_Period = interval;
			s_Outliers = 0;
		}
	}
	{
		uint64_t const start = shown + s_Period * (uint64_t)s_Percent / 100u;
		uint64_t const now = Vx_Hal_Simulation__Micros();
		if (start > now + 1000u)
			Vx_Sleep__KRO((int)((start - now) / 1000u));
	}
}

void Vx_Hal_Platform_AppIdle(void)
{
	uint64_t const shown = Vx_Hal_Simulation__Micros();
	Vx_Main__Idle__KRO();
	Vx_Hal_Simulation__StartLate(shown);
}

void Vx_Hal_Platform_AppEnd(void)
{
	Vx_Main__End__KRO();
}

#endif /* KRO_SIMULATION */

/* end of file */
