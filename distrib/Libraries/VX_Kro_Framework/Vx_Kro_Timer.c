/*
 * Timers, kept in a singly linked list of the running ones.
 */
#include "Vx_Kro_Timer.h"

static Vx_Kro_Timer *s_Vx_Kro_Timer_First;
static vx_uint32_t s_Vx_Kro_Timer_Now;

static void Vx_Kro_Timer__Unlink(Vx_Kro_Timer *timer)
{
	Vx_Kro_Timer **link = &s_Vx_Kro_Timer_First;
	while (*link)
	{
		if (*link == timer)
		{
			*link = timer->Next;
			break;
		}
		link = &(*link)->Next;
	}
	timer->Next = 0;
	timer->Running = 0;
}

void Vx_Kro_Timer_Start(Vx_Kro_Timer *timer, vx_uint32_t milliseconds, int repeat, void (*callback)(void *context),
	void *context)
{
	if (!timer)
		return;
	if (timer->Running)
		Vx_Kro_Timer__Unlink(timer);
	timer->Callback = callback;
	timer->Context = context;
	timer->Interval = milliseconds;
	timer->Due = s_Vx_Kro_Timer_Now + milliseconds;
	timer->Repeat = repeat ? 1 : 0;
	timer->Running = 1;
	timer->Next = s_Vx_Kro_Timer_First;
	s_Vx_Kro_Timer_First = timer;
}

void Vx_Kro_Timer_Stop(Vx_Kro_Timer *timer)
{
	if (timer && timer->Running)
		Vx_Kro_Timer__Unlink(timer);
}

int Vx_Kro_Timer_IsRunning(Vx_Kro_Timer *timer)
{
	return timer && timer->Running;
}

vx_uint32_t Vx_Kro_Timer_Now(void)
{
	return s_Vx_Kro_Timer_Now;
}

void Vx_Kro_Timer_Process(vx_uint32_t now)
{
	Vx_Kro_Timer *timer;
	s_Vx_Kro_Timer_Now = now;
	timer = s_Vx_Kro_Timer_First;
	while (timer)
	{
		/* A callback may stop or start any timer: take the next first and
		   start over when the list changed under us. */
		Vx_Kro_Timer *next = timer->Next;
		if ((vx_int32_t)(now - timer->Due) >= 0)
		{
			void (*callback)(void *) = timer->Callback;
			void *context = timer->Context;
			if (timer->Repeat && timer->Interval > 0)
				timer->Due = now + timer->Interval;
			else
				Vx_Kro_Timer__Unlink(timer);
			if (callback)
				callback(context);
			next = s_Vx_Kro_Timer_First;
			/* Skip the timers not yet due quickly on the next pass. */
			while (next && (vx_int32_t)(now - next->Due) < 0)
				next = next->Next;
		}
		timer = next;
	}
}

void Vx_Kro_Timer_CancelGlobal(void)
{
	while (s_Vx_Kro_Timer_First)
		Vx_Kro_Timer__Unlink(s_Vx_Kro_Timer_First);
}

/* end of file */
