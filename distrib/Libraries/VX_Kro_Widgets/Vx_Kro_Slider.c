/*
 * A slider: a bar with a knob that a touch drags.
 *
 * Horizontal when it is wider than high, vertical otherwise. Value goes from 0
 * to Max; dragging the knob changes it and signals ValueChanged.
 */
#include "Vx_Kro_Slider.h"

#include "Vx_Kro_Draw.h"

/* Draws a slider through the display coprocessor and lets a touch set its value. The initializer
   hooks the render and touch functions into the embedded widget, whose other slots keep the base
   behaviour. Touch and Render share only the fields of the context: one writes Value, the other
   reads it. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Slider__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Slider_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

static void Vx_Kro_Slider__Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_Slider *context = (Vx_Kro_Slider *)widget;
	vx_int32_t value;
	(void)event;
	/* The knob goes under the finger. */
	value = Vx_Kro_Draw_BarValueAt(widget, x, y, context->Max);
	/* Every touch event comes here, the release included, so this test keeps repeated events at
	   one position from signalling again. Value is not limited here; its range is that of the
	   value computed from the bar. */
	if (value != context->Value)
	{
		context->Value = (vx_int16_t)value;
		if (context->ValueChanged)
			context->ValueChanged(context->Owner);
	}
}

void Vx_Kro_Slider__Initializer(Vx_Kro_Slider *context)
{
	/* The base goes first, so that it can't overwrite the slots, size and touch handler set next.
	   The sizes and values repeat the defaults in the header's annotations; keep the two in step. */
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Slider__Slots;
	context->Widget.LocalWidth = 200;
	context->Widget.LocalHeight = 20;
	context->Widget.Touch = Vx_Kro_Slider__Touch;
	context->Value = 50;
	context->Max = 100;
	context->Flat = 0;
	context->Color = 0;
	context->BackColor = 0;
	context->ValueChanged = 0;
}

void Vx_Kro_Slider_Render(Vx_Kro_Slider *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	Vx_Kro_Draw_Colors(Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor), Vx_Kro_Draw_Color(context->BackColor, theme->BackColor));
	Vx_Hal_Cmd(CMD_SLIDER);
	Vx_Hal_CmdPair(w->GlobalX, w->GlobalY);
	Vx_Hal_CmdPair(w->GlobalWidth, w->GlobalHeight);
	Vx_Hal_CmdPair(context->Flat ? OPTION_FLAT : 0, context->Value);
	/* The command takes seven 16-bit arguments, Max being the last, so a zero fills up the final
	   pair. */
	Vx_Hal_CmdPair(context->Max, 0);
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Slider__Create__KRO(void)
{
	Vx_Kro_Slider *context = (Vx_Kro_Slider *)calloc(1, sizeof(Vx_Kro_Slider));
	if (!context)
		return 0;
	Vx_Kro_Slider__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Slider__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Slider__Set_Value__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Slider *)context)->Value = value;
}

/* Leaves Value alone, so lowering Max from 100 to 40 keeps a Value of 50 until a touch or
   Set_Value changes it. */
void Vx_Kro_Slider__Set_Max__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Slider *)context)->Max = value;
}

void Vx_Kro_Slider__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Slider *)context)->Flat = value;
}

void Vx_Kro_Slider__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Slider *)context)->Color = value;
}

void Vx_Kro_Slider__Set_BackColor__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Slider *)context)->BackColor = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
