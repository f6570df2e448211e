/*
 * A row of keys, one per character of Text.
 *
 * A touch on a key draws it pressed; when the touch ends, Key holds the
 * character and KeyPressed is signalled.
 */
#include "Vx_Kro_Keys.h"

#include "Vx_Kro_Draw.h"

/* Draws a row of keys with one coprocessor command and turns touches into key presses. Touch
   events look up the character under the finger and keep it in Held, which the render uses to show
   that key pressed. The end of the touch moves Held to Key and signals KeyPressed. Text drives
   both drawing and lookup, so the two agree on the characters in the row. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Keys__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Keys_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

#include <string.h>

vx_int16_t Vx_Kro_Keys_KeyAt(Vx_Kro_Keys *keys, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_Widget *w = &keys->Widget;
	size_t count;
	vx_int32_t index;
	if (!keys->Text || w->GlobalWidth <= 0)
		return 0;
	count = strlen(keys->Text);
	/* Right and bottom edges are exclusive, which keeps the index below count. */
	if (count == 0 || x < w->GlobalX || y < w->GlobalY || x >= w->GlobalX + w->GlobalWidth ||
		y >= w->GlobalY + w->GlobalHeight)
		return 0;
	/* Each key gets an equal share of the width. With \"123\" on 240 pixels, offset 100 gives 100
	   * 3 / 240 = 1, the key 2; the last offset, 239, gives index 2. */
	index = (vx_int32_t)((x - w->GlobalX) * (vx_int32_t)count / w->GlobalWidth);
	/* Going through unsigned char keeps character codes above 127 positive. */
	return (vx_int16_t)(unsigned char)keys->Text[index];
}

static void Vx_Kro_Keys__Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_Keys *context = (Vx_Kro_Keys *)widget;
	if (event == VX_KRO_TOUCH_UP)
	{
		vx_int16_t const key = context->Held;
		/* Held is cleared and Key set before the signal, so the handler already sees the finished
		   state. */
		context->Held = 0;
		if (key)
		{
			context->Key = key;
			if (context->KeyPressed)
				context->KeyPressed(context->Owner);
		}
		return;
	}
	/* Any event other than the end of the touch looks the key up again, so sliding changes the
	   held key, and sliding off the row leaves 0 and signals nothing. */
	context->Held = Vx_Kro_Keys_KeyAt(context, x, y);
}

void Vx_Kro_Keys__Initializer(Vx_Kro_Keys *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Keys__Slots;
	context->Widget.LocalWidth = 240;
	context->Widget.LocalHeight = 40;
	context->Widget.Touch = Vx_Kro_Keys__Touch;
	context->Text = "123";
	context->Font = 27;
	context->Flat = 0;
	context->Color = 0;
	context->Key = 0;
	context->Held = 0;
	context->KeyPressed = 0;
}

void Vx_Kro_Keys_Render(Vx_Kro_Keys *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	Vx_Kro_Draw_Colors(Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor), theme->BackColor);
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(theme->ButtonTextColor));
	Vx_Hal_Cmd(CMD_KEYS);
	Vx_Hal_CmdPair(w->GlobalX, w->GlobalY);
	Vx_Hal_CmdPair(w->GlobalWidth, w->GlobalHeight);
	/* The low byte of the options carries the character to draw pressed; 0 means none. */
	Vx_Hal_CmdPair(context->Font, (context->Flat ? OPTION_FLAT : 0) | (context->Held & 0xFF));
	Vx_Hal_CmdString(context->Text);
	Vx_Hal_Cmd(DL_POP());
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Keys__Create__KRO(void)
{
	Vx_Kro_Keys *context = (Vx_Kro_Keys *)calloc(1, sizeof(Vx_Kro_Keys));
	if (!context)
		return 0;
	Vx_Kro_Keys__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Keys__Destroy__KRO(void *context)
{
	free(context);
}

/* Stores the pointer, not a copy: the string must outlive its use here, and destroying the widget
   does not free it. */
void Vx_Kro_Keys__Set_Text__KRO(void *context, char *value)
{
	((Vx_Kro_Keys *)context)->Text = value;
}

void Vx_Kro_Keys__Set_Font__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Keys *)context)->Font = value;
}

void Vx_Kro_Keys__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Keys *)context)->Flat = value;
}

void Vx_Kro_Keys__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Keys *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
