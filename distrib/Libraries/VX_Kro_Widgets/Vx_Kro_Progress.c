/*
 * A progress bar: a bar filled up to Value of Range.
 */
#include "Vx_Kro_Progress.h"

#include "Vx_Kro_Draw.h"

/* Draws a progress bar with one coprocessor command, after setting the colours of its filled and
   empty parts. Each colour falls back to the theme separately, so one can be overridden alone. The
   slot table puts the bar's render among the base widget's functions, in the member order of
   Vx_Kro_WidgetSlots. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Progress__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Progress_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

/* Slots and size are set after the base initializer so that they replace the base's values. The
   defaults repeat those in the header. */
void Vx_Kro_Progress__Initializer(Vx_Kro_Progress *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Progress__Slots;
	context->Widget.LocalWidth = 200;
	context->Widget.LocalHeight = 16;
	context->Value = 50;
	context->Range = 100;
	context->Flat = 0;
	context->Color = 0;
	context->BackColor = 0;
}

void Vx_Kro_Progress_Render(Vx_Kro_Progress *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	/* The colours must go out before the command that draws with them. No display-list colour is
	   changed, so no push and pop are needed. */
	Vx_Kro_Draw_Colors(Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor), Vx_Kro_Draw_Color(context->BackColor, theme->BackColor));
	Vx_Hal_Cmd(CMD_PROGRESS);
	Vx_Hal_CmdPair(w->GlobalX, w->GlobalY);
	Vx_Hal_CmdPair(w->GlobalWidth, w->GlobalHeight);
	Vx_Hal_CmdPair(context->Flat ? OPTION_FLAT : 0, context->Value);
	/* Range fills only half of the last 32-bit word; the 0 pads the other half so that the next
	   command starts on a whole word. */
	Vx_Hal_CmdPair(context->Range, 0);
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Progress__Create__KRO(void)
{
	/* Zeroed memory, owned by the caller until it is passed to the matching destroy function; a
	   failed allocation returns 0. */
	Vx_Kro_Progress *context = (Vx_Kro_Progress *)calloc(1, sizeof(Vx_Kro_Progress));
	if (!context)
		return 0;
	Vx_Kro_Progress__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Progress__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Progress__Set_Value__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Progress *)context)->Value = value;
}

void Vx_Kro_Progress__Set_Range__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Progress *)context)->Range = value;
}

void Vx_Kro_Progress__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Progress *)context)->Flat = value;
}

void Vx_Kro_Progress__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Progress *)context)->Color = value;
}

void Vx_Kro_Progress__Set_BackColor__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Progress *)context)->BackColor = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
