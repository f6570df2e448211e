/*
 * The widget base of the framework.
 *
 * Every widget type, generated or written by hand, begins with a
 * Vx_Kro_Widget (in a union with its Owner pointer, which is the first
 * member of Vx_Kro_Widget as well). The widget's slot table holds its slot
 * functions in a fixed order; the generator writes tables positionally.
 * Widgets form a tree: a widget is inserted into its parent's container and
 * is updated and rendered by the framework's base slots of that parent.
 */
#ifndef VX_KRO_WIDGET_H
#define VX_KRO_WIDGET_H

#include "Vx_Kro_Types.h"

typedef struct Vx_Kro_Widget Vx_Kro_Widget;

/* The slots of a widget type, in this order. */
typedef struct
{
	void (*Initialize)(void *context);
	void (*Start)(void *context);
	void (*Enable)(void *context);
	void (*Update)(void *context);
	void (*Render)(void *context);
	void (*Idle)(void *context);
	void (*Disable)(void *context);
	void (*End)(void *context);
} Vx_Kro_WidgetSlots;

struct Vx_Kro_Widget
{
	/* The object that holds this widget; first, so that it shares its place
	   with the Owner of every widget type. */
	void *Owner;
	kro_classid_t ClassId;
	Vx_Kro_WidgetSlots *Slots;

	/* The widget that nested children are inserted into (the widget itself
	   unless its type says otherwise). */
	Vx_Kro_Widget *Container;
	/* Position in the widget tree. */
	Vx_Kro_Widget *Parent;
	Vx_Kro_Widget *FirstChild;
	Vx_Kro_Widget *LastChild;
	Vx_Kro_Widget *Previous;
	Vx_Kro_Widget *Next;

	vx_bool_t Active;
	/* A top-level widget: its global rectangle is set from outside. */
	vx_bool_t Root;
	/* Allocated by an instancing parent. */
	vx_bool_t Instanced;

	/* Position and size relative to the parent. */
	union
	{
		struct
		{
			vx_int16_t LocalX;
			vx_int16_t LocalY;
			vx_int16_t LocalWidth;
			vx_int16_t LocalHeight;
		};
		Vx_Kro_Rect16 LocalRect;
	};
	/* Position and size on the screen. */
	union
	{
		struct
		{
			vx_int16_t GlobalX;
			vx_int16_t GlobalY;
			vx_int16_t GlobalWidth;
			vx_int16_t GlobalHeight;
		};
		Vx_Kro_Rect16 GlobalRect;
	};

	/* Touches reach widgets that set a handler: a touch that begins on
	   the widget (the topmost under the finger that has a handler) sends
	   VX_KRO_TOUCH_DOWN, then VX_KRO_TOUCH_MOVE while it lasts and
	   VX_KRO_TOUCH_UP at its end, all to the same widget, with screen
	   coordinates. */
	void (*Touch)(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y);
};

#define VX_KRO_TOUCH_DOWN 1
#define VX_KRO_TOUCH_MOVE 2
#define VX_KRO_TOUCH_UP 3

// Pointer to a widget
KRO_TYPE(Vx_Kro_Widget *, Native = pointer)

/* Sets up a widget: no parent, no children, inactive, the base slots. */
void Vx_Kro_Widget__Initializer(Vx_Kro_Widget *widget);

/* The base slots. A widget type's own slots call them, the starting ones
   (Initialize, Start, Enable) first and the others last; they forward the
   slot to the widget's active children. */
void Vx_Kro_Widget_Initialize(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_Start(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_Enable(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_Update(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_Render(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_Idle(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_Disable(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_End(Vx_Kro_Widget *widget);

/* The widget tree. */
void Vx_Kro_Widget_InsertBottom(Vx_Kro_Widget *widget, Vx_Kro_Widget *parent);
void Vx_Kro_Widget_Detach(Vx_Kro_Widget *widget);
/* Releases a widget allocated with malloc. */
void Vx_Kro_Widget_Free(Vx_Kro_Widget *widget);

/* State. SetActive takes any widget type's pointer: generated code passes
   its children's own types. */
void Vx_Kro_Widget_SetActive(void *widget, int active);
int Vx_Kro_Widget_GetActive(Vx_Kro_Widget *widget);
void Vx_Kro_Widget_SetRoot(Vx_Kro_Widget *widget, int root);

/* Geometry. */
void Vx_Kro_Widget_SetX(Vx_Kro_Widget *widget, vx_int16_t x);
void Vx_Kro_Widget_SetY(Vx_Kro_Widget *widget, vx_int16_t y);
void Vx_Kro_Widget_SetWidth(Vx_Kro_Widget *widget, vx_int16_t width);
void Vx_Kro_Widget_SetHeight(Vx_Kro_Widget *widget, vx_int16_t height);
void Vx_Kro_Widget_SetRect(Vx_Kro_Widget *widget, Vx_Kro_Rect16 rect);
void Vx_Kro_Widget_SetGlobalRect(Vx_Kro_Widget *widget, vx_int16_t x, vx_int16_t y, vx_int16_t width,
	vx_int16_t height);
void Vx_Kro_Widget_GetGlobalRect(Vx_Kro_Widget *widget, vx_int16_t *x, vx_int16_t *y, vx_int16_t *width,
	vx_int16_t *height);

/* Touch dispatch, once a frame with the touch screen's state (pressed or
   not, with the position): hands the touch to the widget under the finger
   among the active top-level widgets. */
void Vx_Kro_Touch_Dispatch(int pressed, vx_int16_t x, vx_int16_t y);
/* The topmost active widget with a touch handler at a screen position, or
   null. */
Vx_Kro_Widget *Vx_Kro_Touch_WidgetAt(vx_int16_t x, vx_int16_t y);

/* Something drawn over every page (a popup): set a function to draw it,
   or null; the main loop draws it after the application each frame. */
void Vx_Kro_Overlay_Set(void (*render)(void));
void Vx_Kro_Overlay_Render(void);

#endif /* VX_KRO_WIDGET_H */

/* end of file */
