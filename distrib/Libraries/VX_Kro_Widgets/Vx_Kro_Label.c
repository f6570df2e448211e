/*
 * A line of text.
 *
 * Draws its text with a font of the chip at (X, Y) inside its rectangle, in
 * its own colour or the theme's text colour.
 */
#include "Vx_Kro_Label.h"

#include "Vx_Kro_Draw.h"

/* Draws one string through the shared text helper, either centred on the widget or at an offset
   from its top-left corner. The slot table puts the label's render among the base widget's
   functions, in the member order of Vx_Kro_WidgetSlots. Position, font and colour are worked out
   at each render, so a field change or a new theme shows at the next one. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Label__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Label_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

/* The base initializer comes first so that the label's slots and size replace the base's. Text
   starts on a string literal, which must not be written through the pointer. */
void Vx_Kro_Label__Initializer(Vx_Kro_Label *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Label__Slots;
	context->Widget.LocalWidth = 120;
	context->Widget.LocalHeight = 40;
	context->Text = "Label";
	context->X = 0;
	context->Y = 0;
	context->Font = 27;
	context->Centered = 0;
	context->Color = 0;
}

void Vx_Kro_Label_Render(Vx_Kro_Label *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();

	/* Centred text ignores X and Y, and the position passed is the middle of the label: GlobalX 10
	   and width 120 give 70. */
	if (context->Centered)
		Vx_Kro_Draw_Text((vx_int16_t)(w->GlobalX + w->GlobalWidth / 2), (vx_int16_t)(w->GlobalY + w->GlobalHeight / 2),
			context->Font, OPTION_CENTER, context->Text, Vx_Kro_Draw_Color(context->Color, theme->TextColor));
	else
		Vx_Kro_Draw_Text((vx_int16_t)(w->GlobalX + context->X), (vx_int16_t)(w->GlobalY + context->Y), context->Font, 0,
			context->Text, Vx_Kro_Draw_Color(context->Color, theme->TextColor));
	/* Runs even when Text is null or empty, in which case the helper draws nothing. */
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Label__Create__KRO(void)
{
	Vx_Kro_Label *context = (Vx_Kro_Label *)calloc(1, sizeof(Vx_Kro_Label));
	if (!context)
		return 0;
	Vx_Kro_Label__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Label__Destroy__KRO(void *context)
{
	free(context);
}

/* Keeps the caller's pointer without copying, so the string has to stay valid while the label
   shows it. */
void Vx_Kro_Label__Set_Text__KRO(void *context, char *value)
{
	((Vx_Kro_Label *)context)->Text = value;
}

void Vx_Kro_Label__Set_X__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Label *)context)->X = value;
}

void Vx_Kro_Label__Set_Y__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Label *)context)->Y = value;
}

void Vx_Kro_Label__Set_Font__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Label *)context)->Font = value;
}

void Vx_Kro_Label__Set_Centered__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Label *)context)->Centered = value;
}

void Vx_Kro_Label__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Label *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
