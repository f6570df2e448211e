/*
 * The live simulation flavour of the chip layer: SPI goes to the emulator
 * the program started, the log to the designer, sleeping through the runner.
 */
#define _POSIX_C_SOURCE 200809L

#include "VX_Hal.h"
#include "VX_Hal_Main.h"
#include "VX_Hal_Simulation.h"

#ifdef KRO_SIMULATION

#include <string.h>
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
   designer's edits almost a whole period before that frame can be shown,
   so that an edit made just after a frame began waited nearly two periods.
   So the preview starts each frame as late as it safely can: a budget
   before the next sync. The budget is the longest time the recent frames
   took from their start to a complete list (mostly the coprocessor taking
   up and running the commands), so that a page that needs longer keeps its
   frame rate (up to a start at once), and a guard on top for the spread
   from frame to frame. A frame shown a period later than meant widens the
   guard by a step; a good while on time narrows it again, so that a busy
   machine, where frames now and then take longer, trades a little of the
   edits' speed for fewer late frames.

   The period comes from the display's timing registers. The syncs are
   learnt from when the frames are seen shown, never before their sync and
   mostly just after it: the learnt sync follows an earlier sighting at
   once and moves up to the earliest of a few dozen later ones, ignores a
   sighting far off (a stalled thread), and is learnt anew when frames keep
   being seen far from it (the emulator took up a new rhythm). */

/* The least guard beyond the work of the recent frames. */
#define VX_HAL_PACING_GUARD 2500u
/* Frames on time after which the guard shrinks by a step. */
#define VX_HAL_PACING_CALM 64
/* Sightings after which the learnt sync moves up to the earliest of them. */
#define VX_HAL_PACING_WINDOW 32
/* Frames in a row seen far from the learnt syncs before they are learnt
   anew. */
#define VX_HAL_PACING_OUTLIERS 8

/* Learns from a sighting; returns the learnt sync it belongs to, 0 when it
   lies far off them. */
static uint64_t Vx_Hal_Pacing__Learn(Vx_Hal_Pacing *pacing, uint64_t period, uint64_t shown, uint64_t complete)
{
	uint64_t grid;
	if (pacing->Sync == 0 || shown < pacing->Sync)
	{
		pacing->Sync = shown;
		pacing->Sightings = 0;
		return 0;
	}
	/* The learnt sync that showed the frame: the first after its list was
	   complete, else the one nearest to the sighting. */
	if (complete > pacing->Sync && complete <= shown)
		grid = pacing->Sync + (complete - pacing->Sync + period - 1u) / period * period;
	else
		grid = pacing->Sync + (shown - pacing->Sync + period / 2u) / period * period;
	if (shown + period / 4u < grid || shown > grid + period / 4u)
	{
		if (++pacing->Outliers >= VX_HAL_PACING_OUTLIERS)
		{
			pacing->Outliers = 0;
			pacing->Sightings = 0;
			pacing->Sync = shown;
		}
		else
		{
			pacing->Sync = grid;
		}
		return 0;
	}
	pacing->Outliers = 0;
	if (shown < grid)
	{
		pacing->Sync = shown;
		pacing->Sightings = 0;
		return grid;
	}
	pacing->Sync = grid;
	/* Seen only later than learnt for a while: the syncs come later. */
	if (pacing->Sightings == 0 || shown - grid < pacing->Lowest)
		pacing->Lowest = shown - grid;
	if (++pacing->Sightings >= VX_HAL_PACING_WINDOW)
	{
		pacing->Sync += pacing->Lowest;
		pacing->Sightings = 0;
	}
	return grid;
}

uint64_t Vx_Hal_Pacing_Next(Vx_Hal_Pacing *pacing, uint64_t period, uint64_t shown, uint64_t complete)
{
	uint64_t showing;
	uint64_t next;
	if (period == 0)
	{
		memset(pacing, 0, sizeof(*pacing));
		return shown;
	}
	if (period != pacing->Period)
	{
		/* Until the work is known: half the period, as a start. */
		int i;
		memset(pacing, 0, sizeof(*pacing));
		pacing->Period = period;
		for (i = 0; i < VX_HAL_PACING_FRAMES; ++i)
			pacing->Works[i] = (uint32_t)(period / 2u);
		pacing->Work = period / 2u;
		pacing->Guard = VX_HAL_PACING_GUARD;
	}
	showing = Vx_Hal_Pacing__Learn(pacing, period, shown, complete);

	if (pacing->Start && complete > pacing->Start)
	{
		/* The longest of the recent frames; one longer than the period
		   counts as the period. */
		uint64_t const work = complete - pacing->Start < period ? complete - pacing->Start : period;
		int i;
		pacing->Works[pacing->Frames++ % VX_HAL_PACING_FRAMES] = (uint32_t)work;
		pacing->Work = 0;
		for (i = 0; i < VX_HAL_PACING_FRAMES; ++i)
			if (pacing->Works[i] > pacing->Work)
				pacing->Work = pacing->Works[i];
	}
	if (pacing->Target && showing > pacing->Target)
	{
		/* Shown a period late: the work varies more than the guard allows. */
		if (pacing->Guard < period)
			pacing->Guard += period / 16u;
		pacing->Calm = 0;
	}
	else if (++pacing->Calm >= VX_HAL_PACING_CALM)
	{
		uint64_t const step = period / 64u;
		pacing->Calm = 0;
		if (pacing->Guard > VX_HAL_PACING_GUARD + step)
			pacing->Guard -= step;
		else
			pacing->Guard = VX_HAL_PACING_GUARD;
	}
	pacing->Budget = pacing->Work + pacing->Guard < period ? pacing->Work + pacing->Guard : period;

	/* The first learnt sync after the sighting. */
	next = pacing->Sync;
	if (next <= shown)
		next += ((shown - next) / period + 1u) * period;
	if (next - shown >= pacing->Budget)
	{
		pacing->Start = next - pacing->Budget;
		pacing->Target = next;
	}
	else
	{
		/* Late already: at once, and no lesson from where it lands. */
		pacing->Start = shown;
		pacing->Target = 0;
	}
	return pacing->Start;
}

static uint64_t Vx_Hal_Simulation__Micros(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (uint64_t)now.tv_sec * 1000000u + (uint64_t)now.tv_nsec / 1000u;
}

/* The display's frame period in microseconds from its timing registers, as
   the chip counts it; 0 while the pixel clock is stopped or runs free. */
static uint64_t Vx_Hal_Simulation__Period(void)
{
	uint32_t const divisor = Vx_Hal_Read32(Vx_Hal_Map->RegPixelClockDivisor);
	double const clock = (double)Vx_Hal_Read32(Vx_Hal_Map->RegSystemClockHz);
	double period;
	if (divisor == 0 || divisor == 255 || clock <= 0.0)
		return 0;
	period = (double)divisor * (double)Vx_Hal_Read32(Vx_Hal_Map->RegFrameTotal) *
		(double)Vx_Hal_Read32(Vx_Hal_Map->RegLineTotal) / clock * 1000000.0;
	/* Slower than five frames a second is no rhythm worth keeping. */
	return period >= 1.0 && period <= 200000.0 ? (uint64_t)(period + 0.5) : 0;
}

static Vx_Hal_Pacing s_Vx_Hal_Simulation_Pacing;
static uint64_t s_Vx_Hal_Simulation_Complete;

/* A new run learns its display afresh. */
void Vx_Hal_Platform_Ready(void *device)
{
	memset(&s_Vx_Hal_Simulation_Pacing, 0, sizeof(s_Vx_Hal_Simulation_Pacing));
	s_Vx_Hal_Simulation_Complete = 0;
	Vx_MainReady__KRO((QB2XXEMU_Emulator *)device);
}

void Vx_Hal_Platform_ListComplete(void)
{
	s_Vx_Hal_Simulation_Complete = Vx_Hal_Simulation__Micros();
}

void Vx_Hal_Platform_AppIdle(void)
{
	uint64_t const shown = Vx_Hal_Simulation__Micros();
	uint64_t start;
	uint64_t now;
	Vx_Main__Idle__KRO();
	start = Vx_Hal_Pacing_Next(&s_Vx_Hal_Simulation_Pacing, Vx_Hal_Simulation__Period(), shown,
		s_Vx_Hal_Simulation_Complete);
	now = Vx_Hal_Simulation__Micros();
	/* Whole milliseconds through the runner: a wake a little early is
	   harmless, the budget counts from the start asked for. */
	if (start > now + 1000u)
		Vx_Sleep__KRO((int)((start - now) / 1000u));
}

void Vx_Hal_Platform_AppEnd(void)
{
	Vx_Main__End__KRO();
}

#endif /* KRO_SIMULATION */

/* end of file */
