/*
 * A bitmap of the project's images.
 *
 * Shows one cell of a converted bitmap at the top-left corner of its
 * rectangle. The bitmap is uploaded to the chip when it is first drawn and
 * released when the last image showing it ends (unless it is persistent).
 */
#ifndef VX_KRO_IMAGE_H
#define VX_KRO_IMAGE_H

#include "Vx_Kro_Widget.h"
#include "Vx_Kro_Bitmap.h"

// A bitmap of the project's images
KRO_WIDGET(Vx_Kro_Image, Include = "Vx_Kro_Image.h", DisplayName = "Image", Width = 100, Height = 100)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// The bitmap cell shown
	KRO_VARIABLE(BitmapCell, Type = Vx_Kro_BitmapCell)
	Vx_Kro_BitmapCell BitmapCell;
	// Colour the bitmap is multiplied with; white shows it as it is
	KRO_VARIABLE(Color, Type = vx_rgb32_t, Default = 0xFFFFFF)
	vx_rgb32_t Color;
	/* The bitmap this image counts as a user of */
	Vx_Kro_BitmapInfo *Holding;
} Vx_Kro_Image;

void Vx_Kro_Image__Initializer(Vx_Kro_Image *context);

// Draws the image
KRO_SLOT(Render)
void Vx_Kro_Image_Render(Vx_Kro_Image *context);

// Releases the bitmap
KRO_SLOT(End)
void Vx_Kro_Image_End(Vx_Kro_Image *context);

KRO_END()

#endif /* VX_KRO_IMAGE_H */

/* end of file */
