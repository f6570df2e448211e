/*
 * A slider: a bar with a knob that a touch drags.
 *
 * Horizontal when it is wider than high, vertical otherwise. Value goes from 0
 * to Max; dragging the knob changes it and signals ValueChanged.
 */
#ifndef VX_KRO_SLIDER_H
#define VX_KRO_SLIDER_H

#include "Vx_Kro_Widget.h"

// A slider: a bar with a knob that a touch drags
KRO_WIDGET(Vx_Kro_Slider, Include = "Vx_Kro_Slider.h", DisplayName = "Slider", Width = 200, Height = 20)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Position of the knob, 0 to Max
	KRO_VARIABLE(Value, Type = vx_int16_t, Default = 50)
	vx_int16_t Value;
	// Largest value
	KRO_VARIABLE(Max, Type = vx_int16_t, Default = 100)
	vx_int16_t Max;
	// Draws the slider without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Colour of the filled part and the knob; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	// Colour of the empty part; transparent (the default) takes the theme's
	KRO_VARIABLE(BackColor, Type = vx_argb32_t, Default = 0)
	vx_argb32_t BackColor;
	// A touch moved the knob
	KRO_SIGNAL(ValueChanged)
	void (*ValueChanged)(void *context);
} Vx_Kro_Slider;

void Vx_Kro_Slider__Initializer(Vx_Kro_Slider *context);

// Draws the slider
KRO_SLOT(Render)
void Vx_Kro_Slider_Render(Vx_Kro_Slider *context);

KRO_END()

#endif /* VX_KRO_SLIDER_H */

/* end of file */
