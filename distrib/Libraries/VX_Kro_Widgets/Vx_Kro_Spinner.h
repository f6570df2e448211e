/*
 * A busy indicator: a circle of dots, one of them lit, turning.
 *
 * It is drawn by the widget itself, a frame at a time, so that it lives in
 * the application's own display list (the coprocessor's spinner command takes
 * the screen over until it is stopped).
 */
#ifndef VX_KRO_SPINNER_H
#define VX_KRO_SPINNER_H

#include "Vx_Kro_Widget.h"

// A busy indicator: a circle of dots, one of them lit, turning
KRO_WIDGET(Vx_Kro_Spinner, Include = "Vx_Kro_Spinner.h", DisplayName = "Spinner", Width = 80, Height = 80)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Size of the dots: 0 small, 1 medium, 2 large
	KRO_VARIABLE(Scale, Type = vx_int16_t, Default = 1)
	vx_int16_t Scale;
	// Colour of the dots; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
} Vx_Kro_Spinner;

void Vx_Kro_Spinner__Initializer(Vx_Kro_Spinner *context);

// Draws the spinner
KRO_SLOT(Render)
void Vx_Kro_Spinner_Render(Vx_Kro_Spinner *context);

KRO_END()

/* Draws a spinner of radius r around (x, y). */
void Vx_Kro_Spinner_Draw(vx_int16_t x, vx_int16_t y, vx_int16_t r, vx_int16_t scale, vx_rgb32_t color);

// Shows or hides a spinner over the whole screen, for work that takes a while
KRO_FUNCTION(Vx_Kro_Spinner_Popup, Include = "Vx_Kro_Spinner.h")
	KRO_PARAMETER(show, Type = vx_bool_t, Default = 1)
void Vx_Kro_Spinner_Popup(vx_bool_t show);

#endif /* VX_KRO_SPINNER_H */

/* end of file */
