/*
 * The size of the display the application draws on; an application's pages
 * take it as their screen rectangle.
 */
#include "Vx_Kro_Types.h"

vx_int16_t VX_DispWidth = 480;
vx_int16_t VX_DispHeight = 272;

/* end of file */
