/*
 * A rotary knob with a marker at the angle Value (0 to 65535 a turn).
 *
 * A touch turns it to the finger's direction from its centre and signals
 * ValueChanged.
 */
#ifndef VX_KRO_DIAL_H
#define VX_KRO_DIAL_H

#include "Vx_Kro_Widget.h"

// A rotary knob with a marker at the angle Value (0 to 65535 a turn)
KRO_WIDGET(Vx_Kro_Dial, Include = "Vx_Kro_Dial.h", DisplayName = "Dial", Width = 100, Height = 100)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Angle of the marker, 65536 a turn
	KRO_VARIABLE(Value, Type = vx_uint16_t, Default = 0)
	vx_uint16_t Value;
	// Draws the dial without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Colour of the knob; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	// A touch turned the dial
	KRO_SIGNAL(ValueChanged)
	void (*ValueChanged)(void *context);
} Vx_Kro_Dial;

void Vx_Kro_Dial__Initializer(Vx_Kro_Dial *context);

// Draws the dial
KRO_SLOT(Render)
void Vx_Kro_Dial_Render(Vx_Kro_Dial *context);

KRO_END()

/* The direction of (dx, dy) from the centre as an angle (65536 a turn),
   clockwise from straight down. */
vx_uint16_t Vx_Kro_Dial_Angle(vx_int16_t dx, vx_int16_t dy);

#endif /* VX_KRO_DIAL_H */

/* end of file */
