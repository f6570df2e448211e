/*
 * Bitmaps converted from a project's image resources.
 *
 * The bitmap converter writes one Vx_Kro_BitmapInfo per image (its size,
 * format, data file and the chip resources it holds once loaded) and cell
 * functions returning a Vx_Kro_BitmapCell: the image and which of its
 * cells (rows of equal height) to show. The widget library loads and
 * draws them (Vx_Kro_Bitmap.h).
 */
#ifndef VX_KRO_BITMAPINFO_H
#define VX_KRO_BITMAPINFO_H

#include "VX_Gpu.h"
#include "Vx_Kro_Types.h"

typedef struct Vx_Kro_BitmapInfo Vx_Kro_BitmapInfo;

struct Vx_Kro_BitmapInfo
{
	vx_uint32_t Width;
	/* The height of one cell. */
	vx_uint32_t Height;
	vx_uint32_t Format;
	vx_uint32_t Stride;
	/* Bytes of the image data on the chip, all cells. */
	vx_uint32_t Size;
	/* The data file, in the application's data folder. */
	const char *File;
	Vx_Kro_GpuHandle GpuHandle;
	vx_uint32_t BitmapHandle;
	const char *AdditionalFile;
	Vx_Kro_BitmapInfo *AdditionalInfo;
	const char *PaletteFile;
	Vx_Kro_GpuHandle PaletteGpuHandle;
	vx_uint8_t Compressed;
	vx_uint8_t Persistent;
	vx_uint16_t Cells;
	/* The chip's format and stride of the loaded data (a decoded PNG or
	   JPEG file has a format of its own); set by loading. */
	vx_uint32_t LoadedFormat;
	vx_uint32_t LoadedStride;
	/* Where the image begins in its block of graphics memory: a PNG file
	   with a palette is decoded into the palette followed by the image. */
	vx_uint32_t LoadedOffset;
	/* Widgets showing the loaded bitmap. */
	vx_uint16_t Users;
	/* Loading failed (and was reported); not tried again every frame. */
	vx_uint8_t LoadFailed;
};

typedef struct
{
	Vx_Kro_BitmapInfo *Info;
	vx_uint16_t Cell;
} Vx_Kro_BitmapCell;

// One cell of a converted bitmap
KRO_TYPE(Vx_Kro_BitmapCell, Native = struct, Edit = library)

#endif /* VX_KRO_BITMAPINFO_H */

/* end of file */
