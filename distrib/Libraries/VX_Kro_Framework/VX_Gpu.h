/*
 * Graphics memory and bitmap handles of the chip, shared out among the
 * widgets and resources of an application.
 *
 * Graphics memory is handed out in blocks, each named by a handle of an id
 * and a sequence number, so that a handle kept after its block was freed is
 * recognised as stale. Bitmap handles are the chip's numbered bitmap slots
 * not taken by the built-in fonts.
 */
#ifndef VX_GPU_H
#define VX_GPU_H

#include "Vx_Kro_Types.h"

/* Blocks of graphics memory that can be allocated at once; an Id of this
   value names no block. */
#define MAX_NUM_ALLOCATIONS 256
/* Bitmap handles the application may use (the others belong to fonts). */
#define MAX_NUM_BITMAP_HANDLES 15
/* A bitmap handle value that names no handle. */
#define VX_KRO_NO_BITMAP_HANDLE 0xFFFFFFFFu

/* Bitmap formats of the chip; the last three name files the coprocessor
   decodes or that are converted at build time. */
#define ARGB1555 0
#define L1 1
#define L4 2
#define L8 3
#define RGB332 4
#define ARGB2 5
#define ARGB4 6
#define RGB565 7
#define PALETTED 8
#define TEXT8X8 9
#define TEXTVGA 10
#define BARGRAPH 11
#define PALETTED565 14
#define PALETTED4444 15
#define PALETTED8 16
#define L2 17
#define JPEG 0x100
#define PNG 0x101
#define DXT1 0x102

typedef struct
{
	vx_uint16_t Id;
	vx_uint16_t Seq;
} Vx_Kro_GpuHandle;

/* Allocates `size` bytes of graphics memory (rounded up to whole words);
   the handle names the block. Returns 0 and a handle with Id
   MAX_NUM_ALLOCATIONS when there is no room. */
int Vx_Kro_GAlloc_Alloc(vx_uint32_t size, Vx_Kro_GpuHandle *handle);
/* Frees the block; a stale or empty handle is ignored. The handle is
   emptied. */
void Vx_Kro_GAlloc_Free(Vx_Kro_GpuHandle *handle);
/* Makes a live block `size` bytes long (rounded up to whole words) where
   it is, giving back the rest; 0 for a stale handle or a larger size. */
int Vx_Kro_GAlloc_Shrink(Vx_Kro_GpuHandle handle, vx_uint32_t size);
/* True while the handle names a live block. */
int Vx_Kro_GAlloc_IsValid(Vx_Kro_GpuHandle handle);
/* The chip address of a live block; ~0 for any other handle. */
vx_uint32_t Vx_Kro_GAlloc_GetAddress(Vx_Kro_GpuHandle handle);
/* Frees every block (the chip was reset) and sets the size of the chip's
   graphics memory, which begins at address 0. */
void Vx_Kro_GAlloc_Reset(vx_uint32_t total);
/* Bytes allocated, and bytes the allocator manages. */
int Vx_Kro_GAlloc_GetTotalUsed(void);
int Vx_Kro_GAlloc_GetTotal(void);

/* Takes a free bitmap handle; VX_KRO_NO_BITMAP_HANDLE when none is left. */
vx_uint32_t Vx_Kro_BitmapHandle_Alloc(void);
/* Gives a handle back; other values are ignored. */
void Vx_Kro_BitmapHandle_Free(vx_uint32_t handle);
void Vx_Kro_BitmapHandle_Reset(void);
/* Handles taken, and handles there are. */
int Vx_Kro_BitmapHandle_GetTotalUsed(void);
int Vx_Kro_BitmapHandle_GetTotal(void);

#endif /* VX_GPU_H */

/* end of file */
