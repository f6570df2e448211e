/*
 * Timers: a callback after a number of milliseconds, once or repeatedly,
 * run by the framework's main loop between frames.
 */
#ifndef VX_KRO_TIMER_H
#define VX_KRO_TIMER_H

#include "Vx_Kro_Types.h"

typedef struct Vx_Kro_Timer Vx_Kro_Timer;

struct Vx_Kro_Timer
{
	void (*Callback)(void *context);
	void *Context;
	vx_uint32_t Interval;
	vx_uint32_t Due;
	vx_bool_t Repeat;
	vx_bool_t Running;
	/* The list of running timers. */
	Vx_Kro_Timer *Next;
};

/* Starts (or restarts) a timer owned by the caller; the time counts from
   the last run of the timers (the current frame). */
void Vx_Kro_Timer_Start(Vx_Kro_Timer *timer, vx_uint32_t milliseconds, int repeat, void (*callback)(void *context),
	void *context);
void Vx_Kro_Timer_Stop(Vx_Kro_Timer *timer);
int Vx_Kro_Timer_IsRunning(Vx_Kro_Timer *timer);
/* Runs the callbacks of the timers due at `now` (milliseconds of a clock
   that may wrap); the main loop calls it once a frame. */
void Vx_Kro_Timer_Process(vx_uint32_t now);
/* The time of the last run. */
vx_uint32_t Vx_Kro_Timer_Now(void);
/* Stops every timer. */
void Vx_Kro_Timer_CancelGlobal(void);

#endif /* VX_KRO_TIMER_H */

/* end of file */
