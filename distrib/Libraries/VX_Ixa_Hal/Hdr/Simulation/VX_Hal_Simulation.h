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

/* When the preview's loop starts its frames (VX_Hal_Simulation.c tells
   why). Times in microseconds of one steady clock. */
#define VX_HAL_PACING_FRAMES 16 /* the recent frames whose work counts */
typedef struct
{
	uint64_t Period;  /* the display's frame period the rest was learnt for */
	uint64_t Sync;    /* a recent vertical sync; 0 before the first frame */
	uint64_t Lowest;  /* how soon after the learnt syncs the frames were seen */
	int Sightings;    /* since the learnt sync last moved */
	int Outliers;     /* frames in a row seen far off the learnt syncs */
	uint32_t Works[VX_HAL_PACING_FRAMES]; /* the recent frames, start to list */
	unsigned Frames;  /* counts them */
	uint64_t Work;    /* the longest of them */
	uint64_t Guard;   /* beyond that, for the spread */
	int Calm;         /* frames on time since the guard last changed */
	uint64_t Budget;  /* how long before a sync a frame starts */
	uint64_t Start;   /* when the frame under way started */
	uint64_t Target;  /* the sync it is meant for; 0 when it started late */
} Vx_Hal_Pacing;

/* Learns from the frame under way, once it is shown, and returns when to
   start the next one. `period` is the display's frame period (0 while the
   display has no steady rate), `shown` when the loop saw the frame shown
   (at or just after the sync), `complete` when its display list was
   complete. */
uint64_t Vx_Hal_Pacing_Next(Vx_Hal_Pacing *pacing, uint64_t period, uint64_t shown, uint64_t complete);

#endif /* KRO_SIMULATION */

#endif /* VX_HAL_SIMULATION_H */

/* end of file */
