/*
 * The framework's logic without a chip: the page switch layout, the
 * graphics-memory and bitmap-handle allocators, timers and touch dispatch.
 * Prints every failed check and returns the number of failures.
 */
#include "VX_Gpu.h"
#include "Vx_Kro_Layout_Fixed.h"
#include "Vx_Kro_Layout_Switch.h"
#include "Vx_Kro_Timer.h"
#include "Vx_Kro_Widget.h"

#include <stdio.h>
#include <string.h>

static int s_Failures;

#define CHECK(condition) \
	do \
	{ \
		if (!(condition)) \
		{ \
			printf("%s:%d: %s\n", __FILE__, __LINE__, #condition); \
			++s_Failures; \
		} \
	} while (0)

/* Counts the Enable and Disable slots a page receives. */
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	int Enabled;
	int Disabled;
} Page;

static void Page_Enable(Page *page)
{
	++page->Enabled;
}

static void Page_Disable(Page *page)
{
	++page->Disabled;
}

static Vx_Kro_WidgetSlots s_PageSlots;

static void Page__Initializer(Page *page)
{
	Vx_Kro_Widget__Initializer(&page->Widget);
	s_PageSlots = *page->Widget.Slots;
	s_PageSlots.Enable = (void (*)(void *))Page_Enable;
	s_PageSlots.Disable = (void (*)(void *))Page_Disable;
	page->Widget.Slots = &s_PageSlots;
	page->Enabled = page->Disabled = 0;
}

static void SwitchShowsOneChildAtATime(void)
{
	Vx_Kro_Layout_Switch pages;
	Page first, second, third;
	Vx_Kro_Layout_Switch__Initializer(&pages);
	Page__Initializer(&first);
	Page__Initializer(&second);
	Page__Initializer(&third);
	/* As generated code sets them up: the first child active. */
	first.Widget.Active = 1;
	Vx_Kro_Widget_InsertBottom(&first.Widget, &pages.Widget);
	Vx_Kro_Widget_InsertBottom(&second.Widget, &pages.Widget);
	Vx_Kro_Widget_InsertBottom(&third.Widget, &pages.Widget);
	pages.Widget.Slots->Update(&pages);
	CHECK(Vx_Kro_Layout_Switch_GetCurrent(&pages) == &first.Widget);
	CHECK(first.Widget.Active && !second.Widget.Active && !third.Widget.Active);

	/* Activating another child from outside: it takes over at the update. */
	Vx_Kro_Widget_SetActive(&second, 1);
	pages.Widget.Slots->Update(&pages);
	CHECK(Vx_Kro_Layout_Switch_GetCurrent(&pages) == &second.Widget);
	CHECK(!first.Widget.Active && second.Widget.Active && !third.Widget.Active);
	CHECK(first.Disabled == 1 && second.Enabled == 1);

	/* Show switches at once; a widget that is not a child is refused. */
	Vx_Kro_Layout_Switch_Show(&pages, &third);
	CHECK(Vx_Kro_Layout_Switch_GetCurrent(&pages) == &third.Widget);
	CHECK(!second.Widget.Active && third.Widget.Active);
	{
		Page stranger;
		Page__Initializer(&stranger);
		Vx_Kro_Layout_Switch_Show(&pages, &stranger);
		CHECK(Vx_Kro_Layout_Switch_GetCurrent(&pages) == &third.Widget);
		CHECK(!stranger.Widget.Active);
	}

	/* The shown child detached: another active one, or none. */
	Vx_Kro_Widget_Detach(&third.Widget);
	CHECK(Vx_Kro_Layout_Switch_GetCurrent(&pages) == 0);
	pages.Widget.Slots->Update(&pages);
	CHECK(Vx_Kro_Layout_Switch_GetCurrent(&pages) == 0);
	CHECK(!first.Widget.Active && !second.Widget.Active);
}

static void GraphicsMemoryFirstFitAndStaleHandles(void)
{
	Vx_Kro_GpuHandle a, b, c, d, stale;
	Vx_Kro_GAlloc_Reset(4096);
	CHECK(Vx_Kro_GAlloc_GetTotal() == 4096 && Vx_Kro_GAlloc_GetTotalUsed() == 0);
	CHECK(Vx_Kro_GAlloc_Alloc(1000, &a) && Vx_Kro_GAlloc_GetAddress(a) == 0);
	CHECK(Vx_Kro_GAlloc_Alloc(1000, &b) && Vx_Kro_GAlloc_GetAddress(b) == 1000);
	CHECK(Vx_Kro_GAlloc_Alloc(1001, &c) && Vx_Kro_GAlloc_GetAddress(c) == 2000);
	CHECK(Vx_Kro_GAlloc_GetTotalUsed() == 3004); /* whole words */
	/* No room for more than is left. */
	CHECK(!Vx_Kro_GAlloc_Alloc(1100, &d) && d.Id == MAX_NUM_ALLOCATIONS);
	CHECK(!Vx_Kro_GAlloc_Alloc(0, &d));
	/* A freed hole is reused; its old handle is stale. */
	stale = b;
	Vx_Kro_GAlloc_Free(&b);
	CHECK(b.Id == MAX_NUM_ALLOCATIONS && !Vx_Kro_GAlloc_IsValid(stale));
	CHECK(Vx_Kro_GAlloc_Alloc(600, &d) && Vx_Kro_GAlloc_GetAddress(d) == 1000);
	CHECK(!Vx_Kro_GAlloc_IsValid(stale) && Vx_Kro_GAlloc_GetAddress(stale) == 0xFFFFFFFFu);
	Vx_Kro_GAlloc_Free(&stale); /* ignored: the block is d's now */
	CHECK(Vx_Kro_GAlloc_IsValid(d));
	/* A block that fits only after the last one. */
	CHECK(Vx_Kro_GAlloc_Alloc(1000, &b) && Vx_Kro_GAlloc_GetAddress(b) == 3004);
	Vx_Kro_GAlloc_Free(&a);
	Vx_Kro_GAlloc_Free(&b);
	Vx_Kro_GAlloc_Free(&c);
	Vx_Kro_GAlloc_Free(&d);
	CHECK(Vx_Kro_GAlloc_GetTotalUsed() == 0);
	/* Every slot of the table, then none. */
	{
		static Vx_Kro_GpuHandle handles[MAX_NUM_ALLOCATIONS + 1];
		int i;
		int made = 0;
		for (i = 0; i <= MAX_NUM_ALLOCATIONS; ++i)
			made += Vx_Kro_GAlloc_Alloc(4, &handles[i]);
		CHECK(made == MAX_NUM_ALLOCATIONS);
		for (i = 0; i <= MAX_NUM_ALLOCATIONS; ++i)
			Vx_Kro_GAlloc_Free(&handles[i]);
		CHECK(Vx_Kro_GAlloc_GetTotalUsed() == 0);
	}
	Vx_Kro_GAlloc_Reset(0x100000);
}

static void BitmapHandles(void)
{
	vx_uint32_t handles[MAX_NUM_BITMAP_HANDLES];
	int i;
	Vx_Kro_BitmapHandle_Reset();
	for (i = 0; i < MAX_NUM_BITMAP_HANDLES; ++i)
		handles[i] = Vx_Kro_BitmapHandle_Alloc();
	CHECK(handles[0] == 0 && handles[MAX_NUM_BITMAP_HANDLES - 1] == MAX_NUM_BITMAP_HANDLES - 1);
	CHECK(Vx_Kro_BitmapHandle_Alloc() == VX_KRO_NO_BITMAP_HANDLE);
	CHECK(Vx_Kro_BitmapHandle_GetTotalUsed() == Vx_Kro_BitmapHandle_GetTotal());
	Vx_Kro_BitmapHandle_Free(7);
	Vx_Kro_BitmapHandle_Free(VX_KRO_NO_BITMAP_HANDLE);
	Vx_Kro_BitmapHandle_Free(31);
	CHECK(Vx_Kro_BitmapHandle_GetTotalUsed() == MAX_NUM_BITMAP_HANDLES - 1);
	CHECK(Vx_Kro_BitmapHandle_Alloc() == 7);
	Vx_Kro_BitmapHandle_Reset();
	CHECK(Vx_Kro_BitmapHandle_GetTotalUsed() == 0);
}

static int s_Ticks[3];
static Vx_Kro_Timer s_Timers[3];

static void Tick(void *context)
{
	int const which = (int)(size_t)context;
	++s_Ticks[which];
	/* A callback may stop another timer. */
	if (which == 0)
		Vx_Kro_Timer_Stop(&s_Timers[2]);
}

static void Timers(void)
{
	memset(s_Timers, 0, sizeof(s_Timers));
	Vx_Kro_Timer_Process(0xFFFFFF00u); /* close to the clock's wrap */
	Vx_Kro_Timer_Start(&s_Timers[0], 100, 0, Tick, (void *)0);
	Vx_Kro_Timer_Start(&s_Timers[1], 50, 1, Tick, (void *)1);
	Vx_Kro_Timer_Start(&s_Timers[2], 150, 0, Tick, (void *)2);
	Vx_Kro_Timer_Process(0xFFFFFF00u + 49);
	CHECK(s_Ticks[0] == 0 && s_Ticks[1] == 0);
	Vx_Kro_Timer_Process(0xFFFFFF00u + 50);
	CHECK(s_Ticks[1] == 1);
	/* Past the wrap: the one-shot fires once and stops the third. */
	Vx_Kro_Timer_Process(0xFFFFFF00u + 100);
	CHECK(s_Ticks[0] == 1 && s_Ticks[1] == 2);
	CHECK(!Vx_Kro_Timer_IsRunning(&s_Timers[0]) && !Vx_Kro_Timer_IsRunning(&s_Timers[2]));
	Vx_Kro_Timer_Process(0xFFFFFF00u + 400);
	CHECK(s_Ticks[0] == 1 && s_Ticks[2] == 0 && s_Ticks[1] == 3);
	Vx_Kro_Timer_CancelGlobal();
	Vx_Kro_Timer_Process(0xFFFFFF00u + 1000);
	CHECK(s_Ticks[1] == 3 && !Vx_Kro_Timer_IsRunning(&s_Timers[1]));
}

/* A widget that records the touches it receives. */
typedef struct
{
	union
	{
		void *Owner;
		Vx_Kro_Widget Widget;
	};
	int Events[8];
	int Count;
} Target;

static void Target_Touch(Vx_Kro_Widget *widget, int event, vx_int16_t x, vx_int16_t y)
{
	Target *target = (Target *)widget;
	(void)x;
	(void)y;
	if (target->Count < 8)
		target->Events[target->Count++] = event;
}

static void Target__Initializer(Target *target, Vx_Kro_Widget *parent, int x, int y, int w, int h)
{
	Vx_Kro_Widget__Initializer(&target->Widget);
	target->Widget.Touch = Target_Touch;
	target->Widget.LocalX = (vx_int16_t)x;
	target->Widget.LocalY = (vx_int16_t)y;
	target->Widget.LocalWidth = (vx_int16_t)w;
	target->Widget.LocalHeight = (vx_int16_t)h;
	target->Widget.Active = 1;
	target->Count = 0;
	Vx_Kro_Widget_InsertBottom(&target->Widget, parent);
}

static void TouchGoesToTheTopmostWidgetUnderTheFinger(void)
{
	Vx_Kro_Layout_Fixed root;
	Target below, above, hidden;
	Vx_Kro_Layout_Fixed__Initializer(&root);
	root.Widget.Root = 1;
	Vx_Kro_Widget_SetGlobalRect(&root.Widget, 0, 0, 480, 272);
	Target__Initializer(&below, &root.Widget, 10, 10, 100, 100);
	Target__Initializer(&above, &root.Widget, 50, 50, 100, 100);
	Target__Initializer(&hidden, &root.Widget, 0, 0, 480, 272);
	/* Inserted at the bottom: `hidden` lies below the others; inactive it
	   gets nothing anyway. */
	hidden.Widget.Active = 0;
	Vx_Kro_Widget_SetActive(&root, 1);
	root.Widget.Slots->Update(&root);

	CHECK(Vx_Kro_Touch_WidgetAt(20, 20) == &below.Widget);
	/* Each insertion goes to the bottom: `below`, inserted first, is on
	   top of `above` where they overlap. */
	CHECK(Vx_Kro_Touch_WidgetAt(60, 60) == &below.Widget);
	CHECK(Vx_Kro_Touch_WidgetAt(140, 140) == &above.Widget);
	CHECK(Vx_Kro_Touch_WidgetAt(300, 200) == 0);

	/* A touch stays with the widget it began on, wherever it moves. */
	Vx_Kro_Touch_Dispatch(1, 20, 20);
	Vx_Kro_Touch_Dispatch(1, 300, 200);
	Vx_Kro_Touch_Dispatch(0, 300, 200);
	CHECK(below.Count == 3 && below.Events[0] == VX_KRO_TOUCH_DOWN && below.Events[1] == VX_KRO_TOUCH_MOVE &&
		below.Events[2] == VX_KRO_TOUCH_UP);
	/* One that began beside every widget is nobody's, even over one. */
	Vx_Kro_Touch_Dispatch(1, 300, 200);
	Vx_Kro_Touch_Dispatch(1, 20, 20);
	Vx_Kro_Touch_Dispatch(0, 20, 20);
	CHECK(below.Count == 3 && hidden.Count == 0);
	/* A widget deactivated during its touch gets no more of it. */
	Vx_Kro_Touch_Dispatch(1, 20, 20);
	Vx_Kro_Widget_SetActive(&below, 0);
	Vx_Kro_Touch_Dispatch(1, 25, 25);
	Vx_Kro_Touch_Dispatch(0, 25, 25);
	CHECK(below.Count == 4);
	/* Inactive top-level widgets are not looked in. */
	Vx_Kro_Widget_SetActive(&root, 0);
	CHECK(Vx_Kro_Touch_WidgetAt(120, 120) == 0);
}

int main(void)
{
	SwitchShowsOneChildAtATime();
	GraphicsMemoryFirstFitAndStaleHandles();
	BitmapHandles();
	Timers();
	TouchGoesToTheTopmostWidgetUnderTheFinger();
	printf("%d failures\n", s_Failures);
	return s_Failures;
}
