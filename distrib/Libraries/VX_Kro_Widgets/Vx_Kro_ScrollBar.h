/*
 * A scroll bar: a bar with a movable part of length Size at Value.
 *
 * A touch drags the movable part and signals ValueChanged.
 */
#ifndef VX_KRO_SCROLLBAR_H
#define VX_KRO_SCROLLBAR_H

#include "Vx_Kro_Widget.h"

// A scroll bar: a bar with a movable part of length Size at Value
KRO_WIDGET(Vx_Kro_ScrollBar, Include = "Vx_Kro_ScrollBar.h", DisplayName = "Scroll Bar", Width = 16, Height = 200)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Start of the movable part, 0 to Range
	KRO_VARIABLE(Value, Type = vx_int16_t, Default = 0)
	vx_int16_t Value;
	// Length of the movable part, in the units of Range
	KRO_VARIABLE(Size, Type = vx_int16_t, Default = 20)
	vx_int16_t Size;
	// Length of the whole bar
	KRO_VARIABLE(Range, Type = vx_int16_t, Default = 100)
	vx_int16_t Range;
	// Draws the bar without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Colour of the movable part; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	// Colour of the bar; transparent (the default) takes the theme's
	KRO_VARIABLE(BackColor, Type = vx_argb32_t, Default = 0)
	vx_argb32_t BackColor;
	// A touch moved the movable part
	KRO_SIGNAL(ValueChanged)
	void (*ValueChanged)(void *context);
} Vx_Kro_ScrollBar;

void Vx_Kro_ScrollBar__Initializer(Vx_Kro_ScrollBar *context);

// Draws the scroll bar
KRO_SLOT(Render)
void Vx_Kro_ScrollBar_Render(Vx_Kro_ScrollBar *context);

KRO_END()

#endif /* VX_KRO_SCROLLBAR_H */

/* end of file */
