/*
 * A switch drawn with two cells of a bitmap.
 *
 * Shows the cell Bitmap names while off and the next cell while on; a touch
 * that ends on it flips State and signals ValueChanged.
 */
#ifndef VX_KRO_BITMAPSWITCH_H
#define VX_KRO_BITMAPSWITCH_H

#include "Vx_Kro_Widget.h"
#include "Vx_Kro_Bitmap.h"

// A switch drawn with two cells of a bitmap
KRO_WIDGET(Vx_Kro_BitmapSwitch, Include = "Vx_Kro_BitmapSwitch.h", DisplayName = "Switch Bitmap", Width = 100, Height = 100)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// The cell shown while off
	KRO_VARIABLE(Bitmap, Type = Vx_Kro_BitmapCell)
	Vx_Kro_BitmapCell Bitmap;
	// On or off
	KRO_VARIABLE(State, Type = vx_bool_t, Default = 0)
	vx_bool_t State;
	// A touch flipped the state
	KRO_SIGNAL(ValueChanged)
	void (*ValueChanged)(void *context);
	/* The bitmap this switch counts as a user of */
	Vx_Kro_BitmapInfo *Holding;
} Vx_Kro_BitmapSwitch;

void Vx_Kro_BitmapSwitch__Initializer(Vx_Kro_BitmapSwitch *context);

// Draws the switch
KRO_SLOT(Render)
void Vx_Kro_BitmapSwitch_Render(Vx_Kro_BitmapSwitch *context);

// Releases the bitmap
KRO_SLOT(End)
void Vx_Kro_BitmapSwitch_End(Vx_Kro_BitmapSwitch *context);

KRO_END()

#endif /* VX_KRO_BITMAPSWITCH_H */

/* end of file */
