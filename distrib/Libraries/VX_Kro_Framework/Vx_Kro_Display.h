/*
 * The display the application draws on, and the mode it runs in.
 */
#ifndef VX_KRO_DISPLAY_H
#define VX_KRO_DISPLAY_H

#include "Vx_Kro_Types.h"

/* The size of the display; an application's pages take it as their screen
   rectangle. */
extern vx_int16_t VX_DispWidth;
extern vx_int16_t VX_DispHeight;

/* Not 0 while the program runs for the designer's preview rather than on
   its own. The designer writes it as a 32-bit integer. */
extern vx_int32_t Vx_Kro_DesignerMode;

#endif /* VX_KRO_DISPLAY_H */

/* end of file */
