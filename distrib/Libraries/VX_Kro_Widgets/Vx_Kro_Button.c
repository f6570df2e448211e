/*
 * A push button.
 *
 * A rounded, shaded rectangle with its text centred; drawn flat while it is
 * held down. Pressed is signalled when a touch begins on it, Released when
 * that touch ends, and Clicked when it ends on the button.
 */
#include "Vx_Kro_Button.h"

#include "Vx_Kro_Draw.h"

/* Turns touch events into the Down state and three signals, and draws the button from that state
   through the coprocessor. The slot table replaces only the render step of the base widget. The
   touch handler is hooked up by the initializer and keeps Down current, which Render reads on the
   next frame to choose the flat look. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Button__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Button_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

static void Vx_Kro_Button__Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_Button *context = (Vx_Kro_Button *)widget;
	if (event == VX_KRO_TOUCH_DOWN)
	{
		context->Down = 1;
		if (context->Pressed)
			context->Pressed(context->Owner);
	}
	else if (event == VX_KRO_TOUCH_MOVE)
	{
		/* Sliding off the button clears Down and sliding back sets it again, so the look follows
		   the finger. At GlobalX 10 and width 120, x from 10 to 129 is inside. */
		context->Down = x >= widget->GlobalX && y >= widget->GlobalY && x < widget->GlobalX + widget->GlobalWidth &&
			y < widget->GlobalY + widget->GlobalHeight;
	}
	else if (event == VX_KRO_TOUCH_UP)
	{
		/* Whether the touch ends inside is taken from the last down or move event, not from the x
		   and y given here. Down is cleared before the signals, so handlers already see the button
		   as up, and Released comes before Clicked. */
		int const inside = context->Down;
		context->Down = 0;
		if (context->Released)
			context->Released(context->Owner);
		if (inside && context->Clicked)
			context->Clicked(context->Owner);
	}
}

void Vx_Kro_Button__Initializer(Vx_Kro_Button *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Button__Slots;
	context->Widget.LocalWidth = 120;
	context->Widget.LocalHeight = 40;
	context->Widget.Touch = Vx_Kro_Button__Touch;
	context->Text = "Button";
	context->Font = 27;
	context->Flat = 0;
	context->Color = 0;
	context->TextColor = 0;
	context->Down = 0;
	context->Pressed = 0;
	context->Released = 0;
	context->Clicked = 0;
}

void Vx_Kro_Button_Render(Vx_Kro_Button *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();

	Vx_Kro_Draw_Colors(Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor), theme->BackColor);
	/* Saves the graphics state so that the text colour set next does not carry over to what is
	   drawn later; the matching pop restores it. */
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(Vx_Kro_Draw_Color(context->TextColor, theme->ButtonTextColor)));
	/* The coprocessor reads the arguments in a fixed order after the command word: position, size,
	   font with options, then the text. */
	Vx_Hal_Cmd(CMD_BUTTON);
	Vx_Hal_CmdPair(w->GlobalX, w->GlobalY);
	Vx_Hal_CmdPair(w->GlobalWidth, w->GlobalHeight);
	Vx_Hal_CmdPair(context->Font, (context->Flat || context->Down) ? OPTION_FLAT : 0);
	Vx_Hal_CmdString(context->Text);
	Vx_Hal_Cmd(DL_POP());
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Button__Create__KRO(void)
{
	Vx_Kro_Button *context = (Vx_Kro_Button *)calloc(1, sizeof(Vx_Kro_Button));
	if (!context)
		return 0;
	Vx_Kro_Button__Initializer(context);
	/* Owner shares its storage with the start of Widget, so it is set after the initializer has
	   been through Widget. Signals then receive the button itself. */
	context->Owner = context;
	return context;
}

void Vx_Kro_Button__Destroy__KRO(void *context)
{
	free(context);
}

/* Keeps the pointer without copying the text, so the string must stay valid as long as the button
   draws it. */
void Vx_Kro_Button__Set_Text__KRO(void *context, char *value)
{
	((Vx_Kro_Button *)context)->Text = value;
}

void Vx_Kro_Button__Set_Font__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Button *)context)->Font = value;
}

void Vx_Kro_Button__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Button *)context)->Flat = value;
}

void Vx_Kro_Button__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Button *)context)->Color = value;
}

void Vx_Kro_Button__Set_TextColor__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Button *)context)->TextColor = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
