/*
 * A number in decimal.
 */
#ifndef VX_KRO_NUMBER_H
#define VX_KRO_NUMBER_H

#include "Vx_Kro_Widget.h"

// A number in decimal
KRO_WIDGET(Vx_Kro_Number, Include = "Vx_Kro_Number.h", DisplayName = "Number Display", Width = 120, Height = 40)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// The number shown
	KRO_VARIABLE(Value, Type = vx_int32_t, Default = 0)
	vx_int32_t Value;
	// Font of the digits
	KRO_VARIABLE(Font, Type = vx_int16_t, Default = 27)
	vx_int16_t Font;
	// Shows negative numbers with a sign
	KRO_VARIABLE(Signed, Type = vx_bool_t, Default = 1)
	vx_bool_t Signed;
	// Centres the number on the widget
	KRO_VARIABLE(Centered, Type = vx_bool_t, Default = 0)
	vx_bool_t Centered;
	// Colour of the digits; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
} Vx_Kro_Number;

void Vx_Kro_Number__Initializer(Vx_Kro_Number *context);

// Draws the number
KRO_SLOT(Render)
void Vx_Kro_Number_Render(Vx_Kro_Number *context);

KRO_END()

#endif /* VX_KRO_NUMBER_H */

/* end of file */
