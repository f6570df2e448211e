/*
 * A row of keys, one per character of Text.
 *
 * A touch on a key draws it pressed; when the touch ends, Key holds the
 * character and KeyPressed is signalled.
 */
#ifndef VX_KRO_KEYS_H
#define VX_KRO_KEYS_H

#include "Vx_Kro_Widget.h"

// A row of keys, one per character of Text
KRO_WIDGET(Vx_Kro_Keys, Include = "Vx_Kro_Keys.h", DisplayName = "Keys", Width = 240, Height = 40)
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	// One key per character
	KRO_VARIABLE(Text, Type = char *, Default = "123")
	char *Text;
	// Font of the keys
	KRO_VARIABLE(Font, Type = vx_int16_t, Default = 27)
	vx_int16_t Font;
	// Draws the keys without shading
	KRO_VARIABLE(Flat, Type = vx_bool_t, Default = 0)
	vx_bool_t Flat;
	// Colour of the keys; transparent (the default) takes the theme's
	KRO_VARIABLE(Color, Type = vx_argb32_t, Default = 0)
	vx_argb32_t Color;
	// The last key pressed
	KRO_VARIABLE(Key, Type = vx_int16_t, ReadOnly)
	vx_int16_t Key;
	/* The key under the finger, or 0 */
	vx_int16_t Held;
	// A key was pressed and let go
	KRO_SIGNAL(KeyPressed)
	void (*KeyPressed)(void *context);
} Vx_Kro_Keys;

void Vx_Kro_Keys__Initializer(Vx_Kro_Keys *context);

// Draws the keys
KRO_SLOT(Render)
void Vx_Kro_Keys_Render(Vx_Kro_Keys *context);

KRO_END()

/* The character of the key at a screen position, or 0. */
vx_int16_t Vx_Kro_Keys_KeyAt(Vx_Kro_Keys *keys, vx_int16_t x, vx_int16_t y);

#endif /* VX_KRO_KEYS_H */

/* end of file */
