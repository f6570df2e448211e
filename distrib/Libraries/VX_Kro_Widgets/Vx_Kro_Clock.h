/*
 * A clock face with hour, minute and second hands.
 *
 * While Running it advances by itself once a second.
 */
#ifndef VX_KRO_CLOCK_H
#define VX_KRO_CLOCK_H

#include "Vx_Kro_Widget.h"
#include "Vx_Kro_Timer.h"

// A clock face with hour, minute and second hands
KRO_WIDGET(Vx_Kro_Clock, Include = "Vx_Kro_Clock.h", DisplayName = "Clock", Width = 120, Height = 120)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// Hours
	KRO_VARIABLE(Hours, Type = vx_int16_t, Default = 10)
	vx_int16_t Hours;
	// Minutes
	KRO_VARIABLE(Minutes, Type = vx_int16_t, Default = 10)
	vx_int16_t Minutes;
	// Seconds
	KRO_VARIABLE(Seconds, Type = vx_int16_t, Default = 0)
	vx_int16_t Seconds;
	// Advances the time by itself
	KRO_VARIABLE(Running, Type = vx_bool_t, Default = 0)
	vx_bool_t Running;
	// Draws the clock without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Leaves out the second hand
	KRO_VARIABLE(NoSeconds, Type = vx_bool_t, Default = 0)
	vx_bool_t NoSeconds;
	// Colour of the face; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	/* Ticks once a second while running */
	Vx_Kro_Timer Timer;
} Vx_Kro_Clock;

void Vx_Kro_Clock__Initializer(Vx_Kro_Clock *context);

// Starts or stops its timer
KRO_SLOT(Update)
void Vx_Kro_Clock_Update(Vx_Kro_Clock *context);

// Draws the clock
KRO_SLOT(Render)
void Vx_Kro_Clock_Render(Vx_Kro_Clock *context);

// Stops its timer
KRO_SLOT(Disable)
void Vx_Kro_Clock_Disable(Vx_Kro_Clock *context);

// Stops its timer
KRO_SLOT(End)
void Vx_Kro_Clock_End(Vx_Kro_Clock *context);

KRO_END()

#endif /* VX_KRO_CLOCK_H */

/* end of file */
