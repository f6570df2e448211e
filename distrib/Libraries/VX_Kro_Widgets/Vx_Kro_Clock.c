/*
 * A clock face with hour, minute and second hands.
 *
 * While Running it advances by itself once a second.
 */
#include "Vx_Kro_Clock.h"

#include "Vx_Kro_Draw.h"

/* Keeps a time of day in three counters and draws it as an analogue face. Update compares Running
   with the timer's own state and starts or stops the timer to match, so changing Running takes
   effect at the next Update. The timer calls the tick function, which advances the counters that
   Render sends to the coprocessor. Disable and End both stop the timer. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Clock__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Clock_Update,
	(void (*)(void *))Vx_Kro_Clock_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Clock_Disable,
	(void (*)(void *))Vx_Kro_Clock_End,
};

/* Carries from seconds to minutes to hours: 23:59:59 becomes 0:00:00. Since the tests use >=, a
   counter set too high also wraps at its next step; Seconds at 75 becomes 0 and adds a minute. */
static void Vx_Kro_Clock__Tick(void *c)
{
	Vx_Kro_Clock *context = (Vx_Kro_Clock *)c;
	if (++context->Seconds >= 60)
	{
		context->Seconds = 0;
		if (++context->Minutes >= 60)
		{
			context->Minutes = 0;
			if (++context->Hours >= 24)
				context->Hours = 0;
		}
	}
}

void Vx_Kro_Clock__Initializer(Vx_Kro_Clock *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Clock__Slots;
	context->Widget.LocalWidth = 120;
	context->Widget.LocalHeight = 120;
	context->Hours = 10;
	context->Minutes = 10;
	context->Seconds = 0;
	context->Running = 0;
	context->Flat = 0;
	context->NoSeconds = 0;
	context->Color = 0;
	/* Marks the timer as stopped before the first Update asks whether it is running. */
	context->Timer.Running = 0;
	context->Timer.Next = 0;
}

void Vx_Kro_Clock_Update(Vx_Kro_Clock *context)
{
	/* Starts only a stopped timer, since restarting it on each Update would keep putting off the
	   tick. The context is passed along as the argument of the tick function. */
	if (context->Running && !Vx_Kro_Timer_IsRunning(&context->Timer))
		Vx_Kro_Timer_Start(&context->Timer, 1000, 1, Vx_Kro_Clock__Tick, context);
	else if (!context->Running && Vx_Kro_Timer_IsRunning(&context->Timer))
		Vx_Kro_Timer_Stop(&context->Timer);
	Vx_Kro_Widget_Update(&context->Widget);
}

void Vx_Kro_Clock_Render(Vx_Kro_Clock *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	/* Half the shorter side, so the face fits the widget: 120 by 80 gives a radius of 40. */
	vx_int16_t const r = (vx_int16_t)((w->GlobalWidth < w->GlobalHeight ? w->GlobalWidth : w->GlobalHeight) / 2);
	vx_uint16_t const options = (vx_uint16_t)((context->Flat ? OPTION_FLAT : 0) | (context->NoSeconds ? OPTION_NO_SECONDS : 0));
	Vx_Kro_Draw_Colors(theme->PrimaryColor, Vx_Kro_Draw_Color(context->Color, theme->BackColor));
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(theme->TextColor));
	Vx_Hal_Cmd(CMD_CLOCK);
	Vx_Hal_CmdPair(w->GlobalX + w->GlobalWidth / 2, w->GlobalY + w->GlobalHeight / 2);
	Vx_Hal_CmdPair(r, options);
	Vx_Hal_CmdPair(context->Hours, context->Minutes);
	/* The second value is the milliseconds, held at 0 because the clock counts whole seconds. */
	Vx_Hal_CmdPair(context->Seconds, 0);
	Vx_Hal_Cmd(DL_POP());
	Vx_Kro_Widget_Render(&context->Widget);
}

/* Running is left as it is, so a later Update starts the timer again if it is still set. */
void Vx_Kro_Clock_Disable(Vx_Kro_Clock *context)
{
	Vx_Kro_Timer_Stop(&context->Timer);
	Vx_Kro_Widget_Disable(&context->Widget);
}

/* The timer holds a pointer to this clock, so it has to be stopped before the clock's memory is
   released. */
void Vx_Kro_Clock_End(Vx_Kro_Clock *context)
{
	Vx_Kro_Timer_Stop(&context->Timer);
	Vx_Kro_Widget_End(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Clock__Create__KRO(void)
{
	Vx_Kro_Clock *context = (Vx_Kro_Clock *)calloc(1, sizeof(Vx_Kro_Clock));
	if (!context)
		return 0;
	Vx_Kro_Clock__Initializer(context);
	context->Owner = context;
	return context;
}

/* Frees the memory only; stopping the timer is left to Disable and End. */
void Vx_Kro_Clock__Destroy__KRO(void *context)
{
	free(context);
}

/* The value is stored without a range check, as in the setters for minutes and seconds. */
void Vx_Kro_Clock__Set_Hours__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Clock *)context)->Hours = value;
}

void Vx_Kro_Clock__Set_Minutes__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Clock *)context)->Minutes = value;
}

void Vx_Kro_Clock__Set_Seconds__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Clock *)context)->Seconds = value;
}

void Vx_Kro_Clock__Set_Running__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Clock *)context)->Running = value;
}

void Vx_Kro_Clock__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Clock *)context)->Flat = value;
}

void Vx_Kro_Clock__Set_NoSeconds__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Clock *)context)->NoSeconds = value;
}

void Vx_Kro_Clock__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Clock *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
