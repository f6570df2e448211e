/*
 * Bitmaps the coprocessor unpacks, in a desktop program: PNG files of each
 * colour type, zlib-compressed data, and files that are not what they
 * claim. Two plain bitmaps are loaded first and the first is unloaded
 * again, leaving a hole the first PNG image fits into but its decoding
 * does not; the second plain bitmap, just past that hole, must keep its
 * pixels. Writes the frame and prints which bitmaps loaded, the graphics
 * memory they hold and the coprocessor's faults.
 *
 * Usage: BitmapFormats <frame.ppm>
 */
#include "VX_Gpu.h"
#include "VX_Hal.h"
#include "VX_Hal_Main.h"
#include "Vx_Kro_Bitmap.h"
#include "qb2xxemu.h"
#include "FrameCapture.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BITMAP(name, file, format, stride, size, compressed) \
	static Vx_Kro_BitmapInfo name = { .Width = 32, .Height = 32, .Format = (format), .Stride = (stride), \
		.Size = (size), .File = (file), .GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, \
		.BitmapHandle = ~0u, .PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, \
		.Compressed = (compressed), .Cells = 1 }

BITMAP(Hole, "plain.raw", RGB565, 64, 2048, 0);
BITMAP(Plain, "plain.raw", RGB565, 64, 2048, 0);
BITMAP(Rgb, "rgb.png", PNG, 0, 0, 0);
BITMAP(Rgba, "rgba.png", PNG, 0, 0, 0);
BITMAP(Grey, "grey.png", PNG, 0, 0, 0);
BITMAP(Palette, "palette.png", PNG, 0, 0, 0);
BITMAP(Clear, "clear.png", PNG, 0, 0, 0);
BITMAP(Packed, "packed.z", RGB565, 64, 2048, 1);
BITMAP(Short, "short.z", RGB565, 64, 2048, 1);
BITMAP(Broken, "broken.png", PNG, 0, 0, 0);
/* A converted paletted bitmap: its indices and, in a file of its own, its
   palette. */
static Vx_Kro_BitmapInfo Paletted = { .Width = 32, .Height = 32, .Format = PALETTED565, .Stride = 32, .Size = 1024,
	.File = "indices.raw", .GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, .BitmapHandle = ~0u,
	.PaletteFile = "palette.raw", .PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, .Cells = 1 };
/* Converted DXT1 bitmaps, compressed and plain: two weight planes and, in
   the additional record, two end-colour images of 8 x 8. */
#define DXT1_BITMAP(name, prefix, ext, compressed) \
	static Vx_Kro_BitmapInfo name##Colours = { .Width = 8, .Height = 8, .Format = RGB565, .Stride = 16, .Size = 256, \
		.File = prefix "_c0." ext, .GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, .BitmapHandle = ~0u, \
		.AdditionalFile = prefix "_c1." ext, .PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, \
		.Compressed = (compressed), .Cells = 1 }; \
	static Vx_Kro_BitmapInfo name = { .Width = 32, .Height = 32, .Format = DXT1, .Stride = 4, .Size = 256, \
		.File = prefix "_b0." ext, .GpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, .BitmapHandle = ~0u, \
		.AdditionalFile = prefix "_b1." ext, .AdditionalInfo = &name##Colours, \
		.PaletteGpuHandle = { .Id = MAX_NUM_ALLOCATIONS, .Seq = 0 }, .Compressed = (compressed), .Cells = 1 }
DXT1_BITMAP(Dxt1, "dxt", "bin", 1);
DXT1_BITMAP(Dxt1Raw, "dxt", "raw", 0);

static struct
{
	const char *Name;
	Vx_Kro_BitmapInfo *Info;
} const s_Shown[] = {
	{ "rgb", &Rgb },
	{ "plain", &Plain },
	{ "rgba", &Rgba },
	{ "grey", &Grey },
	{ "palette", &Palette },
	{ "clear", &Clear },
	{ "packed", &Packed },
	{ "short", &Short },
	{ "broken", &Broken },
	{ "paletted", &Paletted },
	{ "dxt1", &Dxt1 },
	{ "dxt1raw", &Dxt1Raw },
};
#define SHOWN ((int)(sizeof(s_Shown) / sizeof(s_Shown[0])))

static int s_Frame;
static const char *s_Output;

void Vx_Main__Start(void)
{
	Vx_Kro_BitmapInfo_Load(&Hole);
	Vx_Kro_BitmapInfo_Load(&Plain);
	Vx_Kro_BitmapInfo_Unload(&Hole);
}

void Vx_Main__Update(void)
{
}

/* In rows of ten, 40 pixels apart, from (10, 10); rows 50 pixels apart. */
void Vx_Main__Render(void)
{
	int i;
	for (i = 0; i < SHOWN; ++i)
		Vx_Kro_BitmapCell_Draw((Vx_Kro_BitmapCell){ .Info = s_Shown[i].Info, .Cell = 0 }, (vx_int16_t)(10 + 40 * (i % 10)),
			(vx_int16_t)(10 + 50 * (i / 10)));
}

void Vx_Main__End(void)
{
	int i;
	for (i = 0; i < SHOWN; ++i)
		printf("%s %d\n", s_Shown[i].Name, Vx_Kro_BitmapInfo_IsLoaded(s_Shown[i].Info));
	printf("used %d\n", Vx_Kro_GAlloc_GetTotalUsed());
	for (i = 0; i < SHOWN; ++i)
		Vx_Kro_BitmapInfo_Unload(s_Shown[i].Info);
	printf("after %d %d\n", Vx_Kro_GAlloc_GetTotalUsed(), Vx_Kro_BitmapHandle_GetTotalUsed());
	printf("faults %u\n", Vx_Hal_FaultCount());
}

void Vx_Main__Idle(void)
{
	if (++s_Frame == 10)
	{
		WriteFrame(s_Output);
		QB2XXEMU_stop((QB2XXEMU_Emulator *)Vx_Hal_Device());
	}
}

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		fprintf(stderr, "usage: %s frame.ppm\n", argv[0]);
		return 2;
	}
	s_Output = argv[1];
	return Vx_Hal_MainRun((void *)OnFrame, 0);
}
