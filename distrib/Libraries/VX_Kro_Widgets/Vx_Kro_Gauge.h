/*
 * A round gauge with ticks and a needle at Value of Range.
 */
#ifndef VX_KRO_GAUGE_H
#define VX_KRO_GAUGE_H

#include "Vx_Kro_Widget.h"

// A round gauge with ticks and a needle at Value of Range
KRO_WIDGET(Vx_Kro_Gauge, Include = "Vx_Kro_Gauge.h", DisplayName = "Gauge", Width = 120, Height = 120)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Needle position, 0 to Range
	KRO_VARIABLE(Value, Type = vx_int16_t, Default = 30)
	vx_int16_t Value;
	// Value at the end of the scale
	KRO_VARIABLE(Range, Type = vx_int16_t, Default = 100)
	vx_int16_t Range;
	// Major ticks
	KRO_VARIABLE(Major, Type = vx_int16_t, Default = 5)
	vx_int16_t Major;
	// Minor ticks between major ones
	KRO_VARIABLE(Minor, Type = vx_int16_t, Default = 4)
	vx_int16_t Minor;
	// Draws the gauge without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Leaves out the background
	KRO_VARIABLE(NoBack, Type = vx_bool_t, Default = 0)
	vx_bool_t NoBack;
	// Colour of the background; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
} Vx_Kro_Gauge;

void Vx_Kro_Gauge__Initializer(Vx_Kro_Gauge *context);

// Draws the gauge
KRO_SLOT(Render)
void Vx_Kro_Gauge_Render(Vx_Kro_Gauge *context);

KRO_END()

#endif /* VX_KRO_GAUGE_H */

/* end of file */
