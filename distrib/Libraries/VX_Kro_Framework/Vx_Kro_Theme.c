/*
 * The current theme.
 */
#include "Vx_Kro_Theme.h"

static Vx_Kro_Theme s_Vx_Kro_Theme_Default = {
	0x202830, /* ClearColor */
	0x304050, /* BackColor */
	0xFFFFFF, /* TextColor */
	0xFFFFFF, /* ButtonTextColor */
	0x506070, /* DefaultColor */
	0x2070D0, /* PrimaryColor */
};

static Vx_Kro_Theme *s_Vx_Kro_Theme_Current = &s_Vx_Kro_Theme_Default;

void Vx_Kro_Theme_SetCurrent(Vx_Kro_Theme *theme)
{
	s_Vx_Kro_Theme_Current = theme ? theme : &s_Vx_Kro_Theme_Default;
}

Vx_Kro_Theme *Vx_Kro_Theme_GetCurrent(void)
{
	return s_Vx_Kro_Theme_Current;
}

Vx_Kro_Theme *Vx_Kro_Theme_Default(void)
{
	return &s_Vx_Kro_Theme_Default;
}

/* end of file */
