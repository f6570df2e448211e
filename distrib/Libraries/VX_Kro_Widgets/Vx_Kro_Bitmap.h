/*
 * Loading and drawing converted bitmaps (Vx_Kro_BitmapInfo.h): loading
 * uploads the data once; compressed data is inflated and PNG or JPEG files
 * are decoded by the coprocessor.
 */
#ifndef VX_KRO_BITMAP_H
#define VX_KRO_BITMAP_H

#include "Vx_Kro_BitmapInfo.h"

/* Uploads the bitmap's data to graphics memory and gives it a bitmap
   handle, once; 1 when it is ready to draw, 0 when the file is missing or
   broken or the chip has no room (logged once: a failed bitmap is not
   tried again until it is unloaded). */
int Vx_Kro_BitmapInfo_Load(Vx_Kro_BitmapInfo *info);
/* Releases the graphics memory and the bitmap handle; a bitmap that failed
   to load may be tried again. */
void Vx_Kro_BitmapInfo_Unload(Vx_Kro_BitmapInfo *info);
int Vx_Kro_BitmapInfo_IsLoaded(Vx_Kro_BitmapInfo *info);

/* Draws a cell with its top-left corner at (x, y), loading it first. */
void Vx_Kro_BitmapCell_Draw(Vx_Kro_BitmapCell cell, vx_int16_t x, vx_int16_t y);

// One cell of a bitmap: the cell a bitmap's cell function names, moved on by Cell
KRO_FUNCTION(Vx_Kro_SwitchBitmapCell, Type = Vx_Kro_BitmapCell, Include = "Vx_Kro_Bitmap.h", DisplayName = "Switch Bitmap Cell")
	KRO_PARAMETER(BitmapInfo, Type = Vx_Kro_BitmapCell)
	KRO_PARAMETER(Cell, Type = vx_uint16_t, Default = 0)
Vx_Kro_BitmapCell Vx_Kro_SwitchBitmapCell(Vx_Kro_BitmapCell BitmapInfo, vx_uint16_t Cell);

/* The chip's format of a decoded PNG file, from its header; -1 when the
   data is not a PNG file the coprocessor decodes. */
int Vx_Kro_BitmapInfo_PngFormat(const vx_uint8_t *data, vx_uint32_t size);

#endif /* VX_KRO_BITMAP_H */

/* end of file */
