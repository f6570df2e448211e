/*
 * Page switch layout: of its children, one is shown at a time. A child made
 * active from outside (a page's own logic, the designer's preview) takes
 * over at the next update; the one shown before is deactivated, so its
 * Disable slot runs and its timers and touches stop.
 */
#include "Vx_Kro_Layout_Switch.h"

static Vx_Kro_WidgetSlots s_Vx_Kro_Layout_Switch__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Layout_Switch_Update,
	(void (*)(void *))Vx_Kro_Widget_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

void Vx_Kro_Layout_Switch__Initializer(Vx_Kro_Layout_Switch *context)
{
	Vx_Kro_Widget__Initializer(&context->Widget);
	/* The size its type declares, as the designer shows it before it is
	   resized; a page's top-level layout is given the screen instead. */
	context->Widget.LocalWidth = 480;
	context->Widget.LocalHeight = 272;
	context->Widget.Slots = &s_Vx_Kro_Layout_Switch__Slots;
	context->Current = 0;
}

static int Vx_Kro_Layout_Switch__IsChild(Vx_Kro_Layout_Switch *context, Vx_Kro_Widget *widget)
{
	Vx_Kro_Widget *child;
	for (child = context->Widget.FirstChild; child; child = child->Next)
	{
		if (child == widget)
			return 1;
	}
	return 0;
}

/* Keeps `shown` active and every other child inactive. */
static void Vx_Kro_Layout_Switch__Settle(Vx_Kro_Layout_Switch *context, Vx_Kro_Widget *shown)
{
	Vx_Kro_Widget *child = context->Widget.FirstChild;
	while (child)
	{
		Vx_Kro_Widget *next = child->Next;
		if (child != shown && child->Active)
			Vx_Kro_Widget_SetActive(child, 0);
		child = next;
	}
	context->Current = shown;
	if (shown && !shown->Active)
		Vx_Kro_Widget_SetActive(shown, 1);
}

void Vx_Kro_Layout_Switch_Update(Vx_Kro_Layout_Switch *context)
{
	Vx_Kro_Widget *shown = context->Current;
	Vx_Kro_Widget *child;
	/* A child that was detached or deactivated is no longer shown. */
	if (shown && (!Vx_Kro_Layout_Switch__IsChild(context, shown) || !shown->Active))
		shown = 0;
	/* A newly activated child wins over the one shown; the topmost wins
	   among several. */
	for (child = context->Widget.LastChild; child; child = child->Previous)
	{
		if (child->Active && child != context->Current)
		{
			shown = child;
			break;
		}
	}
	if (!shown)
	{
		for (child = context->Widget.LastChild; child; child = child->Previous)
		{
			if (child->Active)
			{
				shown = child;
				break;
			}
		}
	}
	Vx_Kro_Layout_Switch__Settle(context, shown);
	Vx_Kro_Widget_Update(&context->Widget);
}

void Vx_Kro_Layout_Switch_Show(Vx_Kro_Layout_Switch *context, void *child)
{
	Vx_Kro_Widget *widget = (Vx_Kro_Widget *)child;
	if (!context || !widget || !Vx_Kro_Layout_Switch__IsChild(context, widget))
		return;
	Vx_Kro_Layout_Switch__Settle(context, widget);
}

Vx_Kro_Widget *Vx_Kro_Layout_Switch_GetCurrent(Vx_Kro_Layout_Switch *context)
{
	if (context->Current && !Vx_Kro_Layout_Switch__IsChild(context, context->Current))
		context->Current = 0;
	return context->Current;
}

#ifdef KRO_SIMULATION
#include <stdlib.h>

/* The live preview makes instances through these, as it does for
   generated types. */
void *Vx_Kro_Layout_Switch__Create__KRO(void)
{
	Vx_Kro_Layout_Switch *context = (Vx_Kro_Layout_Switch *)calloc(1, sizeof(Vx_Kro_Layout_Switch));
	if (!context)
		return 0;
	Vx_Kro_Layout_Switch__Initializer(context);
	context->Owner = context;
	return context;
}

void Vx_Kro_Layout_Switch__Destroy__KRO(void *context)
{
	free(context);
}

#endif /* KRO_SIMULATION */

/* end of file */
