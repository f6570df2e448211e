/*
 * Drawing helpers the widgets share.
 */
#include "Vx_Kro_Draw.h"

/* Turns widget geometry and colours into graphics command words, and maps a touch back to a bar
   value. Rectangles, circles and text bracket their state with a push and a pop, so their colour
   does not reach later drawing; the coprocessor colours are sent without such a bracket. In a
   widget colour the alpha byte only selects: 0xFF000000 gives black, while 0 falls back to the
   theme. */
vx_rgb32_t Vx_Kro_Draw_Color(vx_argb32_t own, vx_rgb32_t theme)
{
	return (own >> 24) ? (own & 0xFFFFFFu) : (theme & 0xFFFFFFu);
}

void Vx_Kro_Draw_Rect(vx_int16_t x, vx_int16_t y, vx_int16_t width, vx_int16_t height, vx_int16_t radius,
	vx_rgb32_t color)
{
	vx_int32_t r;
	if (width <= 0 || height <= 0)
		return;
	r = radius < 1 ? 1 : radius;
	if (2 * r > width)
		r = width / 2;
	if (2 * r > height)
		r = height / 2;
	/* A side of 1 pixel halves r to 0; this keeps the line width above zero. */
	if (r < 1)
		r = 1;
	/* The vertices are the centres of the corner discs; the line width is
	   their radius. */
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(color));
	Vx_Hal_Cmd(DL_LINE_WIDTH(r * 16));
	Vx_Hal_Cmd(DL_BEGIN(DL_RECTS));
	/* Vertices are in sixteenths of a pixel. With x 10, width 100 and r 1 they are 168 and 1736
	   (10.5 and 108.5), so the radius extends the shape from 9.5 to 109.5, exactly 100 pixels. */
	Vx_Hal_Cmd(DL_VERTEX((x + r) * 16 - 8, (y + r) * 16 - 8));
	Vx_Hal_Cmd(DL_VERTEX((x + width - r) * 16 - 8, (y + height - r) * 16 - 8));
	Vx_Hal_Cmd(DL_END());
	Vx_Hal_Cmd(DL_POP());
}

void Vx_Kro_Draw_Circle(vx_int16_t x, vx_int16_t y, vx_int16_t radius, vx_rgb32_t color)
{
	if (radius <= 0)
		return;
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(color));
	Vx_Hal_Cmd(DL_POINT_RADIUS(radius * 16));
	Vx_Hal_Cmd(DL_BEGIN(DL_POINTS));
	Vx_Hal_Cmd(DL_VERTEX(x * 16, y * 16));
	Vx_Hal_Cmd(DL_END());
	Vx_Hal_Cmd(DL_POP());
}

void Vx_Kro_Draw_Text(vx_int16_t x, vx_int16_t y, vx_int16_t font, vx_uint16_t options, const char *text,
	vx_rgb32_t color)
{
	if (!text || !text[0])
		return;
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(color));
	Vx_Hal_Cmd(CMD_TEXT);
	Vx_Hal_CmdPair(x, y);
	Vx_Hal_CmdPair(font, options);
	Vx_Hal_CmdString(text);
	Vx_Hal_Cmd(DL_POP());
}

void Vx_Kro_Draw_Colors(vx_rgb32_t foreground, vx_rgb32_t background)
{
	Vx_Hal_Cmd(CMD_FORE_COLOR);
	Vx_Hal_Cmd(foreground & 0xFFFFFFu);
	Vx_Hal_Cmd(CMD_BACK_COLOR);
	Vx_Hal_Cmd(background & 0xFFFFFFu);
}

vx_int32_t Vx_Kro_Draw_BarValueAt(const Vx_Kro_Widget *widget, vx_int16_t x, vx_int16_t y, vx_int32_t range)
{
	vx_int32_t const w = widget->GlobalWidth;
	vx_int32_t const h = widget->GlobalHeight;
	vx_int32_t const radius = (w < h ? w : h) >> 1;
	vx_int32_t span;
	vx_int32_t position;
	vx_int32_t value;
	if (w < h)
	{
		span = h - 1 - 2 * radius;
		position = y - (widget->GlobalY + radius);
	}
	else
	{
		/* A 200 by 16 bar has radius 8 and span 183. A touch 100 pixels in has position 92, which
		   at range 100 gives (9200 + 91) / 183 = 50. */
		span = w - 1 - 2 * radius;
		position = x - (widget->GlobalX + radius);
	}
	/* A square widget of even side has span -1 and leaves here, before the division. */
	if (span <= 0 || range <= 0)
		return 0;
	/* The coprocessor puts value v at span * v / range (rounded down); the
	   nearest value to a position rounds the inverse. */
	value = (vx_int32_t)(((int64_t)position * range + span / 2) / span);
	/* Touches on the outer part of the rounded ends lie outside the span, hence the clamping at
	   both sides. */
	if (value < 0)
		value = 0;
	if (value > range)
		value = range;
	return value;
}

/* end of file */
