/*
 * A bitmap of the project's images.
 *
 * Shows one cell of a converted bitmap at the top-left corner of its
 * rectangle. The bitmap is uploaded to the chip when it is first drawn and
 * released when the last image showing it ends (unless it is persistent).
 */
#include "Vx_Kro_Image.h"

#include "Vx_Kro_Draw.h"

static Vx_Kro_WidgetSlots s_Vx_Kro_Image__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Image_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Image_End,
};

static void Vx_Kro_Image__Release(Vx_Kro_Image *context)
{
	Vx_Kro_BitmapInfo *info = context->Holding;
	context->Holding = 0;
	if (!info)
		return;
	if (info->Users > 0)
		--info->Users;
	if (info->Users == 0 && !info->Persistent)
		Vx_Kro_BitmapInfo_Unload(info);
}

void Vx_Kro_Image__Initializer(Vx_Kro_Image *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	context->Widget.Slots = &s_Vx_Kro_Image__Slots;
	context->Widget.LocalWidth = 100;
	context->Widget.LocalHeight = 100;
	context->BitmapCell = (Vx_Kro_BitmapCell){ 0, 0 };
	context->Color = 0xFFFFFF;
	context->Holding = 0;
}

void Vx_Kro_Image_Render(Vx_Kro_Image *context)
{
	Vx_Kro_Widget *w = &context->Widget;
	if (context->Holding && context->Holding != context->BitmapCell.Info)
		Vx_Kro_Image__Release(context);
	if (context->BitmapCell.Info && !context->Holding && Vx_Kro_BitmapInfo_Load(context->BitmapCell.Info))
	{
		context->Holding = context->BitmapCell.Info;
		++context->Holding->Users;
	}
	if (context->Holding)
	{
		Vx_Hal_Cmd(DL_PUSH());
		Vx_Hal_Cmd(DL_RGB(context->Color));
		Vx_Kro_BitmapCell_Draw(context->BitmapCell, w->GlobalX, w->GlobalY);
		Vx_Hal_Cmd(DL_POP());
	}
	Vx_Kro_Widget_Render(&context->Widget);
}

void Vx_Kro_Image_End(Vx_Kro_Image *context)
{
	Vx_Kro_Widget_End(&context->Widget);
	Vx_Kro_Image__Release(context);
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

void *Vx_Kro_Image__Create__KRO(void)
{
	Vx_Kro_Image *context = (Vx_Kro_Image *)calloc(1, sizeof(Vx_Kro_Image));
	if (!context)
		return 0;
	Vx_Kro_Image__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Image__Destroy__KRO(void *context)
{
	free(context);
}

void Vx_Kro_Image__Set_BitmapCell__KRO(void *context, Vx_Kro_BitmapCell value)
{
	((Vx_Kro_Image *)context)->BitmapCell = value;
}

void Vx_Kro_Image__Set_Color__KRO(void *context, vx_rgb32_t value)
{
	((Vx_Kro_Image *)context)->Color = value;
}

#endif /* KRO_SIMULATION */

/* end of file */
