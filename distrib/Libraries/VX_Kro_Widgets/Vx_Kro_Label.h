/*
 * A line of text.
 *
 * Draws its text with a font of the chip at (X, Y) inside its rectangle, in
 * its own colour or the theme's text colour.
 */
#ifndef VX_KRO_LABEL_H
#define VX_KRO_LABEL_H

#include "Vx_Kro_Widget.h"

// A line of text
KRO_WIDGET(Vx_Kro_Label, Include = "Vx_Kro_Label.h", DisplayName = "Label", Width = 120, Height = 40)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// The text shown
	KRO_VARIABLE(Text, Type = char *, Default = "Label")
	char *Text;
	// Position of the text in the label (not the label's own position,
	// which a drop or a drag sets)
	KRO_VARIABLE(X, Type = vx_int16_t, Default = 0, DisplayName = "Text X", EditRole = None)
	vx_int16_t X;
	// Position of the text in the label
	KRO_VARIABLE(Y, Type = vx_int16_t, Default = 0, DisplayName = "Text Y", EditRole = None)
	vx_int16_t Y;
	// Font: 16 to 34 are the chip's own
	KRO_VARIABLE(Font, Type = vx_int16_t, Default = 27)
	vx_int16_t Font;
	// Centres the text on the label instead
	KRO_VARIABLE(Centered, Type = vx_bool_t, Default = 0)
	vx_bool_t Centered;
	// Colour of the text; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
} Vx_Kro_Label;

void Vx_Kro_Label__Initializer(Vx_Kro_Label *context);

// Draws the label
KRO_SLOT(Render)
void Vx_Kro_Label_Render(Vx_Kro_Label *context);

KRO_END()

#endif /* VX_KRO_LABEL_H */

/* end of file */
