/*
 * A push button.
 *
 * A rounded, shaded rectangle with its text centred; drawn flat while it is
 * held down. Pressed is signalled when a touch begins on it, Released when
 * that touch ends, and Clicked when it ends on the button.
 */
#ifndef VX_KRO_BUTTON_H
#define VX_KRO_BUTTON_H

#include "Vx_Kro_Widget.h"

// A push button
KRO_WIDGET(Vx_Kro_Button, Include = "Vx_Kro_Button.h", DisplayName = "Button", Width = 120, Height = 40)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// The text on the button
	KRO_VARIABLE(Text, Type = char *, Default = "Button")
	char *Text;
	// Font of the text
	KRO_VARIABLE(Font, Type = vx_int16_t, Default = 27)
	vx_int16_t Font;
	// Draws the button without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Colour of the button; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	// Colour of the text; transparent (the default) takes the theme's
	KRO_VARIABLE(TextColor, Type = vx_argb32_t, Default = 0)
	vx_argb32_t TextColor;
	// Held down
	KRO_VARIABLE(Down, Type = vx_bool_t, ReadOnly)
	vx_bool_t Down;
	// A touch began on the button
	KRO_SIGNAL(Pressed)
	void (*Pressed)(void *context);
	// The touch that began on the button ended
	KRO_SIGNAL(Released)
	void (*Released)(void *context);
	// The touch ended on the button
	KRO_SIGNAL(Clicked)
	void (*Clicked)(void *context);
} Vx_Kro_Button;

void Vx_Kro_Button__Initializer(Vx_Kro_Button *context);

// Draws the button
KRO_SLOT(Render)
void Vx_Kro_Button_Render(Vx_Kro_Button *context);

KRO_END()

#endif /* VX_KRO_BUTTON_H */

/* end of file */
