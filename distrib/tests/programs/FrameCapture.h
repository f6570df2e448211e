/* The latest frame of the emulator, kept by its graphics callback and
   written out as a PPM picture on request: what the desktop test programs
   share. Included once, by the program's own source. */
#ifndef FRAME_CAPTURE_H
#define FRAME_CAPTURE_H

#include "qb2xxemu.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static pthread_mutex_t s_FrameMutex = PTHREAD_MUTEX_INITIALIZER;
static uint32_t *s_Pixels;
static uint32_t s_Width;
static uint32_t s_Height;

/* Writes the latest frame to `path` (nothing when none has come yet). */
static inline void WriteFrame(const char *path)
{
	FILE *file;
	uint32_t i;
	pthread_mutex_lock(&s_FrameMutex);
	file = fopen(path, "wb");
	if (file && s_Pixels)
	{
		fprintf(file, "P6\n%u %u\n255\n", s_Width, s_Height);
		for (i = 0; i < s_Width * s_Height; ++i)
		{
			fputc((int)((s_Pixels[i] >> 16) & 0xFF), file);
			fputc((int)((s_Pixels[i] >> 8) & 0xFF), file);
			fputc((int)(s_Pixels[i] & 0xFF), file);
		}
	}
	if (file)
		fclose(file);
	pthread_mutex_unlock(&s_FrameMutex);
}

/* Keeps a copy of the frame when it changed. */
static inline void KeepFrame(const uint32_t *buffer, uint32_t hsize, uint32_t vsize, int32_t flags)
{
	if (!(flags & QB2XXEMU_FRAME_CHANGED) || !buffer)
		return;
	pthread_mutex_lock(&s_FrameMutex);
	if (!s_Pixels || s_Width != hsize || s_Height != vsize)
	{
		free(s_Pixels);
		s_Pixels = (uint32_t *)malloc((size_t)hsize * vsize * sizeof(uint32_t));
		s_Width = hsize;
		s_Height = vsize;
	}
	if (s_Pixels)
		memcpy(s_Pixels, buffer, (size_t)hsize * vsize * sizeof(uint32_t));
	pthread_mutex_unlock(&s_FrameMutex);
}

/* The graphics callback of programs that only keep frames. */
static inline int32_t OnFrame(QB2XXEMU_Emulator *emulator, void *context, int32_t output, const uint32_t *buffer,
	uint32_t hsize, uint32_t vsize, int32_t flags)
{
	(void)emulator;
	(void)context;
	(void)output;
	KeepFrame(buffer, hsize, vsize, flags);
	return 1;
}

#endif
