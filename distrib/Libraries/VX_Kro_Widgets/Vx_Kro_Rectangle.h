/*
 * A filled rectangle, optionally with rounded corners.
 */
#ifndef VX_KRO_RECTANGLE_H
#define VX_KRO_RECTANGLE_H

#include "Vx_Kro_Widget.h"

// A filled rectangle, optionally with rounded corners
KRO_WIDGET(Vx_Kro_Rectangle, Include = "Vx_Kro_Rectangle.h", DisplayName = "Rectangle", Width = 100, Height = 60)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Colour of the rectangle
	KRO_VARIABLE(Color, Type = vx_rgb32_t, Default = 0x2070D0)
	vx_rgb32_t Color;
	// Radius of the corners in pixels
	KRO_VARIABLE(Radius, Type = vx_int16_t, Default = 0)
	vx_int16_t Radius;
} Vx_Kro_Rectangle;

void Vx_Kro_Rectangle__Initializer(Vx_Kro_Rectangle *context);

// Draws the rectangle
KRO_SLOT(Render)
void Vx_Kro_Rectangle_Render(Vx_Kro_Rectangle *context);

KRO_END()

#endif /* VX_KRO_RECTANGLE_H */

/* end of file */
