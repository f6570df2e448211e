/*
 * A filled rectangle, optionally with rounded corners.
 */
#include "Vx_Kro_Rectangle.h"

#include "Vx_Kro_Draw.h"

/* Draws a plain filled rectangle over the widget's whole area through the shared drawing helper.
   It does not consult the theme: Color has no alpha to mark it as unset, so 0 is black. The slot
   table puts the render among the base widget's functions and must keep the member order of
   Vx_Kro_WidgetSlots. */
static Vx_Kro_WidgetSlots s_Vx_Kro_Rectangle__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Rectangle_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

void Vx_Kro_Rectangle__Initializer(Vx_Kro_Rectangle *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Rectangle__Slots;
	context->Widget.LocalWidth = 100;
	context->Widget.LocalHeight = 60;
	context->Color = 0x2070D0;
	context->Radius = 0;
}

void Vx_Kro_Rectangle_Render(Vx_Kro_Rectangle *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	/* The helper limits Radius to half the shorter side, so 50 on a 100 by 60 rectangle draws as
	   30. An empty rectangle draws nothing, but the base render below still runs. */
	Vx_Kro_Draw_Rect(w->GlobalX, w->GlobalY, w->GlobalWidth, w->GlobalHeight, context->Radius, context->Color);
	Vx_Kro_Widget_Render(&context->Widget);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Rectangle__Create__KRO(void)
{
	Vx_Kro_Rectangle *context = (Vx_Kro_Rectangle *)calloc(1, sizeof(Vx_Kro_Rectangle));
	if (!context)
		return 0;
	Vx_Kro_Rectangle__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Rectangle__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Rectangle__Set_Color__KRO(void *context, vx_rgb32_t value)
{
	((Vx_Kro_Rectangle *)context)->Color = value;
}

/* Takes any value; the limits are applied at drawing time, so Radius keeps what was set even if
   the size changes later. */
void Vx_Kro_Rectangle__Set_Radius__KRO(void *context, vx_int16_t value)
{
	((Vx_Kro_Rectangle *)context)->Radius = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
