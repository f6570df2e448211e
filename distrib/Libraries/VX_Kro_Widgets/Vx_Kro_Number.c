/*
 * A number in decimal.
 */
#include "Vx_Kro_Number.h"

#include "Vx_Kro_Draw.h"

/* Has the coprocessor format and draws an integer, so no text buffer is needed here. The render
   picks sign and centring options from the fields, then sends position, font, options and value in
   the order the command takes them. The slot table puts that render among the base widget's
   functions and must keep the member order of Vx_Kro_WidgetSlots. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Number__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Number_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

/* The values match the defaults declared in the header; the two must change together. */
void Vx_Kro_Number__Initializer(Vx_Kro_Number *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Number__Slots;
	context->Widget.LocalWidth = 120;
	context->Widget.LocalHeight = 40;
	context->Value = 0;
	context->Font = 27;
	context->Signed = 1;
	context->Centered = 0;
	context->Color = 0;
}

void Vx_Kro_Number_Render(Vx_Kro_Number *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	vx_uint16_t options = context->Signed ? OPTION_SIGNED : 0;
	vx_int16_t x = w->GlobalX;
	vx_int16_t y = w->GlobalY;
	if (context->Centered)
	{
		/* The option and the shifted position belong together: with centring on, x and y name the
		   middle of the number, not its corner. */
		options = (vx_uint16_t)(options | OPTION_CENTER);
		x = (vx_int16_t)(x + w->GlobalWidth / 2);
		y = (vx_int16_t)(y + w->GlobalHeight / 2);
	}
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(Vx_Kro_Draw_Color(context->Color, theme->TextColor)));
	Vx_Hal_Cmd(CMD_NUMBER);
	Vx_Hal_CmdPair(x, y);
	Vx_Hal_CmdPair(context->Font, options);
	/* The cast keeps the bits, and OPTION_SIGNED decides how they are read: -1 is sent as
	   0xFFFFFFFF and shows as -1 when Signed is set, else as 4294967295. */
	Vx_Hal_Cmd((vx_uint32_t)context->Value);
	Vx_Hal_Cmd(DL_POP());
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Number__Create__KRO(void)
{
	Vx_Kro_Number *context = (Vx_Kro_Number *)calloc(1, sizeof(Vx_Kro_Number));
	if (!context)
		return 0;
	Vx_Kro_Number__Initializer(context);
	/* Set after the initializer because Owner overlays the start of Widget. */
	context->Owner = context;
	return context;
}

void Vx_Kro_Number__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Number__Set_Value__KRO(void *context, vx_int32_t value)
{
	((Vx_Kro_Number *)context)->Value = value;
}

void Vx_Kro_Number__Set_Font__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Number *)context)->Font = value;
}

void Vx_Kro_Number__Set_Signed__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Number *)context)->Signed = value;
}

void Vx_Kro_Number__Set_Centered__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Number *)context)->Centered = value;
}

void Vx_Kro_Number__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Number *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
