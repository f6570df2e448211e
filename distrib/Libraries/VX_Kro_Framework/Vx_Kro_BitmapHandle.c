/*
 * Bitmap handle allocator: the chip's handles 0 to 14; 15 and up belong to
 * the coprocessor's scratch use and the built-in fonts.
 */
#include "VX_Gpu.h"

static vx_uint32_t s_Vx_Kro_BitmapHandle_Used;

vx_uint32_t Vx_Kro_BitmapHandle_Alloc(void)
{
	vx_uint32_t handle;
	for (handle = 0; handle < MAX_NUM_BITMAP_HANDLES; ++handle)
	{
		if (!(s_Vx_Kro_BitmapHandle_Used & (1u << handle)))
		{
			s_Vx_Kro_BitmapHandle_Used |= 1u << handle;
			return handle;
		}
	}
	return VX_KRO_NO_BITMAP_HANDLE;
}

void Vx_Kro_BitmapHandle_Free(vx_uint32_t handle)
{
	if (handle < MAX_NUM_BITMAP_HANDLES)
		s_Vx_Kro_BitmapHandle_Used &= ~(1u << handle);
}

void Vx_Kro_BitmapHandle_Reset(void)
{
	s_Vx_Kro_BitmapHandle_Used = 0;
}

int Vx_Kro_BitmapHandle_GetTotalUsed(void)
{
	int count = 0;
	vx_uint32_t bits = s_Vx_Kro_BitmapHandle_Used;
	while (bits)
	{
		count += (int)(bits & 1u);
		bits >>= 1;
	}
	return count;
}

int Vx_Kro_BitmapHandle_GetTotal(void)
{
	return MAX_NUM_BITMAP_HANDLES;
}

/* end of file */
