/*
 * Widget memory: creates and destroys 1,000 widgets of every type of the
 * widget library, as generated code allocates lazily created children,
 * while the application runs on the emulator; images load their bitmaps into the chip's graphics memory and bitmap handles.
 * Prints the graphics-memory and bitmap-handle totals before, at their
 * peak and after.
 */
#include "VX_Gpu.h"
#include "VX_Hal.h"
#include "VX_Hal_Main.h"
#include "Vx_Kro_Button.h"
#include "Vx_Kro_Clock.h"
#include "Vx_Kro_Dial.h"
#include "Vx_Kro_Gauge.h"
#include "Vx_Kro_Image.h"
#include "Vx_Kro_Keys.h"
#include "Vx_Kro_Label.h"
#include "Vx_Kro_Layout_Fixed.h"
#include "Vx_Kro_Number.h"
#include "Vx_Kro_Progress.h"
#include "Vx_Kro_Rectangle.h"
#include "Vx_Kro_ScrollBar.h"
#include "Vx_Kro_Slider.h"
#include "Vx_Kro_Spinner.h"
#include "Vx_Kro_Toggle.h"
#include "qb2xxemu.h"

#include <stdio.h>
#include <stdlib.h>

extern vx_int16_t VX_DispWidth;
extern vx_int16_t VX_DispHeight;

#define WIDGETS 1000
#define PER_FRAME 50

/* Size is 512 bytes a cell, 16 rows at a Stride of 32, so two cells give 1024. The byte counts
   main passes to WriteBitmap must match it. MAX_NUM_ALLOCATIONS as the Id marks a handle that
   holds no graphics memory yet. */
#define BITMAP(name, file, cells) \
	Vx_Kro_BitmapInfo name = { .Width = 16, .Height = 16, .Format = RGB565, .Stride = 32, .Size = 512 * (cells), \
		.File = file, .GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, .BitmapHandle = ~0u, \
		.PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, .Cells = (cells) }

BITMAP(First__Info, "first.raw", 1);
BITMAP(Second__Info, "second.raw", 1);
BITMAP(Switch__Info, "switch.raw", 2);

static void WriteBitmap(const char *name, int bytes)
{
	FILE *file = fopen(name, "wb");
	int i;
	if (!file)
		return;
	for (i = 0; i < bytes; ++i)
		fputc(i & 0xFF, file);
	fclose(file);
}

static Vx_Kro_Layout_Fixed s_Page;
/* The first s_LiveCount entries are the widgets not yet destroyed. A failed creation stores
   nothing here, so there are no null gaps to check for. */
static Vx_Kro_Widget *s_Live[PER_FRAME];
static int s_LiveCount;
static int s_Created;
static int s_Frame;
static int s_UsedBefore, s_HandlesBefore, s_UsedPeak, s_HandlesPeak;

/* What Create needs to build a widget without knowing its type. The Initializer pointer also
   serves as the type's identity where Create gives images and clocks extra setup. */
typedef struct
{
	size_t Size;
	void (*Initializer)(void *context);
} WidgetType;

#define TYPE(T) { sizeof(T), (void (*)(void *))T##__Initializer }
static const WidgetType s_Types[] = {
	TYPE(Vx_Kro_Label), TYPE(Vx_Kro_Button), TYPE(Vx_Kro_Rectangle), TYPE(Vx_Kro_Image),
	TYPE(Vx_Kro_Slider), TYPE(Vx_Kro_Toggle), TYPE(Vx_Kro_Progress),
	TYPE(Vx_Kro_ScrollBar), TYPE(Vx_Kro_Gauge), TYPE(Vx_Kro_Dial), TYPE(Vx_Kro_Clock), TYPE(Vx_Kro_Keys),
	TYPE(Vx_Kro_Spinner), TYPE(Vx_Kro_Number),
};
#define TYPE_COUNT ((int)(sizeof(s_Types) / sizeof(s_Types[0])))

/* Keeps the highest totals seen at the moments it is called; a peak between two calls goes
   unnoticed. */
static void NotePeak(void)
{
	if (Vx_Kro_GAlloc_GetTotalUsed() > s_UsedPeak)
		s_UsedPeak = Vx_Kro_GAlloc_GetTotalUsed();
	if (Vx_Kro_BitmapHandle_GetTotalUsed() > s_HandlesPeak)
		s_HandlesPeak = Vx_Kro_BitmapHandle_GetTotalUsed();
}

/* Builds widget n, its type taken from the table in turn: with 14 types, n = 17 gives index 3, an
   image. Returns null when memory runs out; otherwise the caller must hand the widget to Destroy. */
static Vx_Kro_Widget *Create(int n)
{
	WidgetType const *type = &s_Types[n % TYPE_COUNT];
	Vx_Kro_Widget *widget = (Vx_Kro_Widget *)calloc(1, type->Size);
	if (!widget)
		return 0;
	type->Initializer(widget);
	widget->Owner = &s_Page;
	widget->LocalX = (vx_int16_t)((n * 37) % 400);
	widget->LocalY = (vx_int16_t)((n * 53) % 200);
	widget->Instanced = 1;
	if (type->Initializer == (void (*)(void *))Vx_Kro_Image__Initializer)
	{
		/* Three bitmaps in turn, the two-cell one through its second cell. */
		Vx_Kro_Image *image = (Vx_Kro_Image *)widget;
		static const Vx_Kro_BitmapCell first = { &First__Info, 0 };
		static const Vx_Kro_BitmapCell second = { &Second__Info, 0 };
		static const Vx_Kro_BitmapCell both = { &Switch__Info, 0 };
		/* n / TYPE_COUNT counts full rounds of the table, so successive images take successive
		   bitmaps: n = 3 gets the first, 17 the second, 31 the two-cell one, and 45 the first
		   again. */
		switch ((n / TYPE_COUNT) % 3)
		{
		case 0:
			image->BitmapCell = first;
			break;
		case 1:
			image->BitmapCell = second;
			break;
		default:
			image->BitmapCell = Vx_Kro_SwitchBitmapCell(both, 1);
			break;
		}
	}
	else if (type->Initializer == (void (*)(void *))Vx_Kro_Clock__Initializer)
		((Vx_Kro_Clock *)widget)->Running = 1;
	Vx_Kro_Widget_InsertBottom(widget, &s_Page.Widget);
	widget->Slots->Start(widget);
	Vx_Kro_Widget_SetActive(widget, 1);
	return widget;
}

/* Undoes Create in reverse: inactive, out of the page, ended, then freed. Freeing comes last
   because End is still called through the widget's own Slots. */
static void Destroy(Vx_Kro_Widget *widget)
{
	Vx_Kro_Widget_SetActive(widget, 0);
	Vx_Kro_Widget_Detach(widget);
	widget->Slots->End(widget);
	Vx_Kro_Widget_Free(widget);
}

void Vx_Main__Start(void)
{
	Vx_Kro_Layout_Fixed__Initializer(&s_Page);
	s_Page.Widget.Root = 1;
	Vx_Kro_Widget_SetGlobalRect(&s_Page.Widget, 0, 0, VX_DispWidth, VX_DispHeight);
	s_Page.Widget.LocalWidth = VX_DispWidth;
	s_Page.Widget.LocalHeight = VX_DispHeight;
	s_Page.Widget.Slots->Start(&s_Page);
	Vx_Kro_Widget_SetActive(&s_Page, 1);
	/* Read once the page is active, so the baseline includes whatever the page itself uses. The
	   peaks start from the same values and can't fall below it. */
	s_UsedBefore = s_UsedPeak = Vx_Kro_GAlloc_GetTotalUsed();
	s_HandlesBefore = s_HandlesPeak = Vx_Kro_BitmapHandle_GetTotalUsed();
}

void Vx_Main__Update(void)
{
	int i;
	/* Every other frame the widgets drawn in the last one go, and new
	   ones come. */
	if (s_Frame % 2 == 0)
	{
		for (i = 0; i < s_LiveCount; ++i)
			Destroy(s_Live[i]);
		s_LiveCount = 0;
		/* s_Created advances even when Create fails, so the loop ends under memory shortage too.
		   Without failures, 1000 widgets take 20 batches of 50. */
		while (s_LiveCount < PER_FRAME && s_Created < WIDGETS)
		{
			Vx_Kro_Widget *widget = Create(s_Created++);
			if (widget)
				s_Live[s_LiveCount++] = widget;
		}
	}
	s_Page.Widget.Slots->Update(&s_Page);
}

void Vx_Main__Render(void)
{
	s_Page.Widget.Slots->Render(&s_Page);
}

void Vx_Main__Idle(void)
{
	/* Must come before the destruction below, or the last batch could be released before it is
	   counted. */
	NotePeak();
	++s_Frame;
	/* The last batch is destroyed in one call and the stop follows in a later one. With one Update
	   per Idle, batch 20 is created at s_Frame 38, destroyed here when it reaches 40, and the
	   emulator stopped at 41. */
	if (s_Created >= WIDGETS && s_LiveCount == 0)
		QB2XXEMU_stop((QB2XXEMU_Emulator *)Vx_Hal_Device());
	else if (s_Created >= WIDGETS && s_Frame % 2 == 0)
	{
		int i;
		for (i = 0; i < s_LiveCount; ++i)
			Destroy(s_Live[i]);
		s_LiveCount = 0;
	}
}

void Vx_Main__End(void)
{
	Vx_Kro_Widget_SetActive(&s_Page, 0);
	s_Page.Widget.Slots->End(&s_Page);
	printf("created %d\n", s_Created);
	printf("before %d %d\n", s_UsedBefore, s_HandlesBefore);
	printf("peak %d %d\n", s_UsedPeak, s_HandlesPeak);
	/* Read after the page has ended, so anything still counted here outlived both the widgets and
	   the page. */
	printf("after %d %d\n", Vx_Kro_GAlloc_GetTotalUsed(), Vx_Kro_BitmapHandle_GetTotalUsed());
	printf("faults %u\n", Vx_Hal_FaultCount());
}

int main(void)
{
	/* The files have to exist before the main loop starts, since the images load them while it
	   runs. */
	WriteBitmap("first.raw", 512);
	WriteBitmap("second.raw", 512);
	WriteBitmap("switch.raw", 1024);
	return Vx_Hal_MainRun(0, 0) == 0 ? 0 : 1;
}
