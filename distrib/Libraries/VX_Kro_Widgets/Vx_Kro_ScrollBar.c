/*
 * A scroll bar: a bar with a movable part of length Size at Value.
 *
 * A touch drags the movable part and signals ValueChanged.
 */
#include "Vx_Kro_ScrollBar.h"

#include "Vx_Kro_Draw.h"

/* Draws a scroll bar through the display coprocessor and turns touches into positions. The
   initializer must run first, since it installs this slot table and the touch handler in the
   embedded widget. A touch then stores Value, and the next Render sends it out with Size and
   Range. */
static Vx_Kro_WidgetSlots s_Vx_Kro_ScrollBar__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_ScrollBar_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

static void Vx_Kro_ScrollBar__Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_ScrollBar *context = (Vx_Kro_ScrollBar *)widget;
	/* Largest start at which the whole movable part still fits: Range 100 and Size 20 give 80. A
	   Size equal to or above Range gives 0, which pins a touched Value there. */
	vx_int32_t const last = context->Range > context->Size ? context->Range - context->Size : 0;
	vx_int32_t value;
	(void)event;
	/* The middle of the movable part goes under the finger. */
	value = Vx_Kro_Draw_BarValueAt(widget, x, y, context->Range) - context->Size / 2;
	/* Centring overshoots near the ends: with Size 20, a bar value of 5 gives -5 and becomes 0,
	   while 95 gives 85 and is cut to 80 below. */
	if (value < 0)
		value = 0;
	if (value > last)
		value = last;
	/* A touch that stays on the same value signals nothing. Otherwise Value is stored before the
	   call, so that the handler reads the new position. */
	if (value != context->Value)
	{
		context->Value = (vx_int16_t)value;
		if (context->ValueChanged)
			context->ValueChanged(context->Owner);
	}
}

void Vx_Kro_ScrollBar__Initializer(Vx_Kro_ScrollBar *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_ScrollBar__Slots;
	context->Widget.LocalWidth = 16;
	context->Widget.LocalHeight = 200;
	context->Widget.Touch = Vx_Kro_ScrollBar__Touch;
	context->Value = 0;
	context->Size = 20;
	context->Range = 100;
	context->Flat = 0;
	context->Color = 0;
	context->BackColor = 0;
	context->ValueChanged = 0;
}

void Vx_Kro_ScrollBar_Render(Vx_Kro_ScrollBar *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	Vx_Kro_Draw_Colors(Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor), Vx_Kro_Draw_Color(context->BackColor, theme->BackColor));
	Vx_Hal_Cmd(CMD_SCROLLBAR);
	Vx_Hal_CmdPair(w->GlobalX, w->GlobalY);
	Vx_Hal_CmdPair(w->GlobalWidth, w->GlobalHeight);
	Vx_Hal_CmdPair(context->Flat ? OPTION_FLAT : 0, context->Value);
	Vx_Hal_CmdPair(context->Size, context->Range);
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_ScrollBar__Create__KRO(void)
{
	Vx_Kro_ScrollBar *context = (Vx_Kro_ScrollBar *)calloc(1, sizeof(Vx_Kro_ScrollBar));
	if (!context)
		return 0;
	Vx_Kro_ScrollBar__Initializer(context);
	/* Owner shares its storage with the start of Widget, so it is set after the initializer, which
	   writes to Widget. */
	context->Owner = context;
	return context;
}

void Vx_Kro_ScrollBar__Destroy__KRO(void *context)
{
	free(context);
}

/* Stores the value as it is: unlike a touch, it neither limits it to Range - Size nor signals
   ValueChanged. */
void Vx_Kro_ScrollBar__Set_Value__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_ScrollBar *)context)->Value = value;
}

void Vx_Kro_ScrollBar__Set_Size__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_ScrollBar *)context)->Size = value;
}

void Vx_Kro_ScrollBar__Set_Range__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_ScrollBar *)context)->Range = value;
}

void Vx_Kro_ScrollBar__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_ScrollBar *)context)->Flat = value;
}

void Vx_Kro_ScrollBar__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_ScrollBar *)context)->Color = value;
}

void Vx_Kro_ScrollBar__Set_BackColor__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_ScrollBar *)context)->BackColor = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
