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

int Vx_Kro_BitmapInfo_PngFormat(const vx_uint8_t *data, vx_uint32_t size)
{
	static const vx_uint8_t signature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
	int i;
	if (!data || size < 29)
		return -1;
	for (i = 0; i < 8; ++i)
	{
		if (data[i] != signature[i])
			return -1;
	}
	/* IHDR: bit depth at 24, colour type at 25. */
	if (data[24] != 8)
		return -1;
	switch (data[25])
	{
	case 0:
		return L8;
	case 2:
		return RGB565;
	case 3:
		return PALETTED565;
	case 4:
	case 6:
		return ARGB4;
	default:
		return -1;
	}
}

/* Sends the chip the description of the loaded bitmap for its handle. */
static void Vx_Kro_BitmapInfo__Describe(Vx_Kro_BitmapInfo *info, vx_uint32_t format, vx_uint32_t stride)
{
	vx_uint32_t const address = Vx_Kro_GAlloc_GetAddress(info->GpuHandle);
	Vx_Hal_Cmd(DL_BITMAP_HANDLE(info->BitmapHandle));
	Vx_Hal_Cmd(DL_BITMAP_ADDRESS(address));
	Vx_Hal_Cmd(DL_BITMAP_FORMAT(format, stride, info->Height));
	Vx_Hal_Cmd(DL_FORMAT_HIGH(stride >> 10, info->Height >> 9));
	Vx_Hal_Cmd(DL_BITMAP_EXTENT(0, 0, 0, info->Width, info->Height));
	Vx_Hal_Cmd(DL_EXTENT_HIGH(info->Width >> 9, info->Height >> 9));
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

int Vx_Kro_BitmapInfo_Load(Vx_Kro_BitmapInfo *info)
{
	vx_uint8_t *data;
	vx_uint32_t size;
	vx_uint32_t address;
	vx_uint32_t format;
	vx_uint32_t stride;
	vx_uint32_t bytes;
	if (!info || info->LoadFailed)
		return 0;
	if (Vx_Kro_BitmapInfo_IsLoaded(info))
		return 1;
	/* Any failure below is reported once; the bitmap is not tried again
	   until it is unloaded. */
	info->LoadFailed = 1;
	data = Vx_Kro_BitmapInfo__ReadFile(info->File, &size);
	if (!data)
		return 0;
	format = info->Format;
	stride = info->Stride;
	bytes = info->Size;
	if (format == PNG)
	{
		int const decoded = Vx_Kro_BitmapInfo_PngFormat(data, size);
		if (decoded < 0)
		{
			Vx_Hal_LogError("Bitmap file is not a PNG image the chip decodes");
			free(data);
			return 0;
		}
		format = (vx_uint32_t)decoded;
	}
	else if (format == JPEG)
	{
		format = RGB565;
	}
	if (info->Format == PNG || info->Format == JPEG)
	{
		stride = Vx_Kro_BitmapInfo__Stride(format, info->Width);
		bytes = stride * info->Height * (info->Cells ? info->Cells : 1u);
	}
	if (!Vx_Kro_GAlloc_Alloc(bytes, &info->GpuHandle))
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
	if (Vx_Hal_CmdWait() != 0)
	{
		Vx_Kro_BitmapInfo_Unload(info);
		info->LoadFailed = 1;
		return 0;
	}
	info->LoadFailed = 0;
	info->LoadedFormat = format;
	info->LoadedStride = stride;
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
	info->BitmapHandle = VX_KRO_NO_BITMAP_HANDLE;
}

int Vx_Kro_BitmapInfo_IsLoaded(Vx_Kro_BitmapInfo *info)
{
	return info && Vx_Kro_GAlloc_IsValid(info->GpuHandle) && info->BitmapHandle != VX_KRO_NO_BITMAP_HANDLE;
}

void Vx_Kro_BitmapCell_Draw(Vx_Kro_BitmapCell cell, vx_int16_t x, vx_int16_t y)
{
	Vx_Kro_BitmapInfo *info = cell.Info;
	if (!info || !Vx_Kro_BitmapInfo_Load(info))
		return;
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
