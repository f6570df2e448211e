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

/* The active top-level widgets, bottom first: touches look from the top. */
#define VX_KRO_MAX_ROOTS 16
static Vx_Kro_Widget *s_Vx_Kro_Roots[VX_KRO_MAX_ROOTS];
static int s_Vx_Kro_RootCount;
/* The widget a touch began on, while the touch lasts. */
static Vx_Kro_Widget *s_Vx_Kro_TouchWidget;

static void Vx_Kro_Widget__Unregister(Vx_Kro_Widget *widget)
{
	int i;
	int kept = 0;
	for (i = 0; i < s_Vx_Kro_RootCount; ++i)
	{
		if (s_Vx_Kro_Roots[i] != widget)
			s_Vx_Kro_Roots[kept++] = s_Vx_Kro_Roots[i];
	}
	s_Vx_Kro_RootCount = kept;
	if (s_Vx_Kro_TouchWidget == widget)
		s_Vx_Kro_TouchWidget = 0;
}

static void Vx_Kro_Widget__Register(Vx_Kro_Widget *widget)
{
	int i;
	for (i = 0; i < s_Vx_Kro_RootCount; ++i)
	{
		if (s_Vx_Kro_Roots[i] == widget)
			return;
	}
	if (s_Vx_Kro_RootCount < VX_KRO_MAX_ROOTS)
		s_Vx_Kro_Roots[s_Vx_Kro_RootCount++] = widget;
}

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
	if (s_Vx_Kro_TouchWidget == widget)
		s_Vx_Kro_TouchWidget = 0;
}

void Vx_Kro_Widget_Free(Vx_Kro_Widget *widget)
{
	if (!widget)
		return;
	Vx_Kro_Widget__Unregister(widget);
	free(widget);
}

void Vx_Kro_Widget_SetActive(void *widget, int active)
{
	Vx_Kro_Widget *w = (Vx_Kro_Widget *)widget;
	vx_bool_t const value = active ? 1 : 0;
	if (!w)
		return;
	/* Top-level widgets are where touches are looked for. */
	if (w->Root && !w->Parent && value)
		Vx_Kro_Widget__Register(w);
	else if (!value)
		Vx_Kro_Widget__Unregister(w);
	if (w->Active == value)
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

static int Vx_Kro_Widget__Contains(Vx_Kro_Widget *widget, vx_int16_t x, vx_int16_t y)
{
	return x >= widget->GlobalX && y >= widget->GlobalY && x < widget->GlobalX + widget->GlobalWidth &&
		y < widget->GlobalY + widget->GlobalHeight;
}

/* The topmost widget with a handler at (x, y) in the subtree; children are
   drawn over their parent, later children over earlier ones. */
static Vx_Kro_Widget *Vx_Kro_Widget__Hit(Vx_Kro_Widget *widget, vx_int16_t x, vx_int16_t y, int depth)
{
	Vx_Kro_Widget *child;
	if (!widget->Active || depth > 64)
		return 0;
	for (child = widget->LastChild; child; child = child->Previous)
	{
		Vx_Kro_Widget *hit = Vx_Kro_Widget__Hit(child, x, y, depth + 1);
		if (hit)
			return hit;
	}
	if (widget->Touch && Vx_Kro_Widget__Contains(widget, x, y))
		return widget;
	return 0;
}

Vx_Kro_Widget *Vx_Kro_Touch_WidgetAt(vx_int16_t x, vx_int16_t y)
{
	int i;
	for (i = s_Vx_Kro_RootCount - 1; i >= 0; --i)
	{
		Vx_Kro_Widget *hit = Vx_Kro_Widget__Hit(s_Vx_Kro_Roots[i], x, y, 0);
		if (hit)
			return hit;
	}
	return 0;
}

/* True while the widget is still shown: active, and so are its parents up
   to an active top-level widget. */
static int Vx_Kro_Widget__Shown(Vx_Kro_Widget *widget)
{
	int i;
	while (widget->Parent)
	{
		if (!widget->Active)
			return 0;
		widget = widget->Parent;
	}
	if (!widget->Active)
		return 0;
	for (i = 0; i < s_Vx_Kro_RootCount; ++i)
	{
		if (s_Vx_Kro_Roots[i] == widget)
			return 1;
	}
	return 0;
}

void Vx_Kro_Touch_Dispatch(int pressed, vx_int16_t x, vx_int16_t y)
{
	/* A touch that began beside every widget stays nobody's until it
	   ends. */
	static int s_Touching;
	Vx_Kro_Widget *widget = s_Vx_Kro_TouchWidget;
	if (widget && !Vx_Kro_Widget__Shown(widget))
		widget = s_Vx_Kro_TouchWidget = 0;
	if (pressed && !s_Touching)
	{
		s_Touching = 1;
		widget = Vx_Kro_Touch_WidgetAt(x, y);
		s_Vx_Kro_TouchWidget = widget;
		if (widget)
			widget->Touch(widget, VX_KRO_TOUCH_DOWN, x, y);
	}
	else if (pressed)
	{
		if (widget)
			widget->Touch(widget, VX_KRO_TOUCH_MOVE, x, y);
	}
	else if (s_Touching)
	{
		s_Touching = 0;
		s_Vx_Kro_TouchWidget = 0;
		if (widget)
			widget->Touch(widget, VX_KRO_TOUCH_UP, x, y);
	}
}

static void (*s_Vx_Kro_Overlay)(void);

void Vx_Kro_Overlay_Set(void (*render)(void))
{
	s_Vx_Kro_Overlay = render;
}

void Vx_Kro_Overlay_Render(void)
{
	if (s_Vx_Kro_Overlay)
		s_Vx_Kro_Overlay();
}

/* end of file */
