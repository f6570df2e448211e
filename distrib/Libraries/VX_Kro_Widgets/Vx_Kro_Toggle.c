/*
 * A toggle: a pill with a knob at the left (off) or the right (on).
 *
 * A touch that ends on it flips State and signals ValueChanged. The label of
 * the current state is drawn in the pill.
 */
#include "Vx_Kro_Toggle.h"

#include "Vx_Kro_Draw.h"

/* Draws a two-state switch with a label for each state and flips it when a touch is released
   inside it. The initializer ties both functions to the embedded widget, so it has to run before
   the widget is drawn or touched. State links the two: the touch handler flips it, and Render
   turns it into a knob position. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Toggle__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Toggle_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

static void Vx_Kro_Toggle__Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_Toggle *context = (Vx_Kro_Toggle *)widget;
	/* Only the release counts, so a finger that slides off before lifting changes nothing. The
	   right and bottom edges are excluded: at GlobalX 10 with a width of 80, x from 10 to 89 hits. */
	if (event == VX_KRO_TOUCH_UP && x >= widget->GlobalX && y >= widget->GlobalY &&
		x < widget->GlobalX + widget->GlobalWidth && y < widget->GlobalY + widget->GlobalHeight)
	{
		context->State = context->State ? 0 : 1;
		if (context->ValueChanged)
			context->ValueChanged(context->Owner);
	}
}

void Vx_Kro_Toggle__Initializer(Vx_Kro_Toggle *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Toggle__Slots;
	context->Widget.LocalWidth = 80;
	context->Widget.LocalHeight = 30;
	context->Widget.Touch = Vx_Kro_Toggle__Touch;
	context->State = 0;
	context->TextOff = "off";
	context->TextOn = "on";
	context->Font = 27;
	context->Flat = 0;
	context->Color = 0;
	context->BackColor = 0;
	context->ValueChanged = 0;
}

void Vx_Kro_Toggle_Render(Vx_Kro_Toggle *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	char labels[130];
	size_t i = 0;
	const char *off = context->TextOff ? context->TextOff : "";
	const char *on = context->TextOn ? context->TextOn : "";
	/* Both labels in one string, separated by the byte 0xFF. */
	while (*off && i < 63)
		labels[i++] = *off++;
	/* At most 63 characters of the off label precede this byte, so it lands at index 63 or lower
	   and there is always room for the on label. */
	labels[i++] = (char)0xFF;
	/* Stopping at 128 leaves space for the final zero in the 130 bytes. The default labels take 7
	   bytes: three, the separator, two and the zero. */
	while (*on && i < 128)
		labels[i++] = *on++;
	labels[i] = 0;
	Vx_Kro_Draw_Colors(Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor), Vx_Kro_Draw_Color(context->BackColor, theme->BackColor));
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(theme->ButtonTextColor));
	Vx_Hal_Cmd(CMD_TOGGLE);
	Vx_Hal_CmdPair(w->GlobalX, w->GlobalY);
	Vx_Hal_CmdPair(w->GlobalWidth, context->Font);
	/* The knob position runs from 0 to 65535, so the two states use its ends. The command takes no
	   height; GlobalHeight only bounds the touch area. */
	Vx_Hal_CmdPair(context->Flat ? OPTION_FLAT : 0, context->State ? 65535 : 0);
	Vx_Hal_CmdString(labels);
	Vx_Hal_Cmd(DL_POP());
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Toggle__Create__KRO(void)
{
	Vx_Kro_Toggle *context = (Vx_Kro_Toggle *)calloc(1, sizeof(Vx_Kro_Toggle));
	if (!context)
		return 0;
	Vx_Kro_Toggle__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Toggle__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Toggle__Set_State__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Toggle *)context)->State = value;
}

/* Keeps the pointer, not a copy, so the string must outlive its use by Render. Destroy doesn't
   free it, and null is drawn as an empty label. */
void Vx_Kro_Toggle__Set_TextOff__KRO(void *context, char *value)
{
	((Vx_Kro_Toggle *)context)->TextOff = value;
}

void Vx_Kro_Toggle__Set_TextOn__KRO(void *context, char *value)
{
	((Vx_Kro_Toggle *)context)->TextOn = value;
}

void Vx_Kro_Toggle__Set_Font__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Toggle *)context)->Font = value;
}

void Vx_Kro_Toggle__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Toggle *)context)->Flat = value;
}

void Vx_Kro_Toggle__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Toggle *)context)->Color = value;
}

void Vx_Kro_Toggle__Set_BackColor__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Toggle *)context)->BackColor = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
