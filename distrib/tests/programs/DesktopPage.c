/*
 * A desktop-flavour application for the tests: a page with a label, a
 * button, a rectangle, two images (raw data and a JPEG file in the folder
 * it runs in) and a number, built as generated code
 * builds it, run on the emulator through the libraries' main loop. Frames
 * arrive at the graphics callback. The program writes two of them as PPM
 * files: one before and one after a touch on the button (the button's
 * signals recolour the rectangle, change the label and count in the
 * number), and a third with the spinner popup over the page, then stops.
 *
 * Usage: DesktopPage <before.ppm> <after.ppm> <popup.ppm>
 */
#include "VX_Hal.h"
#include "VX_Hal_Main.h"
#include "Vx_Kro_Button.h"
#include "Vx_Kro_Image.h"
#include "Vx_Kro_Label.h"
#include "Vx_Kro_Layout_Fixed.h"
#include "Vx_Kro_Number.h"
#include "Vx_Kro_Rectangle.h"
#include "Vx_Kro_Spinner.h"
#include "qb2xxemu.h"
#include "FrameCapture.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern vx_int16_t VX_DispWidth;
extern vx_int16_t VX_DispHeight;

/* A bitmap as the converter describes one: 32 x 32 RGB565 in four stripes. */
Vx_Kro_BitmapInfo Stripes__Info = {
	.Width = 32,
	.Height = 32,
	.Format = RGB565,
	.Stride = 64,
	.Size = 2048,
	.File = "stripes.raw",
	.GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 },
	.BitmapHandle = ~0u,
	.AdditionalFile = 0,
	.AdditionalInfo = 0,
	.PaletteFile = 0,
	.PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 },
	.Compressed = 0,
	.Persistent = 0,
	.Cells = 1,
};

/* A JPEG file, decoded by the coprocessor. */
Vx_Kro_BitmapInfo Photo__Info = {
	.Width = 32,
	.Height = 32,
	.Format = JPEG,
	.Stride = 64,
	.Size = 2048,
	.File = "photo.jpg",
	.GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 },
	.BitmapHandle = ~0u,
	.PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 },
	.Cells = 1,
};

static const uint16_t s_StripeColors[4] = { 0xF800, 0x07E0, 0x001F, 0xFFFF };

static void WriteStripes(void)
{
	FILE *file = fopen("stripes.raw", "wb");
	int x, y;
	if (!file)
		return;
	for (y = 0; y < 32; ++y)
	{
		for (x = 0; x < 32; ++x)
		{
			uint16_t const c = s_StripeColors[x / 8];
			fputc(c & 0xFF, file);
			fputc(c >> 8, file);
		}
	}
	fclose(file);
}

typedef struct
{
	void *Owner;
	Vx_Kro_Layout_Fixed Page;
	Vx_Kro_Label Label;
	Vx_Kro_Button Button;
	Vx_Kro_Rectangle Rectangle;
	Vx_Kro_Image Image;
	Vx_Kro_Image Photo;
	Vx_Kro_Number Number;
	int Releases;
} App;

static App s_App;
static int s_Frame;

static void App_Pressed(void *owner)
{
	App *app = (App *)owner;
	app->Rectangle.Color = 0xD02020;
	app->Label.Text = "Pressed";
}

static void App_Released(void *owner)
{
	App *app = (App *)owner;
	app->Number.Value = ++app->Releases;
}

static void Place(Vx_Kro_Widget *widget, int x, int y, int width, int height)
{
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

	Vx_Kro_Label__Initializer(&app->Label);
	app->Label.Owner = app;
	app->Label.Text = "Hello";
	app->Label.Font = 31;
	Place(&app->Label.Widget, 20, 20, 200, 60);

	Vx_Kro_Button__Initializer(&app->Button);
	app->Button.Owner = app;
	app->Button.Text = "Press";
	app->Button.Pressed = App_Pressed;
	app->Button.Released = App_Released;
	Place(&app->Button.Widget, 20, 120, 160, 50);

	Vx_Kro_Rectangle__Initializer(&app->Rectangle);
	app->Rectangle.Owner = app;
	Place(&app->Rectangle.Widget, 260, 20, 100, 60);

	Vx_Kro_Image__Initializer(&app->Image);
	app->Image.Owner = app;
	app->Image.BitmapCell.Info = &Stripes__Info;
	app->Image.BitmapCell.Cell = 0;
	Place(&app->Image.Widget, 260, 120, 32, 32);

	Vx_Kro_Image__Initializer(&app->Photo);
	app->Photo.Owner = app;
	app->Photo.BitmapCell.Info = &Photo__Info;
	Place(&app->Photo.Widget, 300, 190, 32, 32);

	Vx_Kro_Number__Initializer(&app->Number);
	app->Number.Owner = app;
	app->Number.Font = 30;
	Place(&app->Number.Widget, 380, 120, 80, 40);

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
	Vx_Kro_Widget_SetActive(&s_App.Page, 0);
	s_App.Page.Widget.Slots->End(&s_App.Page);
	printf("graphics memory %d of %d, bitmap handles %d of %d, faults %u\n", Vx_Kro_GAlloc_GetTotalUsed(),
		Vx_Kro_GAlloc_GetTotal(), Vx_Kro_BitmapHandle_GetTotalUsed(), Vx_Kro_BitmapHandle_GetTotal(),
		Vx_Hal_FaultCount());
}

static const char *s_Outputs[3];

/* The script of the run, by application frame. The chip renders a frame
   whenever the list it shows changed; a few frames after the application
   last changed what it draws, the latest frame shows it. */
void Vx_Main__Idle(void)
{
	QB2XXEMU_Emulator *emulator = (QB2XXEMU_Emulator *)Vx_Hal_Device();
	++s_Frame;
	if (s_Frame == 10)
	{
		WriteFrame(s_Outputs[0]);
		QB2XXEMU_touchSetXY(emulator, 0, 100, 145, 1000);
	}
	else if (s_Frame == 20)
	{
		QB2XXEMU_touchResetXY(emulator, 0);
	}
	else if (s_Frame == 30)
	{
		WriteFrame(s_Outputs[1]);
		Vx_Kro_Spinner_Popup(1);
	}
	else if (s_Frame == 40)
	{
		WriteFrame(s_Outputs[2]);
		Vx_Kro_Spinner_Popup(0);
		QB2XXEMU_stop(emulator);
	}
}

int main(int argc, char **argv)
{
	if (argc < 4)
	{
		fprintf(stderr, "usage: %s before.ppm after.ppm popup.ppm\n", argv[0]);
		return 2;
	}
	s_Outputs[0] = argv[1];
	s_Outputs[1] = argv[2];
	s_Outputs[2] = argv[3];
	WriteStripes();
	return Vx_Hal_MainRun((void *)OnFrame, 0);
}
