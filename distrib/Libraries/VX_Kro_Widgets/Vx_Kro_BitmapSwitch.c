/*
 * A switch drawn with two cells of a bitmap.
 *
 * Shows the cell Bitmap names while off and the next cell while on; a touch
 * that ends on it flips State and signals ValueChanged.
 */
#include "Vx_Kro_BitmapSwitch.h"

#include "Vx_Kro_Draw.h"

/* Draws one of two neighbouring bitmap cells according to State and keeps a share in the bitmap
   while it is in use. The slot table sends rendering and ending to this widget and the rest to the
   base widget. Render takes the share by loading the bitmap and raising its Users count, and
   Holding remembers which bitmap was counted. The share is given up when Bitmap names another
   bitmap or when the widget ends. */
static Vx_Kro_WidgetSlots s_Vx_Kro_BitmapSwitch__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_BitmapSwitch_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_BitmapSwitch_End,
};

static void Vx_Kro_BitmapSwitch__Release(Vx_Kro_BitmapSwitch *context)
{
	Vx_Kro_BitmapInfo *info = context->Holding;
	/* Cleared first, so a second call returns early and cannot lower Users twice for one share. */
	context->Holding = 0;
	if (!info)
		return;
	if (info->Users > 0)
		--info->Users;
	/* Other widgets may still count on the same bitmap, so only the last user unloads it, and a
	   Persistent one stays loaded even then. */
	if (info->Users == 0 && !info->Persistent)
		Vx_Kro_BitmapInfo_Unload(info);
}

static void Vx_Kro_BitmapSwitch__Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_BitmapSwitch *context = (Vx_Kro_BitmapSwitch *)widget;
	/* The right and bottom edges are exclusive: at GlobalX 10 and width 100, x counts from 10 to
	   109. */
	if (event == VX_KRO_TOUCH_UP && x >= widget->GlobalX && y >= widget->GlobalY &&
		x < widget->GlobalX + widget->GlobalWidth && y < widget->GlobalY + widget->GlobalHeight)
	{
		context->State = context->State ? 0 : 1;
		if (context->ValueChanged)
			context->ValueChanged(context->Owner);
	}
}

void Vx_Kro_BitmapSwitch__Initializer(Vx_Kro_BitmapSwitch *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_BitmapSwitch__Slots;
	context->Widget.LocalWidth = 100;
	context->Widget.LocalHeight = 100;
	context->Widget.Touch = Vx_Kro_BitmapSwitch__Touch;
	context->Bitmap = (Vx_Kro_BitmapCell){ 0, 0 };
	context->State = 0;
	context->ValueChanged = 0;
	context->Holding = 0;
}

void Vx_Kro_BitmapSwitch_Render(Vx_Kro_BitmapSwitch *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	Vx_Kro_BitmapCell cell = context->Bitmap;
	/* Bitmap may have been changed since the last frame; the old share goes before the new bitmap
	   is loaded. */
	if (context->Holding && context->Holding != cell.Info)
		Vx_Kro_BitmapSwitch__Release(context);
	/* Runs only while nothing is held, so Users rises once per share and not once per frame. If
	   loading fails, Holding stays null and no cell is drawn. */
	if (cell.Info && !context->Holding && Vx_Kro_BitmapInfo_Load(cell.Info))
	{
		context->Holding = cell.Info;
		++context->Holding->Users;
	}
	if (context->Holding)
	{
		/* With Cell 0 of 2 the on state draws cell 1; with a single cell it stays on 0. The step
		   changes the local copy, so Bitmap keeps naming the off cell. */
		if (context->State && cell.Cell + 1 < cell.Info->Cells)
			++cell.Cell;
		Vx_Kro_BitmapCell_Draw(cell, w->GlobalX, w->GlobalY);
	}
	Vx_Kro_Widget_Render(&context->Widget);
}

void Vx_Kro_BitmapSwitch_End(Vx_Kro_BitmapSwitch *context)
{
	Vx_Kro_Widget_End(&context->Widget);
	Vx_Kro_BitmapSwitch__Release(context);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_BitmapSwitch__Create__KRO(void)
{
	Vx_Kro_BitmapSwitch *context = (Vx_Kro_BitmapSwitch *)calloc(1, sizeof(Vx_Kro_BitmapSwitch));
	if (!context)
		return 0;
	Vx_Kro_BitmapSwitch__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_BitmapSwitch__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_BitmapSwitch__Set_Bitmap__KRO(void *context, Vx_Kro_BitmapCell value)
{
	((Vx_Kro_BitmapSwitch *)context)->Bitmap = value;
}

/* Does not signal ValueChanged; only a touch does. */
void Vx_Kro_BitmapSwitch__Set_State__KRO(void *context, vx_bool_t value)
{
	((Vx_Kro_BitmapSwitch *)context)->State = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
