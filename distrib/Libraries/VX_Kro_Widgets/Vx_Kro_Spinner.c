/*
 * A busy indicator: a circle of dots, one of them lit, turning.
 *
 * It is drawn by the widget itself, a frame at a time, so that it lives in
 * the application's own display list (the coprocessor's spinner command takes
 * the screen over until it is stopped).
 */
#include "Vx_Kro_Spinner.h"

#include "Vx_Kro_Draw.h"

static Vx_Kro_WidgetSlots s_Vx_Kro_Spinner__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Spinner_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

#include "Vx_Kro_Timer.h"

/* Positions of the eight dots around the circle, in 1/256 of the radius. */
static const signed short s_Vx_Kro_Spinner_Dots[8][2] = {
	{ 0, -256 }, { 181, -181 }, { 256, 0 }, { 181, 181 }, { 0, 256 }, { -181, 181 }, { -256, 0 }, { -181, -181 },
};

void Vx_Kro_Spinner_Draw(vx_int16_t x, vx_int16_t y, vx_int16_t r, vx_int16_t scale, vx_rgb32_t color)
{
	int const lit = (int)((Vx_Kro_Timer_Now() / 100u) % 8u);
	vx_int32_t dot;
	vx_int32_t ring;
	int i;
	if (scale < 0)
		scale = 0;
	if (scale > 2)
		scale = 2;
	dot = (vx_int32_t)r * (3 + scale) / 20;
	if (dot < 1)
		dot = 1;
	ring = r - dot;
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(color));
	Vx_Hal_Cmd(DL_BEGIN(DL_POINTS));
	for (i = 0; i < 8; ++i)
	{
		/* The lit dot is full, the ones behind it fade. */
		int const age = (lit - i + 8) % 8;
		Vx_Hal_Cmd(DL_ALPHA(255 - age * 28));
		Vx_Hal_Cmd(DL_POINT_RADIUS((dot * 16 * (8 - age / 2)) / 8));
		Vx_Hal_Cmd(DL_VERTEX((x * 16) + (ring * 16 * s_Vx_Kro_Spinner_Dots[i][0]) / 256,
			(y * 16) + (ring * 16 * s_Vx_Kro_Spinner_Dots[i][1]) / 256));
	}
	Vx_Hal_Cmd(DL_END());
	Vx_Hal_Cmd(DL_POP());
}

static void Vx_Kro_Spinner__Overlay(void)
{
	extern vx_int16_t VX_DispWidth;
	extern vx_int16_t VX_DispHeight;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	vx_int16_t const size = (vx_int16_t)((VX_DispWidth < VX_DispHeight ? VX_DispWidth : VX_DispHeight) / 6);
	/* The screen below is dimmed. */
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_ALPHA(160));
	Vx_Kro_Draw_Rect(0, 0, VX_DispWidth, VX_DispHeight, 0, 0x000000);
	Vx_Hal_Cmd(DL_POP());
	Vx_Kro_Spinner_Draw((vx_int16_t)(VX_DispWidth / 2), (vx_int16_t)(VX_DispHeight / 2), size, 1, theme->PrimaryColor);
}

void Vx_Kro_Spinner_Popup(vx_bool_t show)
{
	Vx_Kro_Overlay_Set(show ? Vx_Kro_Spinner__Overlay : 0);
}

void Vx_Kro_Spinner__Initializer(Vx_Kro_Spinner *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Spinner__Slots;
	context->Widget.LocalWidth = 80;
	context->Widget.LocalHeight = 80;
	context->Scale = 1;
	context->Color = 0;
}

void Vx_Kro_Spinner_Render(Vx_Kro_Spinner *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	Vx_Kro_Spinner_Draw((vx_int16_t)(w->GlobalX + w->GlobalWidth / 2), (vx_int16_t)(w->GlobalY + w->GlobalHeight / 2),
		(vx_int16_t)((w->GlobalWidth < w->GlobalHeight ? w->GlobalWidth : w->GlobalHeight) / 2), context->Scale,
		Vx_Kro_Draw_Color(context->Color, theme->PrimaryColor));
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Spinner__Create__KRO(void)
{
	Vx_Kro_Spinner *context = (Vx_Kro_Spinner *)calloc(1, sizeof(Vx_Kro_Spinner));
	if (!context)
		return 0;
	Vx_Kro_Spinner__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Spinner__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Spinner__Set_Scale__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Spinner *)context)->Scale = value;
}

void Vx_Kro_Spinner__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Spinner *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
