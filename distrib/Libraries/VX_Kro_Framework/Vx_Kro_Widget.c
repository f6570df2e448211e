/*
 * The widget base of the framework: the widget tree and the base slots.
 *
 * A widget's children form a list from the bottom (rendered first) to the
 * top. The base slots forward each slot to the children of the widget; the
 * per-frame slots (Update, Render, Idle) reach only active children.
 */
#include "Vx_Kro_Widget.h"

#include <stdlib.h>
#include <string.h>

static Vx_Kro_WidgetSlots s_Vx_Kro_Widget__Slots = {
	(void (*)(void *))Vx_Kro_Widget_Initialize,
	(void (*)(void *))Vx_Kro_Widget_Start,
	(void (*)(void *))Vx_Kro_Widget_Enable,
	(void (*)(void *))Vx_Kro_Widget_Update,
	(void (*)(void *))Vx_Kro_Widget_Render,
	(void (*)(void *))Vx_Kro_Widget_Idle,
	(void (*)(void *))Vx_Kro_Widget_Disable,
	(void (*)(void *))Vx_Kro_Widget_End,
};

void Vx_Kro_Widget__Initializer(Vx_Kro_Widget *widget)
{
	memset(widget, 0, sizeof(*widget));
	widget->Slots = &s_Vx_Kro_Widget__Slots;
	widget->Container = widget;
}

/* Calls one slot of every child; `activeOnly` skips inactive ones. The next
   child is taken before the call, as a slot may detach its own widget. */
#define VX_KRO_WIDGET_FORWARD(widget, slot, activeOnly) \
	do \
	{ \
		Vx_Kro_Widget *child_ = (widget)->FirstChild; \
		while (child_) \
		{ \
			Vx_Kro_Widget *next_ = child_->Next; \
			if ((!(activeOnly) || child_->Active) && child_->Slots && child_->Slots->slot) \
				child_->Slots->slot(child_); \
			child_ = next_; \
		} \
	} while (0)

/* The screen rectangle of every child follows from its parent's. */
static void Vx_Kro_Widget__Place(Vx_Kro_Widget *widget)
{
	Vx_Kro_Widget *child;
	for (child = widget->FirstChild; child; child = child->Next)
	{
		if (child->Root)
			continue;
		child->GlobalX = (vx_int16_t)(widget->GlobalX + child->LocalX);
		child->GlobalY = (vx_int16_t)(widget->GlobalY + child->LocalY);
		child->GlobalWidth = child->LocalWidth;
		child->GlobalHeight = child->LocalHeight;
	}
}

void Vx_Kro_Widget_Initialize(Vx_Kro_Widget *widget)
{
	VX_KRO_WIDGET_FORWARD(widget, Initialize, 0);
}

void Vx_Kro_Widget_Start(Vx_Kro_Widget *widget)
{
	VX_KRO_WIDGET_FORWARD(widget, Start, 0);
}

void Vx_Kro_Widget_Enable(Vx_Kro_Widget *widget)
{
	VX_KRO_WIDGET_FORWARD(widget, Enable, 1);
}

void Vx_Kro_Widget_Update(Vx_Kro_Widget *widget)
{
	Vx_Kro_Widget__Place(widget);
	VX_KRO_WIDGET_FORWARD(widget, Update, 1);
}

void Vx_Kro_Widget_Render(Vx_Kro_Widget *widget)
{
	VX_KRO_WIDGET_FORWARD(widget, Render, 1);
}

void Vx_Kro_Widget_Idle(Vx_Kro_Widget *widget)
{
	VX_KRO_WIDGET_FORWARD(widget, Idle, 1);
}

void Vx_Kro_Widget_Disable(Vx_Kro_Widget *widget)
{
	VX_KRO_WIDGET_FORWARD(widget, Disable, 1);
}

void Vx_Kro_Widget_End(Vx_Kro_Widget *widget)
{
	VX_KRO_WIDGET_FORWARD(widget, End, 0);
}

void Vx_Kro_Widget_InsertBottom(Vx_Kro_Widget *widget, Vx_Kro_Widget *parent)
{
	if (!widget || !parent)
		return;
	if (parent->Container)
		parent = parent->Container;
	Vx_Kro_Widget_Detach(widget);
	widget->Parent = parent;
	widget->Previous = 0;
	widget->Next = parent->FirstChild;
	if (parent->FirstChild)
		parent->FirstChild->Previous = widget;
	else
		parent->LastChild = widget;
	parent->FirstChild = widget;
}

void Vx_Kro_Widget_Detach(Vx_Kro_Widget *widget)
{
	Vx_Kro_Widget *parent;
	if (!widget || !widget->Parent)
		return;
	parent = widget->Parent;
	if (widget->Previous)
		widget->Previous->Next = widget->Next;
	else
		parent->FirstChild = widget->Next;
	if (widget->Next)
		widget->Next->Previous = widget->Previous;
	else
		parent->LastChild = widget->Previous;
	widget->Parent = 0;
	widget->Previous = 0;
	widget->Next = 0;
}

void Vx_Kro_Widget_Free(Vx_Kro_Widget *widget)
{
	free(widget);
}

void Vx_Kro_Widget_SetActive(void *widget, int active)
{
	Vx_Kro_Widget *w = (Vx_Kro_Widget *)widget;
	vx_bool_t const value = active ? 1 : 0;
	if (!w || w->Active == value)
		return;
	w->Active = value;
	if (w->Slots)
	{
		if (value && w->Slots->Enable)
			w->Slots->Enable(w);
		else if (!value && w->Slots->Disable)
			w->Slots->Disable(w);
	}
}

int Vx_Kro_Widget_GetActive(Vx_Kro_Widget *widget)
{
	return widget && widget->Active;
}

void Vx_Kro_Widget_SetRoot(Vx_Kro_Widget *widget, int root)
{
	widget->Root = root ? 1 : 0;
}

void Vx_Kro_Widget_SetX(Vx_Kro_Widget *widget, vx_int16_t x)
{
	widget->LocalX = x;
}

void Vx_Kro_Widget_SetY(Vx_Kro_Widget *widget, vx_int16_t y)
{
	widget->LocalY = y;
}

void Vx_Kro_Widget_SetWidth(Vx_Kro_Widget *widget, vx_int16_t width)
{
	widget->LocalWidth = width;
}

void Vx_Kro_Widget_SetHeight(Vx_Kro_Widget *widget, vx_int16_t height)
{
	widget->LocalHeight = height;
}

void Vx_Kro_Widget_SetRect(Vx_Kro_Widget *widget, Vx_Kro_Rect16 rect)
{
	widget->LocalRect = rect;
}

void Vx_Kro_Widget_SetGlobalRect(Vx_Kro_Widget *widget, vx_int16_t x, vx_int16_t y, vx_int16_t width,
	vx_int16_t height)
{
	widget->GlobalX = x;
	widget->GlobalY = y;
	widget->GlobalWidth = width;
	widget->GlobalHeight = height;
}

void Vx_Kro_Widget_GetGlobalRect(Vx_Kro_Widget *widget, vx_int16_t *x, vx_int16_t *y, vx_int16_t *width,
	vx_int16_t *height)
{
	if (x)
		*x = widget->GlobalX;
	if (y)
		*y = widget->GlobalY;
	if (width)
		*width = widget->GlobalWidth;
	if (height)
		*height = widget->GlobalHeight;
}

/* end of file */
