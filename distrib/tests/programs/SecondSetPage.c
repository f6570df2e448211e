/*
 * A desktop-flavour application for the tests with the widgets that draw
 * through the coprocessor's second command set: a slider dragged by a
 * touch, a toggle and keys tapped, a progress bar, a gauge, a dial, a scroll
 * bar, a clock and a spinner. Writes a frame before the touches, one while
 * the key B is held and one after them, and prints the widgets' state and
 * the coprocessor's faults at its end.
 *
 * Usage: SecondSetPage <before.ppm> <held.ppm> <after.ppm>
 */
#include "VX_Hal.h"
#include "VX_Hal_Main.h"
#include "Vx_Kro_Clock.h"
#include "Vx_Kro_Dial.h"
#include "Vx_Kro_Gauge.h"
#include "Vx_Kro_Image.h"
#include "Vx_Kro_Keys.h"
#include "Vx_Kro_Layout_Fixed.h"
#include "Vx_Kro_Progress.h"
#include "Vx_Kro_ScrollBar.h"
#include "Vx_Kro_Slider.h"
#include "Vx_Kro_Spinner.h"
#include "Vx_Kro_Toggle.h"
#include "qb2xxemu.h"
#include "FrameCapture.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern vx_int16_t VX_DispWidth;
extern vx_int16_t VX_DispHeight;

/* A raw bitmap drawn after the others: it loads even where a widget before
   it made the coprocessor fault. */
Vx_Kro_BitmapInfo Tile__Info = {
	.Width = 16,
	.Height = 16,
	.Format = RGB565,
	.Stride = 32,
	.Size = 512,
	.File = "tile.raw",
	.GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 },
	.BitmapHandle = ~0u,
	.PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 },
	.Cells = 1,
};

typedef struct
{
	void *Owner;
	Vx_Kro_Layout_Fixed Page;
	Vx_Kro_Image Tile;
	Vx_Kro_Slider Slider;
	Vx_Kro_Toggle Toggle;
	Vx_Kro_Progress Progress;
	Vx_Kro_Gauge Gauge;
	Vx_Kro_Dial Dial;
	Vx_Kro_ScrollBar ScrollBar;
	Vx_Kro_Clock Clock;
	Vx_Kro_Keys Keys;
	Vx_Kro_Spinner Spinner;
	int Changes;
} App;

static App s_App;
static int s_Frame;
static int s_FramesHeld;

static void App_Changed(void *owner)
{
	App *app = (App *)owner;
	++app->Changes;
	/* The progress bar follows the slider. */
	app->Progress.Value = app->Slider.Value;
}

static void Place(Vx_Kro_Widget *widget, int x, int y, int width, int height)
{
	widget->Owner = &s_App;
	widget->LocalX = (vx_int16_t)x;
	widget->LocalY = (vx_int16_t)y;
	widget->LocalWidth = (vx_int16_t)width;
	widget->LocalHeight = (vx_int16_t)height;
	widget->Active = 1;
	Vx_Kro_Widget_InsertBottom(widget, &s_App.Page.Widget);
}

void Vx_Main__Start(void)
{
	App *app = &s_App;
	Vx_Kro_Layout_Fixed__Initializer(&app->Page);
	app->Page.Owner = app;
	app->Page.Widget.Root = 1;
	Vx_Kro_Widget_SetGlobalRect(&app->Page.Widget, 0, 0, VX_DispWidth, VX_DispHeight);
	/* Inserted first, so on top of the others and drawn after them. */
	Vx_Kro_Image__Initializer(&app->Tile);
	app->Tile.BitmapCell.Info = &Tile__Info;
	Place(&app->Tile.Widget, 240, 180, 16, 16);
	Vx_Kro_Slider__Initializer(&app->Slider);
	app->Slider.ValueChanged = App_Changed;
	Place(&app->Slider.Widget, 20, 40, 300, 20);
	Vx_Kro_Toggle__Initializer(&app->Toggle);
	app->Toggle.ValueChanged = App_Changed;
	Place(&app->Toggle.Widget, 20, 100, 100, 30);
	Vx_Kro_Progress__Initializer(&app->Progress);
	Place(&app->Progress.Widget, 20, 160, 200, 16);
	Vx_Kro_Gauge__Initializer(&app->Gauge);
	Place(&app->Gauge.Widget, 360, 10, 100, 100);
	Vx_Kro_Dial__Initializer(&app->Dial);
	app->Dial.ValueChanged = App_Changed;
	Place(&app->Dial.Widget, 360, 150, 100, 100);
	Vx_Kro_ScrollBar__Initializer(&app->ScrollBar);
	app->ScrollBar.ValueChanged = App_Changed;
	Place(&app->ScrollBar.Widget, 330, 20, 16, 200);
	Vx_Kro_Clock__Initializer(&app->Clock);
	Place(&app->Clock.Widget, 240, 90, 80, 80);
	Vx_Kro_Keys__Initializer(&app->Keys);
	app->Keys.Text = "ABC";
	app->Keys.KeyPressed = App_Changed;
	Place(&app->Keys.Widget, 20, 200, 240, 40);
	Vx_Kro_Spinner__Initializer(&app->Spinner);
	Place(&app->Spinner.Widget, 270, 200, 50, 50);
	app->Page.Widget.Slots->Start(&app->Page);
	Vx_Kro_Widget_SetActive(&app->Page, 1);
}

void Vx_Main__Update(void)
{
	s_App.Page.Widget.Slots->Update(&s_App.Page);
}

void Vx_Main__Render(void)
{
	s_App.Page.Widget.Slots->Render(&s_App.Page);
}

void Vx_Main__End(void)
{
	printf("tile loaded %d\n", Vx_Kro_BitmapInfo_IsLoaded(&Tile__Info));
	Vx_Kro_Widget_SetActive(&s_App.Page, 0);
	s_App.Page.Widget.Slots->End(&s_App.Page);
	printf("slider %d toggle %d key %d dial %u scroll %d changes %d\n", s_App.Slider.Value, s_App.Toggle.State,
		s_App.Keys.Key, (unsigned)s_App.Dial.Value, s_App.ScrollBar.Value, s_App.Changes);
	printf("faults %u\n", Vx_Hal_FaultCount());
}

static const char *s_Outputs[3];

/* The script, by application frame. */
void Vx_Main__Idle(void)
{
	QB2XXEMU_Emulator *emulator = (QB2XXEMU_Emulator *)Vx_Hal_Device();
	++s_Frame;
	switch (s_Frame)
	{
	case 10:
		WriteFrame(s_Outputs[0]);
		/* On the slider's knob at 80 (the bar from x 30 to 309, 279 pixels
		   for 100), then dragged to 20. */
		QB2XXEMU_touchSetXY(emulator, 0, 253, 50, 1000);
		break;
	case 15:
		QB2XXEMU_touchSetXY(emulator, 0, 86, 50, 1000);
		break;
	case 20:
		/* The finger glides on the host's clock, and a busy host can run
		   these frames faster than that: lift it only once the slider has
		   followed it all the way, or after ten seconds (the test then
		   reports where the slider stopped). */
		if (s_App.Slider.Value != 20 && ++s_FramesHeld < 600)
		{
			--s_Frame;
			break;
		}
		QB2XXEMU_touchResetXY(emulator, 0);
		break;
	case 23:
		QB2XXEMU_touchSetXY(emulator, 0, 70, 115, 1000); /* the toggle */
		break;
	case 26:
		QB2XXEMU_touchResetXY(emulator, 0);
		break;
	case 29:
		QB2XXEMU_touchSetXY(emulator, 0, 140, 220, 1000); /* the key B */
		break;
	case 31:
		WriteFrame(s_Outputs[1]);
		break;
	case 32:
		QB2XXEMU_touchResetXY(emulator, 0);
		break;
	case 34:
		QB2XXEMU_touchSetXY(emulator, 0, 380, 200, 1000); /* the dial, left of its centre */
		break;
	case 36:
		QB2XXEMU_touchResetXY(emulator, 0);
		break;
	case 37:
		/* The scroll bar at its middle (the bar from y 28 to 211, 183
		   pixels for 100): its part of 20 moves to 40..60. */
		QB2XXEMU_touchSetXY(emulator, 0, 338, 119, 1000);
		break;
	case 39:
		QB2XXEMU_touchResetXY(emulator, 0);
		break;
	case 40:
		WriteFrame(s_Outputs[2]);
		QB2XXEMU_stop(emulator);
		break;
	default:
		break;
	}
}

int main(int argc, char **argv)
{
	if (argc < 4)
	{
		fprintf(stderr, "usage: %s before.ppm held.ppm after.ppm\n", argv[0]);
		return 2;
	}
	s_Outputs[0] = argv[1];
	s_Outputs[1] = argv[2];
	s_Outputs[2] = argv[3];
	{
		FILE *tile = fopen("tile.raw", "wb");
		int i;
		if (tile)
		{
			for (i = 0; i < 256; ++i)
			{
				fputc(0x1F, tile); /* blue */
				fputc(0x00, tile);
			}
			fclose(tile);
		}
	}
	return Vx_Hal_MainRun((void *)OnFrame, 0);
}
