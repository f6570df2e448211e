/*
 * A round gauge with ticks and a needle at Value of Range.
 */
#include "Vx_Kro_Gauge.h"

#include "Vx_Kro_Draw.h"

/* Draws a gauge by sending one coprocessor command built from the widget's fields and the current
   theme. The slot table puts the gauge's own render among the base widget's functions; its entries
   are positional and must keep the member order of Vx_Kro_WidgetSlots. The initializer installs
   the table, and each render reads the fields afresh, so a changed field shows at the next one.
   The simulation build adds heap creation and one setter per variable. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Gauge__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Gauge_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

/* The base initializer runs first so that the gauge's slots and size replace the base's. The
   values repeat the defaults declared in the header, so change both together. */
void Vx_Kro_Gauge__Initializer(Vx_Kro_Gauge *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Gauge__Slots;
	context->Widget.LocalWidth = 120;
	context->Widget.LocalHeight = 120;
	context->Value = 30;
	context->Range = 100;
	context->Major = 5;
	context->Minor = 4;
	context->Flat = 0;
	context->NoBack = 0;
	context->Color = 0;
}

void Vx_Kro_Gauge_Render(Vx_Kro_Gauge *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	/* Half the smaller side keeps the gauge inside its rectangle: 120 by 80 gives radius 40. */
	vx_int16_t const r = (vx_int16_t)((w->GlobalWidth < w->GlobalHeight ? w->GlobalWidth : w->GlobalHeight) / 2);
	vx_uint16_t const options = (vx_uint16_t)((context->Flat ? OPTION_FLAT : 0) | (context->NoBack ? OPTION_NO_BACK : 0));
	Vx_Kro_Draw_Colors(theme->PrimaryColor, Vx_Kro_Draw_Color(context->Color, theme->BackColor));
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_RGB(theme->TextColor));
	Vx_Hal_Cmd(CMD_GAUGE);
	Vx_Hal_CmdPair(w->GlobalX + w->GlobalWidth / 2, w->GlobalY + w->GlobalHeight / 2);
	Vx_Hal_CmdPair(r, options);
	Vx_Hal_CmdPair(context->Major, context->Minor);
	/* Both go out as they stand; keeping Value within 0 to Range is up to whoever sets them. */
	Vx_Hal_CmdPair(context->Value, context->Range);
	Vx_Hal_Cmd(DL_POP());
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Gauge__Create__KRO(void)
{
	Vx_Kro_Gauge *context = (Vx_Kro_Gauge *)calloc(1, sizeof(Vx_Kro_Gauge));
	if (!context)
		return 0;
	Vx_Kro_Gauge__Initializer(context);
	/* Owner shares its storage with the start of Widget, so it is set after the initializer has
	   filled Widget. */
	context->Owner = context;
	return context;
}

void Vx_Kro_Gauge__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Gauge__Set_Value__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Gauge *)context)->Value = value;
}

void Vx_Kro_Gauge__Set_Range__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Gauge *)context)->Range = value;
}

void Vx_Kro_Gauge__Set_Major__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Gauge *)context)->Major = value;
}

void Vx_Kro_Gauge__Set_Minor__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Gauge *)context)->Minor = value;
}

void Vx_Kro_Gauge__Set_Flat__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Gauge *)context)->Flat = value;
}

void Vx_Kro_Gauge__Set_NoBack__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_Gauge *)context)->NoBack = value;
}

void Vx_Kro_Gauge__Set_Color__KRO(void *context, vx_argb32_t value)
{
	((Vx_Kro_Gauge *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
