/*
 * Themes: the colours widgets draw with when they are given none of their
 * own. Theme resources of a project are converted into functions that
 * return their theme; the application makes one current.
 */
#ifndef VX_KRO_THEME_H
#define VX_KRO_THEME_H

#include "Vx_Kro_Types.h"

typedef struct
{
	vx_rgb32_t ClearColor;
	vx_rgb32_t BackColor;
	vx_rgb32_t TextColor;
	vx_rgb32_t ButtonTextColor;
	vx_rgb32_t DefaultColor;
	vx_rgb32_t PrimaryColor;
} Vx_Kro_Theme;

// A theme, named by the function that gives it
KRO_TYPE(Vx_Kro_Theme *, Native = pointer, Edit = library)

// Makes a theme the one widgets draw with
KRO_FUNCTION(Vx_Kro_Theme_SetCurrent, Include = "Vx_Kro_Theme.h")
	KRO_PARAMETER(theme, Type = Vx_Kro_Theme *)
void Vx_Kro_Theme_SetCurrent(Vx_Kro_Theme *theme);

/* The current theme; the built-in one until another is set. */
Vx_Kro_Theme *Vx_Kro_Theme_GetCurrent(void);
/* The built-in theme. */
Vx_Kro_Theme *Vx_Kro_Theme_Default(void);

#endif /* VX_KRO_THEME_H */

/* end of file */
