/*
 * Drawing helpers the widgets share: colours from the theme, rectangles
 * and circles in display-list words, text through the coprocessor.
 */
#ifndef VX_KRO_DRAW_H
#define VX_KRO_DRAW_H

#include "VX_Hal.h"
#include "Vx_Kro_Theme.h"
#include "Vx_Kro_Types.h"
#include "Vx_Kro_Widget.h"

/* A widget's own colour when it has one (alpha not 0), else the theme's. */
vx_rgb32_t Vx_Kro_Draw_Color(vx_argb32_t own, vx_rgb32_t theme);

/* A filled rectangle with corners rounded by `radius` pixels (0: square). */
void Vx_Kro_Draw_Rect(vx_int16_t x, vx_int16_t y, vx_int16_t width, vx_int16_t height, vx_int16_t radius,
	vx_rgb32_t color);
/* A filled circle around (x, y). */
void Vx_Kro_Draw_Circle(vx_int16_t x, vx_int16_t y, vx_int16_t radius, vx_rgb32_t color);
/* Text through the coprocessor; options as for CMD_TEXT. */
void Vx_Kro_Draw_Text(vx_int16_t x, vx_int16_t y, vx_int16_t font, vx_uint16_t options, const char *text,
	vx_rgb32_t color);
/* Sets the coprocessor's widget colours. */
void Vx_Kro_Draw_Colors(vx_rgb32_t foreground, vx_rgb32_t background);

/* The value 0..range whose place on the widget's bar is nearest to the
   touch at (x, y). The bar is laid out as the coprocessor lays out its
   progress bars, sliders and scroll bars: horizontal unless higher than
   wide, its ends rounded by half the smaller side, value 0 at the centre
   of the one rounded end and range at the other. */
vx_int32_t Vx_Kro_Draw_BarValueAt(const Vx_Kro_Widget *widget, vx_int16_t x, vx_int16_t y, vx_int32_t range);

#endif /* VX_KRO_DRAW_H */

/* end of file */
