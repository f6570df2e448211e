/*
 * Loading and drawing converted bitmaps.
 */
#include "Vx_Kro_Bitmap.h"

#include "VX_Hal.h"

#include <stdio.h>
#include <stdlib.h>

/* Bytes of a file read at once; larger files are refused. */
#define VX_KRO_BITMAP_MAX_FILE (4u * 1024u * 1024u)

static vx_uint8_t *Vx_Kro_BitmapInfo__ReadFile(const char *name, vx_uint32_t *size)
{
	FILE *file;
	vx_uint8_t *data = 0;
	vx_uint32_t capacity = 0;
	vx_uint32_t length = 0;
	char message[300];
	*size = 0;
	if (!name)
		return 0;
	file = fopen(name, "rb");
	if (!file)
	{
		snprintf(message, sizeof(message), "Bitmap file '%s' cannot be opened", name);
		Vx_Hal_LogError(message);
		return 0;
	}
	for (;;)
	{
		size_t got;
		if (length == capacity)
		{
			vx_uint8_t *grown;
			capacity = capacity ? capacity * 2u : 65536u;
			if (capacity > VX_KRO_BITMAP_MAX_FILE)
			{
				snprintf(message, sizeof(message), "Bitmap file '%s' is too large", name);
				Vx_Hal_LogError(message);
				free(data);
				fclose(file);
				return 0;
			}
			grown = (vx_uint8_t *)realloc(data, capacity);
			if (!grown)
			{
				free(data);
				fclose(file);
				return 0;
			}
			data = grown;
		}
		got = fread(data + length, 1, capacity - length, file);
		if (got == 0)
			break;
		length += (vx_uint32_t)got;
	}
	fclose(file);
	*size = length;
	return data;
}

static vx_uint32_t Vx_Kro_BitmapInfo__Be32(const vx_uint8_t *p)
{
	return ((vx_uint32_t)p[0] << 24) | ((vx_uint32_t)p[1] << 16) | ((vx_uint32_t)p[2] << 8) | (vx_uint32_t)p[3];
}

/* What the coprocessor makes of a PNG file: the chip's format, the image's
   size, and the bytes of one pixel in the file's own rows (its decoder
   unfilters them in graphics memory just past the image). */
typedef struct
{
	int Format;
	vx_uint32_t Width;
	vx_uint32_t Height;
	vx_uint32_t RawPixelBytes;
} Vx_Kro_BitmapInfo__Png;

static int Vx_Kro_BitmapInfo__PngLayout(const vx_uint8_t *data, vx_uint32_t size, Vx_Kro_BitmapInfo__Png *png)
{
	static const vx_uint8_t signature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
	vx_uint32_t at;
	int i;
	if (!data || size < 33)
		return 0;
	for (i = 0; i < 8; ++i)
	{
		if (data[i] != signature[i])
			return 0;
	}
	/* IHDR first: width, height, bit depth 8, colour type, no interlace. */
	if (Vx_Kro_BitmapInfo__Be32(data + 8) != 13 || Vx_Kro_BitmapInfo__Be32(data + 12) != 0x49484452u)
		return 0;
	png->Width = Vx_Kro_BitmapInfo__Be32(data + 16);
	png->Height = Vx_Kro_BitmapInfo__Be32(data + 20);
	if (png->Width == 0 || png->Width > 2047 || png->Height == 0 || png->Height > 2047 || data[24] != 8 ||
		data[28] != 0)
		return 0;
	switch (data[25])
	{
	case 0:
		png->Format = L8;
		png->RawPixelBytes = 1;
		break;
	case 2:
		png->Format = RGB565;
		png->RawPixelBytes = 3;
		break;
	case 3:
		png->Format = PALETTED565;
		png->RawPixelBytes = 1;
		break;
	case 4:
		png->Format = ARGB4;
		png->RawPixelBytes = 2;
		break;
	case 6:
		png->Format = ARGB4;
		png->RawPixelBytes = 4;
		break;
	default:
		return 0;
	}
	/* A palette with transparency (tRNS before the image data) gives
	   entries with alpha. */
	for (at = 33; at + 8 <= size;)
	{
		vx_uint32_t const length = Vx_Kro_BitmapInfo__Be32(data + at);
		vx_uint32_t const type = Vx_Kro_BitmapInfo__Be32(data + at + 4);
		if (type == 0x49444154u) /* IDAT */
			break;
		if (type == 0x74524E53u && png->Format == PALETTED565) /* tRNS */
			png->Format = PALETTED4444;
		if (length > size - at - 8)
			break;
		at += length + 12;
	}
	return 1;
}

int Vx_Kro_BitmapInfo_PngFormat(const vx_uint8_t *data, vx_uint32_t size)
{
	Vx_Kro_BitmapInfo__Png png;
	if (!Vx_Kro_BitmapInfo__PngLayout(data, size, &png))
		return -1;
	return png.Format;
}

static int Vx_Kro_BitmapInfo__Paletted(vx_uint32_t format)
{
	return format == PALETTED565 || format == PALETTED4444 || format == PALETTED8;
}

/* Sends the chip the description of the loaded bitmap for its handle. */
static void Vx_Kro_BitmapInfo__Describe(Vx_Kro_BitmapInfo *info, vx_uint32_t format, vx_uint32_t stride)
{
	vx_uint32_t const block = Vx_Kro_GAlloc_GetAddress(info->GpuHandle);
	Vx_Hal_Cmd(DL_BITMAP_HANDLE(info->BitmapHandle));
	Vx_Hal_Cmd(DL_BITMAP_ADDRESS(block + info->LoadedOffset));
	Vx_Hal_Cmd(DL_BITMAP_FORMAT(format, stride, info->Height));
	Vx_Hal_Cmd(DL_FORMAT_HIGH(stride >> 10, info->Height >> 9));
	Vx_Hal_Cmd(DL_BITMAP_EXTENT(0, 0, 0, info->Width, info->Height));
	Vx_Hal_Cmd(DL_EXTENT_HIGH(info->Width >> 9, info->Height >> 9));
	if (Vx_Kro_BitmapInfo__Paletted(format))
	{
		/* A decoded PNG file holds its palette in front of the image; a
		   converted bitmap has it in a block of its own. */
		if (Vx_Kro_GAlloc_IsValid(info->PaletteGpuHandle))
			Vx_Hal_Cmd(DL_PALETTE(Vx_Kro_GAlloc_GetAddress(info->PaletteGpuHandle)));
		else
			Vx_Hal_Cmd(DL_PALETTE(block));
	}
}

/* The stride of a decoded image. */
static vx_uint32_t Vx_Kro_BitmapInfo__Stride(vx_uint32_t format, vx_uint32_t width)
{
	switch (format)
	{
	case L8:
	case PALETTED565:
	case PALETTED4444:
	case PALETTED8:
	case RGB332:
	case ARGB2:
		return width;
	default:
		return width * 2u;
	}
}

/* A converted paletted bitmap's palette file, into a block of its own. */
static int Vx_Kro_BitmapInfo__LoadPalette(Vx_Kro_BitmapInfo *info)
{
	vx_uint32_t size;
	vx_uint8_t *data = Vx_Kro_BitmapInfo__ReadFile(info->PaletteFile, &size);
	if (!data)
		return 0;
	if (size == 0 || !Vx_Kro_GAlloc_Alloc(size, &info->PaletteGpuHandle))
	{
		Vx_Hal_LogError(size ? "Not enough graphics memory for a bitmap's palette" : "A bitmap's palette file is empty");
		free(data);
		return 0;
	}
	Vx_Hal_WriteMemory(Vx_Kro_GAlloc_GetAddress(info->PaletteGpuHandle), data, size);
	free(data);
	return 1;
}

/* One part of a bitmap's data from its file to graphics memory: inflated
   when compressed (it must fill the part exactly), else copied. */
static int Vx_Kro_BitmapInfo__UploadPart(const char *name, vx_uint32_t address, vx_uint32_t bytes, int compressed)
{
	vx_uint32_t size;
	vx_uint32_t at;
	vx_uint8_t *data = Vx_Kro_BitmapInfo__ReadFile(name, &size);
	if (!data)
		return 0;
	if (!compressed)
	{
		Vx_Hal_WriteMemory(address, data, size < bytes ? size : bytes);
		free(data);
		return 1;
	}
	Vx_Hal_Cmd(CMD_INFLATE);
	Vx_Hal_Cmd(address);
	Vx_Hal_CmdData(data, size);
	free(data);
	if (Vx_Hal_CmdWait() != 0)
		return 0;
	at = Vx_Hal_CmdOffset();
	Vx_Hal_Cmd(CMD_GET_POINTER);
	Vx_Hal_Cmd(0);
	if (Vx_Hal_CmdWait() != 0)
		return 0;
	if (Vx_Hal_CmdResult(at, 1) - address != bytes)
	{
		Vx_Hal_LogError("Compressed bitmap data does not inflate to the bitmap's size");
		return 0;
	}
	return 1;
}

/* A DXT1 bitmap is four plain bitmaps: the two one-bit weight planes (its
   own File and AdditionalFile, one half of its Size each) and, described
   by its AdditionalInfo, the two RGB565 end-colour images at a quarter of
   its width and height (that record's File and AdditionalFile). Both pairs
   are loaded, each into one block; the bitmap handle is the first
   record's. */
static int Vx_Kro_BitmapInfo__LoadDxt1(Vx_Kro_BitmapInfo *info)
{
	Vx_Kro_BitmapInfo *colours = info->AdditionalInfo;
	vx_uint32_t weights;
	vx_uint32_t ends;
	if (!colours || !info->File || !info->AdditionalFile || !colours->File || !colours->AdditionalFile ||
		info->Size < 2u || colours->Size < 2u)
	{
		Vx_Hal_LogError("A DXT1 bitmap's description is incomplete");
		return 0;
	}
	if (!Vx_Kro_GAlloc_Alloc(info->Size, &info->GpuHandle))
	{
		Vx_Hal_LogError("Not enough graphics memory for a bitmap");
		return 0;
	}
	info->BitmapHandle = Vx_Kro_BitmapHandle_Alloc();
	if (info->BitmapHandle == VX_KRO_NO_BITMAP_HANDLE)
	{
		Vx_Hal_LogError("No bitmap handle left for a bitmap");
		Vx_Kro_GAlloc_Free(&info->GpuHandle);
		return 0;
	}
	if (!Vx_Kro_GAlloc_Alloc(colours->Size, &colours->GpuHandle))
	{
		Vx_Hal_LogError("Not enough graphics memory for a bitmap");
		Vx_Kro_BitmapInfo_Unload(info);
		info->LoadFailed = 1;
		return 0;
	}
	/* What the frame sent so far is carried out first: a fault of an
	   earlier command must not take the upload with it. */
	Vx_Hal_CmdWait();
	weights = Vx_Kro_GAlloc_GetAddress(info->GpuHandle);
	ends = Vx_Kro_GAlloc_GetAddress(colours->GpuHandle);
	if (!Vx_Kro_BitmapInfo__UploadPart(info->File, weights, info->Size / 2u, info->Compressed) ||
		!Vx_Kro_BitmapInfo__UploadPart(info->AdditionalFile, weights + info->Size / 2u, info->Size / 2u,
			info->Compressed) ||
		!Vx_Kro_BitmapInfo__UploadPart(colours->File, ends, colours->Size / 2u, colours->Compressed) ||
		!Vx_Kro_BitmapInfo__UploadPart(colours->AdditionalFile, ends + colours->Size / 2u, colours->Size / 2u,
			colours->Compressed) ||
		Vx_Hal_CmdWait() != 0)
	{
		Vx_Kro_BitmapInfo_Unload(info);
		info->LoadFailed = 1;
		return 0;
	}
	info->LoadFailed = 0;
	info->LoadedFormat = DXT1;
	info->LoadedStride = info->Stride;
	info->LoadedOffset = 0;
	return 1;
}

int Vx_Kro_BitmapInfo_Load(Vx_Kro_BitmapInfo *info)
{
	vx_uint8_t *data;
	vx_uint32_t size;
	vx_uint32_t address;
	vx_uint32_t format;
	vx_uint32_t stride;
	vx_uint32_t bytes;
	vx_uint32_t offset = 0;
	/* Graphics memory the coprocessor uses past the image while it decodes
	   a PNG file; given back once it is done. */
	vx_uint32_t scratch = 0;
	vx_uint32_t inflated = 0;
	if (!info || info->LoadFailed)
		return 0;
	if (Vx_Kro_BitmapInfo_IsLoaded(info))
		return 1;
	/* Any failure below is reported once; the bitmap is not tried again
	   until it is unloaded. */
	info->LoadFailed = 1;
	if (info->Format == DXT1)
		return Vx_Kro_BitmapInfo__LoadDxt1(info);
	data = Vx_Kro_BitmapInfo__ReadFile(info->File, &size);
	if (!data)
		return 0;
	format = info->Format;
	stride = info->Stride;
	bytes = info->Size;
	if (format == PNG)
	{
		Vx_Kro_BitmapInfo__Png png;
		if (!Vx_Kro_BitmapInfo__PngLayout(data, size, &png))
		{
			Vx_Hal_LogError("Bitmap file is not a PNG image the chip decodes");
			free(data);
			return 0;
		}
		format = (vx_uint32_t)png.Format;
		stride = Vx_Kro_BitmapInfo__Stride(format, png.Width);
		offset = Vx_Kro_BitmapInfo__Paletted(format) ? 512u : 0u;
		bytes = offset + stride * png.Height;
		scratch = (png.Width * png.RawPixelBytes + 1u) * png.Height;
	}
	else if (format == JPEG)
	{
		format = RGB565;
		stride = Vx_Kro_BitmapInfo__Stride(format, info->Width);
		bytes = stride * info->Height * (info->Cells ? info->Cells : 1u);
	}
	if (!Vx_Kro_GAlloc_Alloc(bytes + scratch, &info->GpuHandle))
	{
		Vx_Hal_LogError("Not enough graphics memory for a bitmap");
		free(data);
		return 0;
	}
	info->BitmapHandle = Vx_Kro_BitmapHandle_Alloc();
	if (info->BitmapHandle == VX_KRO_NO_BITMAP_HANDLE)
	{
		Vx_Hal_LogError("No bitmap handle left for a bitmap");
		Vx_Kro_GAlloc_Free(&info->GpuHandle);
		free(data);
		return 0;
	}
	if (info->PaletteFile && Vx_Kro_BitmapInfo__Paletted(format) && info->Format != PNG &&
		!Vx_Kro_BitmapInfo__LoadPalette(info))
	{
		free(data);
		Vx_Kro_BitmapInfo_Unload(info);
		info->LoadFailed = 1;
		return 0;
	}
	address = Vx_Kro_GAlloc_GetAddress(info->GpuHandle);
	/* What the frame sent so far is carried out first: a fault of an
	   earlier command must not take the upload with it. */
	Vx_Hal_CmdWait();
	if (info->Format == PNG || info->Format == JPEG)
	{
		Vx_Hal_Cmd(CMD_LOAD_IMAGE);
		Vx_Hal_Cmd(address);
		Vx_Hal_Cmd(OPTION_NO_LIST);
		Vx_Hal_CmdData(data, size);
	}
	else if (info->Compressed)
	{
		Vx_Hal_Cmd(CMD_INFLATE);
		Vx_Hal_Cmd(address);
		Vx_Hal_CmdData(data, size);
	}
	else
	{
		/* Plain data goes straight into memory. */
		Vx_Hal_WriteMemory(address, data, size < bytes ? size : bytes);
	}
	free(data);
	if (info->Compressed && info->Format != PNG && info->Format != JPEG && Vx_Hal_CmdWait() == 0)
	{
		/* Where the inflated data ends tells whether it was the bitmap's. */
		vx_uint32_t const at = Vx_Hal_CmdOffset();
		Vx_Hal_Cmd(CMD_GET_POINTER);
		Vx_Hal_Cmd(0);
		if (Vx_Hal_CmdWait() == 0)
			inflated = Vx_Hal_CmdResult(at, 1) - address;
	}
	if (Vx_Hal_CmdWait() != 0)
	{
		Vx_Kro_BitmapInfo_Unload(info);
		info->LoadFailed = 1;
		return 0;
	}
	if (info->Compressed && info->Format != PNG && info->Format != JPEG && inflated != bytes)
	{
		Vx_Hal_LogError("Compressed bitmap data does not inflate to the bitmap's size");
		Vx_Kro_BitmapInfo_Unload(info);
		info->LoadFailed = 1;
		return 0;
	}
	if (scratch)
		Vx_Kro_GAlloc_Shrink(info->GpuHandle, bytes);
	info->LoadFailed = 0;
	info->LoadedFormat = format;
	info->LoadedStride = stride;
	info->LoadedOffset = offset;
	return 1;
}

void Vx_Kro_BitmapInfo_Unload(Vx_Kro_BitmapInfo *info)
{
	if (!info)
		return;
	info->LoadFailed = 0;
	/* Only a loaded bitmap owns its handle: an info never loaded may hold
	   any handle number. */
	if (Vx_Kro_GAlloc_IsValid(info->GpuHandle))
		Vx_Kro_BitmapHandle_Free(info->BitmapHandle);
	Vx_Kro_GAlloc_Free(&info->GpuHandle);
	Vx_Kro_GAlloc_Free(&info->PaletteGpuHandle);
	if (info->Format == DXT1 && info->AdditionalInfo)
		Vx_Kro_GAlloc_Free(&info->AdditionalInfo->GpuHandle);
	info->BitmapHandle = VX_KRO_NO_BITMAP_HANDLE;
}

int Vx_Kro_BitmapInfo_IsLoaded(Vx_Kro_BitmapInfo *info)
{
	return info && Vx_Kro_GAlloc_IsValid(info->GpuHandle) && info->BitmapHandle != VX_KRO_NO_BITMAP_HANDLE;
}

/* One plane of a DXT1 bitmap on the current handle, drawn at its place. */
static void Vx_Kro_BitmapInfo__DrawPlane(const Vx_Kro_BitmapInfo *info, vx_uint32_t address, vx_uint32_t format,
	vx_uint32_t stride, vx_uint32_t height, vx_uint16_t cell, vx_int16_t x, vx_int16_t y)
{
	Vx_Hal_Cmd(DL_BITMAP_ADDRESS(address));
	Vx_Hal_Cmd(DL_BITMAP_FORMAT(format, stride, height));
	Vx_Hal_Cmd(DL_FORMAT_HIGH(stride >> 10, height >> 9));
	Vx_Hal_Cmd(DL_BITMAP_EXTENT(0, 0, 0, info->Width, info->Height));
	Vx_Hal_Cmd(DL_EXTENT_HIGH(info->Width >> 9, info->Height >> 9));
	Vx_Hal_Cmd(DL_BEGIN(DL_BITMAPS));
	Vx_Hal_Cmd(DL_BITMAP_CELL(cell));
	Vx_Hal_Cmd(DL_VERTEX((vx_int32_t)x * 16, (vx_int32_t)y * 16));
	Vx_Hal_Cmd(DL_END());
}

/* A texel's colour is c0 + (c1 - c0) * w / 3 with the weight w = b0 + 2 b1.
   The weight planes add w / 3 into the alpha channel of the bitmap's place
   (and only there); then the end colours, scaled up four times, are blended
   by it: c1 times that alpha, plus c0 times its complement. */
static void Vx_Kro_BitmapInfo__DrawDxt1(Vx_Kro_BitmapInfo *info, vx_uint16_t cell, vx_int16_t x, vx_int16_t y)
{
	const Vx_Kro_BitmapInfo *colours = info->AdditionalInfo;
	vx_uint32_t const weights = Vx_Kro_GAlloc_GetAddress(info->GpuHandle);
	vx_uint32_t const ends = Vx_Kro_GAlloc_GetAddress(colours->GpuHandle);
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Hal_Cmd(DL_BITMAP_HANDLE(info->BitmapHandle));
	Vx_Hal_Cmd(DL_MATRIX_A(256));
	Vx_Hal_Cmd(DL_MATRIX_B(0));
	Vx_Hal_Cmd(DL_MATRIX_C(0));
	Vx_Hal_Cmd(DL_MATRIX_D(0));
	Vx_Hal_Cmd(DL_MATRIX_E(256));
	Vx_Hal_Cmd(DL_MATRIX_F(0));
	Vx_Hal_Cmd(DL_CHANNEL_MASK(0, 0, 0, 1));
	Vx_Hal_Cmd(DL_BLEND(BLEND_ONE, BLEND_ZERO));
	Vx_Hal_Cmd(DL_ALPHA(0x55));
	Vx_Kro_BitmapInfo__DrawPlane(info, weights, L1, info->Stride, info->Height, cell, x, y);
	Vx_Hal_Cmd(DL_BLEND(BLEND_ONE, BLEND_ONE));
	Vx_Hal_Cmd(DL_ALPHA(0xAA));
	Vx_Kro_BitmapInfo__DrawPlane(info, weights + info->Size / 2u, L1, info->Stride, info->Height, cell, x, y);
	Vx_Hal_Cmd(DL_CHANNEL_MASK(1, 1, 1, 0));
	Vx_Hal_Cmd(DL_ALPHA(255));
	Vx_Hal_Cmd(DL_MATRIX_A(64));
	Vx_Hal_Cmd(DL_MATRIX_E(64));
	Vx_Hal_Cmd(DL_BLEND(BLEND_DST_ALPHA, BLEND_ZERO));
	Vx_Kro_BitmapInfo__DrawPlane(info, ends + colours->Size / 2u, RGB565, colours->Stride, colours->Height, cell, x, y);
	Vx_Hal_Cmd(DL_BLEND(BLEND_ONE_MINUS_DST_ALPHA, BLEND_ONE));
	Vx_Kro_BitmapInfo__DrawPlane(info, ends, RGB565, colours->Stride, colours->Height, cell, x, y);
	Vx_Hal_Cmd(DL_POP());
}

void Vx_Kro_BitmapCell_Draw(Vx_Kro_BitmapCell cell, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_BitmapInfo *info = cell.Info;
	if (!info || !Vx_Kro_BitmapInfo_Load(info))
		return;
	if (info->LoadedFormat == DXT1)
	{
		Vx_Kro_BitmapInfo__DrawDxt1(info, cell.Cell, x, y);
		return;
	}
	Vx_Hal_Cmd(DL_PUSH());
	Vx_Kro_BitmapInfo__Describe(info, info->LoadedFormat, info->LoadedStride);
	Vx_Hal_Cmd(DL_BEGIN(DL_BITMAPS));
	Vx_Hal_Cmd(DL_BITMAP_CELL(cell.Cell));
	Vx_Hal_Cmd(DL_VERTEX((vx_int32_t)x * 16, (vx_int32_t)y * 16));
	Vx_Hal_Cmd(DL_END());
	Vx_Hal_Cmd(DL_POP());
}

Vx_Kro_BitmapCell Vx_Kro_SwitchBitmapCell(Vx_Kro_BitmapCell BitmapInfo, vx_uint16_t Cell)
{
	Vx_Kro_BitmapCell cell = BitmapInfo;
	vx_uint32_t index = (vx_uint32_t)BitmapInfo.Cell + Cell;
	/* A cell past the bitmap's last shows the last. */
	if (BitmapInfo.Info && BitmapInfo.Info->Cells > 0 && index >= BitmapInfo.Info->Cells)
		index = BitmapInfo.Info->Cells - 1u;
	cell.Cell = (vx_uint16_t)index;
	return cell;
}

/* end of file */
