/*
 * The size of the display the application draws on; an application's pages
 * take it as their screen rectangle. A build target may set it with the
 * definitions VX_DISP_WIDTH and VX_DISP_HEIGHT.
 */
#include "Vx_Kro_Display.h"

#ifndef VX_DISP_WIDTH
#define VX_DISP_WIDTH 480
#endif
#ifndef VX_DISP_HEIGHT
#define VX_DISP_HEIGHT 272
#endif

vx_int16_t VX_DispWidth = VX_DISP_WIDTH;
vx_int16_t VX_DispHeight = VX_DISP_HEIGHT;

/* A whole int: the designer writes 32 bits into it. */
vx_int32_t Vx_Kro_DesignerMode = 0;

/* end of file */
