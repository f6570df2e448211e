/*
 * A rotary knob with a marker at the angle Value (0 to 65535 a turn).
 *
 * A touch turns it to the finger's direction from its centre and signals
 * ValueChanged.
 */
#include "Vx_Kro_Dial.h"

#include "Vx_Kro_Draw.h"

static Vx_Kro_WidgetSlots s_Vx_Kro_Dial__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Dial_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

vx_uint16_t Vx_Kro_Dial_Angle(vx_int16_t dx, vx_int16_t dy)
{
	/* Within each eighth of the turn the angle grows about linearly with
	   the ratio of the smaller to the larger offset; a good enough knob. */
	vx_int32_t const ax = dx < 0 ? -dx : dx;
	vx_int32_t const ay = dy < 0 ? -dy : dy;
	vx_int32_t a;
	if (ax == 0 && ay == 0)
		return 0;
	if (ax <= ay)
		a = (ax * 8192) / ay; /* 0..45 degrees from the vertical */
	else
		a = 16384 - (ay * 8192) / ax;
	/* a: angle from the vertical axis towards the horizontal one, 0..16384.
	   Clockwise from down: down-left is the first quarter. */
	if (dy >= 0 && dx <= 0)
		return (vx_uint16_t)a;
	if (dy <= 0 && dx <= 0)
		return (vx_uint16_t)(32768 - a);
	if (dy <= 0 && dx >= 0)
		return (vx_uint16_t)(32768 + a);
	return (vx_uint16_t)(65536 - a);
}

static void Vx_Kro_Dial__Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_Dial *context = (Vx_Kro_Dial *)widget;
	vx_uint16_t const value = Vx_Kro_Dial_Angle((vx_int16_t)(x - (widget->GlobalX + widget->GlobalWidth / 2)),
		(vx_int16_t)(y - (widget->GlobalY + widget->GlobalHeight / 2)));
	(void)event;
	if (value != context->Value)
	{
		context->Value = value;
		if (context->ValueChanged)
			context->ValueChanged(context->Owner);
	}
}

void Vx_Kro_Dial__Initializer(Vx_Kro_Dial *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Dial__Slots;
	context->Widget.LocalWidth = 100;
	context->Widget.LocalHeight = 100;
	context->Widget.Touch = Vx_Kro_Dial__Touch;
	context->Value = 0;
	context->Flat = 0;
	context->Color = 0;
	context->ValueChanged = 0;
}

void Vx_Kro_Dial_Render(Vx_Kro_Dial *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	vx_int16_t const r = (vx_int16_t)((w->GlobalWidth < w->GlobalHeight ? w->GlobalWidth : w->GlobalHeight) / 2);
	Vx_Kro_Draw_Colors(Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor), theme->BackColor);
	Vx_Hal_Cmd(CMD_DIAL);
	Vx_Hal_CmdPair(w->GlobalX + w->GlobalWidth / 2, w->GlobalY + w->GlobalHeight / 2);
	Vx_Hal_CmdPair(r, context->Flat ? OPTION_FLAT : 0);
	Vx_Hal_CmdPair(context->Value, 0);
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Dial__Create__KRO(void)
{
	Vx_Kro_Dial *context = (Vx_Kro_Dial *)calloc(1, sizeof(Vx_Kro_Dial));
	if (!context)
		return 0;
	Vx_Kro_Dial__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Dial__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Dial__Set_Value__KRO(void *context, vx_uint16_t value)
{
	((Vx_Kro_Dial *)context)->Value = value;
}

void Vx_Kro_Dial__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Dial *)context)->Flat = value;
}

void Vx_Kro_Dial__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Dial *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
