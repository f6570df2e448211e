/*
 * A toggle: a pill with a knob at the left (off) or the right (on).
 *
 * A touch that ends on it flips State and signals ValueChanged. The label of
 * the current state is drawn in the pill.
 */
#ifndef VX_KRO_TOGGLE_H
#define VX_KRO_TOGGLE_H

#include "Vx_Kro_Widget.h"

// A toggle: a pill with a knob at the left (off) or the right (on)
KRO_WIDGET(Vx_Kro_Toggle, Include = "Vx_Kro_Toggle.h", DisplayName = "Toggle", Width = 80, Height = 30)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// On or off
	KRO_VARIABLE(State, Type = vx_bool_t, Default = 0)
	vx_bool_t State;
	// Label while off
	KRO_VARIABLE(TextOff, Type = char *, Default = "off")
	char *TextOff;
	// Label while on
	KRO_VARIABLE(TextOn, Type = char *, Default = "on")
	char *TextOn;
	// Font of the labels
	KRO_VARIABLE(Font, Type = vx_int16_t, Default = 27)
	vx_int16_t Font;
	// Draws the toggle without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Colour of the knob; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	// Colour of the pill; transparent (the default) takes the theme's
	KRO_VARIABLE(BackColor, Type = vx_argb32_t, Default = 0)
	vx_argb32_t BackColor;
	// A touch flipped the state
	KRO_SIGNAL(ValueChanged)
	void (*ValueChanged)(void *context);
} Vx_Kro_Toggle;

void Vx_Kro_Toggle__Initializer(Vx_Kro_Toggle *context);

// Draws the toggle
KRO_SLOT(Render)
void Vx_Kro_Toggle_Render(Vx_Kro_Toggle *context);

KRO_END()

#endif /* VX_KRO_TOGGLE_H */

/* end of file */
