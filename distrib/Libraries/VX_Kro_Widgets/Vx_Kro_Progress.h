/*
 * A progress bar: a bar filled up to Value of Range.
 */
#ifndef VX_KRO_PROGRESS_H
#define VX_KRO_PROGRESS_H

#include "Vx_Kro_Widget.h"

// A progress bar: a bar filled up to Value of Range
KRO_WIDGET(Vx_Kro_Progress, Include = "Vx_Kro_Progress.h", DisplayName = "Progress Bar", Width = 200, Height = 16)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Filled part, 0 to Range
	KRO_VARIABLE(Value, Type = vx_int16_t, Default = 50)
	vx_int16_t Value;
	// Value of the full bar
	KRO_VARIABLE(Range, Type = vx_int16_t, Default = 100)
	vx_int16_t Range;
	// Draws the bar without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Colour of the filled part; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	// Colour of the empty part; transparent (the default) takes the theme's
	KRO_VARIABLE(BackColor, Type = vx_argb32_t, Default = 0)
	vx_argb32_t BackColor;
} Vx_Kro_Progress;

void Vx_Kro_Progress__Initializer(Vx_Kro_Progress *context);

// Draws the progress bar
KRO_SLOT(Render)
void Vx_Kro_Progress_Render(Vx_Kro_Progress *context);

KRO_END()

#endif /* VX_KRO_PROGRESS_H */

/* end of file */
