/*
 * The chip layer's platform-independent part: SPI memory transactions,
 * the command ring writer and the chip start-up.
 *
 * A memory write is a transaction of the three address bytes (the top two
 * bits 10) and the data; a read sends the address (top bits 00) and one
 * dummy byte and then reads. Data words are little-endian.
 */
#include "VX_Hal.h"

#include <stdio.h>
#include <string.h>

static const Vx_Hal_ChipMap s_Vx_Hal_MapThird = {
	0x000000, 0x100000, 0x300000, 0x308000, 0x309800,
	0x302020,
	0x30202C, 0x302030, 0x302034, 0x302038, 0x30203C,
	0x302040, 0x302044, 0x302048, 0x30204C, 0x302050,
	0x302054, 0x302070,
	0x3020F8, 0x3020FC,
	0x302124,
	0x30200C,
};

static const Vx_Hal_ChipMap s_Vx_Hal_MapFirst = {
	0x000000, 0x040000, 0x100000, 0x108000, 0x11F800,
	0x10241C,
	0x102428, 0x10242C, 0x102430, 0x102434, 0x102438,
	0x10243C, 0x102440, 0x102444, 0x102448, 0x10244C,
	0x102450, 0x10246C,
	0x1024E4, 0x1024E8,
	0x102510,
	0x10240C,
};

const Vx_Hal_ChipMap *Vx_Hal_Map = &s_Vx_Hal_MapThird;

/* How long the chip layer waits for the coprocessor before it reports that
   the chip does not answer. */
#define VX_HAL_WAIT_MS 3000u
#define VX_HAL_RING_SIZE 4096u
#define VX_HAL_RING_MASK 0xFFFu
#define VX_HAL_RING_FAULT 0xFFFu
/* Words collected before they are written in one burst. */
#define VX_HAL_BUFFER_WORDS 256u

static void *s_Vx_Hal_Device;
static int s_Vx_Hal_Generation;
static uint32_t s_Vx_Hal_WriteOffset;
static uint32_t s_Vx_Hal_Buffer[VX_HAL_BUFFER_WORDS];
static uint32_t s_Vx_Hal_BufferCount;
static uint32_t s_Vx_Hal_Faults;
/* The last fault logged, when, and how often it came since. */
static char s_Vx_Hal_LastFault[129];
static uint32_t s_Vx_Hal_LastFaultTime;
static uint32_t s_Vx_Hal_FaultRepeats;
static int s_Vx_Hal_FaultLogged;
/* Set after a fault or a chip that stopped answering, until the next wait:
   the rest of the frame's commands are dropped rather than waited for. */
static int s_Vx_Hal_Failed;

void Vx_Hal_Open(void *device, int32_t mode)
{
	s_Vx_Hal_Device = device;
	if (mode == 0 || (mode >= 0x800 && mode <= 0x801))
	{
		s_Vx_Hal_Generation = 1;
		Vx_Hal_Map = &s_Vx_Hal_MapFirst;
	}
	else
	{
		s_Vx_Hal_Generation = mode >= 0x815 ? 3 : 2;
		Vx_Hal_Map = &s_Vx_Hal_MapThird;
	}
	s_Vx_Hal_BufferCount = 0;
	s_Vx_Hal_Faults = 0;
	s_Vx_Hal_FaultRepeats = 0;
	s_Vx_Hal_FaultLogged = 0;
	s_Vx_Hal_Failed = 0;
	s_Vx_Hal_WriteOffset = Vx_Hal_Read32(Vx_Hal_Map->RegRingWriteOffset) & VX_HAL_RING_MASK & ~3u;
}

void Vx_Hal_Close(void)
{
	s_Vx_Hal_Device = 0;
	s_Vx_Hal_Generation = 0;
	s_Vx_Hal_BufferCount = 0;
}

void *Vx_Hal_Device(void)
{
	return s_Vx_Hal_Device;
}

int Vx_Hal_Generation(void)
{
	return s_Vx_Hal_Generation;
}

static void Vx_Hal__Address(uint32_t address, uint8_t top)
{
	Vx_Hal_Platform_Transfer(s_Vx_Hal_Device, (uint8_t)(top | ((address >> 16) & 0x3F)));
	Vx_Hal_Platform_Transfer(s_Vx_Hal_Device, (uint8_t)(address >> 8));
	Vx_Hal_Platform_Transfer(s_Vx_Hal_Device, (uint8_t)address);
}

void Vx_Hal_WriteMemory(uint32_t address, const void *data, uint32_t size)
{
	const uint8_t *bytes = (const uint8_t *)data;
	uint32_t i;
	if (!s_Vx_Hal_Device)
		return;
	Vx_Hal_Platform_Select(s_Vx_Hal_Device, 1);
	Vx_Hal__Address(address, 0x80);
	for (i = 0; i < size; ++i)
		Vx_Hal_Platform_Transfer(s_Vx_Hal_Device, bytes[i]);
	Vx_Hal_Platform_Select(s_Vx_Hal_Device, 0);
}

void Vx_Hal_ReadMemory(uint32_t address, void *data, uint32_t size)
{
	uint8_t *bytes = (uint8_t *)data;
	uint32_t i;
	if (!s_Vx_Hal_Device)
	{
		memset(data, 0, size);
		return;
	}
	Vx_Hal_Platform_Select(s_Vx_Hal_Device, 1);
	Vx_Hal__Address(address, 0x00);
	Vx_Hal_Platform_Transfer(s_Vx_Hal_Device, 0);
	for (i = 0; i < size; ++i)
		bytes[i] = Vx_Hal_Platform_Transfer(s_Vx_Hal_Device, 0);
	Vx_Hal_Platform_Select(s_Vx_Hal_Device, 0);
}

void Vx_Hal_Write32(uint32_t address, uint32_t value)
{
	uint8_t bytes[4];
	bytes[0] = (uint8_t)value;
	bytes[1] = (uint8_t)(value >> 8);
	bytes[2] = (uint8_t)(value >> 16);
	bytes[3] = (uint8_t)(value >> 24);
	Vx_Hal_WriteMemory(address, bytes, 4);
}

uint32_t Vx_Hal_Read32(uint32_t address)
{
	uint8_t bytes[4];
	Vx_Hal_ReadMemory(address, bytes, 4);
	return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

uint32_t Vx_Hal_FaultCount(void)
{
	return s_Vx_Hal_Faults;
}

/* Resets the coprocessor after a fault and waits until it reads the ring
   again; the ring continues at the write offset. */
static void Vx_Hal__ResetCoprocessor(void)
{
	uint32_t const start = Vx_Hal_Millis();
	Vx_Hal_Write32(Vx_Hal_Map->RegCoproReset, 1);
	Vx_Hal_Sleep(1);
	Vx_Hal_Write32(Vx_Hal_Map->RegCoproReset, 0);
	while (Vx_Hal_Platform_Alive(s_Vx_Hal_Device) &&
		(Vx_Hal_Read32(Vx_Hal_Map->RegRingReadOffset) & VX_HAL_RING_MASK) == VX_HAL_RING_FAULT)
	{
		if (Vx_Hal_Millis() - start > VX_HAL_WAIT_MS)
			break;
		Vx_Hal_Sleep(1);
	}
	s_Vx_Hal_WriteOffset = Vx_Hal_Read32(Vx_Hal_Map->RegRingWriteOffset) & VX_HAL_RING_MASK & ~3u;
}

int Vx_Hal_CheckFault(void)
{
	char message[200];
	char text[129];
	uint32_t const read = Vx_Hal_Read32(Vx_Hal_Map->RegRingReadOffset) & VX_HAL_RING_MASK;
	if (read != VX_HAL_RING_FAULT)
		return 0;
	Vx_Hal_ReadMemory(Vx_Hal_Map->ErrorArea, text, 128);
	text[128] = 0;
	if (!text[0])
		snprintf(text, sizeof(text), "(no message)");
	++s_Vx_Hal_Faults;
	/* A command the firmware refuses faults every frame: the same fault is
	   logged at most once a second, with how often it came meanwhile. */
	{
		uint32_t const now = Vx_Hal_Millis();
		if (s_Vx_Hal_FaultLogged && strcmp(text, s_Vx_Hal_LastFault) == 0 && now - s_Vx_Hal_LastFaultTime < 1000u)
		{
			++s_Vx_Hal_FaultRepeats;
		}
		else
		{
			if (s_Vx_Hal_FaultRepeats && strcmp(text, s_Vx_Hal_LastFault) == 0)
				snprintf(message, sizeof(message), "Coprocessor fault: %s (%u times more)", text,
					(unsigned)s_Vx_Hal_FaultRepeats);
			else
				snprintf(message, sizeof(message), "Coprocessor fault: %s", text);
			Vx_Hal_LogError(message);
			memcpy(s_Vx_Hal_LastFault, text, sizeof(text));
			s_Vx_Hal_LastFaultTime = now;
			s_Vx_Hal_FaultRepeats = 0;
			s_Vx_Hal_FaultLogged = 1;
		}
	}
	s_Vx_Hal_Failed = 1;
	s_Vx_Hal_BufferCount = 0;
	Vx_Hal__ResetCoprocessor();
	return -1;
}

/* Free bytes in the ring, or -1 on a fault or when the chip stopped. */
static int32_t Vx_Hal__FreeSpace(void)
{
	uint32_t const start = Vx_Hal_Millis();
	for (;;)
	{
		uint32_t read;
		uint32_t space;
		if (!Vx_Hal_Platform_Alive(s_Vx_Hal_Device))
			return -1;
		read = Vx_Hal_Read32(Vx_Hal_Map->RegRingReadOffset) & VX_HAL_RING_MASK;
		if (read == VX_HAL_RING_FAULT)
		{
			Vx_Hal_CheckFault();
			return -1;
		}
		space = (VX_HAL_RING_SIZE - 4u) - ((s_Vx_Hal_WriteOffset - read) & VX_HAL_RING_MASK);
		if (space > 0)
			return (int32_t)space;
		if (Vx_Hal_Millis() - start > VX_HAL_WAIT_MS)
		{
			Vx_Hal_LogError("Coprocessor does not take commands");
			s_Vx_Hal_Failed = 1;
			return -1;
		}
	}
}

int Vx_Hal_CmdFlush(void)
{
	uint32_t done = 0;
	if (!s_Vx_Hal_Device)
	{
		s_Vx_Hal_BufferCount = 0;
		return -1;
	}
	if (s_Vx_Hal_Failed)
	{
		s_Vx_Hal_BufferCount = 0;
		return -1;
	}
	while (done < s_Vx_Hal_BufferCount)
	{
		int32_t const space = Vx_Hal__FreeSpace();
		uint32_t count;
		if (space < 0)
		{
			s_Vx_Hal_BufferCount = 0;
			return -1;
		}
		count = (uint32_t)space / 4u;
		if (count > s_Vx_Hal_BufferCount - done)
			count = s_Vx_Hal_BufferCount - done;
		/* One burst up to the end of the ring. */
		if (count > (VX_HAL_RING_SIZE - s_Vx_Hal_WriteOffset) / 4u)
			count = (VX_HAL_RING_SIZE - s_Vx_Hal_WriteOffset) / 4u;
		{
			uint8_t bytes[VX_HAL_BUFFER_WORDS * 4u];
			uint32_t i;
			for (i = 0; i < count; ++i)
			{
				uint32_t const w = s_Vx_Hal_Buffer[done + i];
				bytes[i * 4u] = (uint8_t)w;
				bytes[i * 4u + 1u] = (uint8_t)(w >> 8);
				bytes[i * 4u + 2u] = (uint8_t)(w >> 16);
				bytes[i * 4u + 3u] = (uint8_t)(w >> 24);
			}
			Vx_Hal_WriteMemory(Vx_Hal_Map->RamCommand + s_Vx_Hal_WriteOffset, bytes, count * 4u);
		}
		done += count;
		s_Vx_Hal_WriteOffset = (s_Vx_Hal_WriteOffset + count * 4u) & VX_HAL_RING_MASK;
		Vx_Hal_Write32(Vx_Hal_Map->RegRingWriteOffset, s_Vx_Hal_WriteOffset);
	}
	s_Vx_Hal_BufferCount = 0;
	return 0;
}

int Vx_Hal_CmdWait(void)
{
	return Vx_Hal_CmdWaitLeft(0u);
}

int Vx_Hal_CmdWaitLeft(uint32_t words)
{
	uint32_t const start = Vx_Hal_Millis();
	int result = Vx_Hal_CmdFlush();
	while (result == 0)
	{
		uint32_t read;
		if (!Vx_Hal_Platform_Alive(s_Vx_Hal_Device))
		{
			result = -1;
			break;
		}
		read = Vx_Hal_Read32(Vx_Hal_Map->RegRingReadOffset) & VX_HAL_RING_MASK;
		if (read == VX_HAL_RING_FAULT)
		{
			result = Vx_Hal_CheckFault();
			break;
		}
		if (((s_Vx_Hal_WriteOffset - read) & VX_HAL_RING_MASK) <= words * 4u)
			break;
		if (Vx_Hal_Millis() - start > VX_HAL_WAIT_MS)
		{
			Vx_Hal_LogError("Coprocessor does not finish its commands");
			result = -1;
			break;
		}
	}
	/* The next frame tries again. */
	s_Vx_Hal_Failed = 0;
	return result;
}

void Vx_Hal_Cmd(uint32_t word)
{
	if (s_Vx_Hal_BufferCount == VX_HAL_BUFFER_WORDS)
		Vx_Hal_CmdFlush();
	s_Vx_Hal_Buffer[s_Vx_Hal_BufferCount++] = word;
}

void Vx_Hal_CmdPair(int32_t low, int32_t high)
{
	Vx_Hal_Cmd(((uint32_t)high << 16) | ((uint32_t)low & 0xFFFFu));
}

void Vx_Hal_CmdData(const void *data, uint32_t size)
{
	const uint8_t *bytes = (const uint8_t *)data;
	uint32_t i;
	for (i = 0; i < size; i += 4)
	{
		uint32_t word = 0;
		uint32_t k;
		for (k = 0; k < 4 && i + k < size; ++k)
			word |= (uint32_t)bytes[i + k] << (8 * k);
		Vx_Hal_Cmd(word);
	}
}

void Vx_Hal_CmdString(const char *text)
{
	size_t const length = text ? strlen(text) : 0;
	/* The terminating NUL is part of the string: a length that is a
	   multiple of 4 gets a whole word of zeros. */
	Vx_Hal_CmdData(text ? text : "", (uint32_t)length);
	if (length % 4 == 0)
		Vx_Hal_Cmd(0);
}

uint32_t Vx_Hal_CmdOffset(void)
{
	Vx_Hal_CmdFlush();
	return s_Vx_Hal_WriteOffset;
}

uint32_t Vx_Hal_CmdResult(uint32_t offset, uint32_t index)
{
	return Vx_Hal_Read32(Vx_Hal_Map->RamCommand + ((offset + 4u * index) & VX_HAL_RING_MASK));
}

int Vx_Hal_TouchRead(int16_t *x, int16_t *y)
{
	uint32_t const position = Vx_Hal_Read32(Vx_Hal_Map->RegTouchScreenPosition);
	int16_t const tx = (int16_t)(position >> 16);
	int16_t const ty = (int16_t)(position & 0xFFFFu);
	if ((position & 0x80008000u) == 0x80008000u)
		return 0;
	if (x)
		*x = tx;
	if (y)
		*y = ty;
	return 1;
}

/* Display timing of one screen size. */
typedef struct
{
	int16_t Width;
	int16_t Height;
	uint16_t LineTotal;
	uint16_t LineOffset;
	uint16_t LineSync;
	uint16_t FrameTotal;
	uint16_t FrameOffset;
	uint16_t FrameSync;
	uint8_t Divisor;
} Vx_Hal__Timing;

static const Vx_Hal__Timing s_Vx_Hal_Timings[] = {
	{ 480, 272, 548, 43, 41, 292, 12, 10, 5 },
	{ 320, 240, 408, 70, 10, 263, 13, 2, 8 },
	{ 800, 480, 928, 88, 48, 525, 32, 3, 2 },
	{ 1024, 600, 1344, 160, 100, 635, 23, 10, 1 },
};

int Vx_Hal_Start(int16_t width, int16_t height)
{
	Vx_Hal__Timing timing;
	uint32_t const start = Vx_Hal_Millis();
	uint32_t words[3];
	size_t i;
	if (!s_Vx_Hal_Device)
		return -1;
	/* The coprocessor starts by itself; it is ready when it waits for the
	   ring. */
	for (;;)
	{
		uint32_t const read = Vx_Hal_Read32(Vx_Hal_Map->RegRingReadOffset) & VX_HAL_RING_MASK;
		uint32_t const write = Vx_Hal_Read32(Vx_Hal_Map->RegRingWriteOffset) & VX_HAL_RING_MASK;
		if (read == VX_HAL_RING_FAULT)
		{
			Vx_Hal__ResetCoprocessor();
			continue;
		}
		if (read == write)
		{
			s_Vx_Hal_WriteOffset = write & ~3u;
			break;
		}
		if (!Vx_Hal_Platform_Alive(s_Vx_Hal_Device) || Vx_Hal_Millis() - start > VX_HAL_WAIT_MS)
		{
			Vx_Hal_LogError("The graphics controller does not start");
			return -1;
		}
		Vx_Hal_Sleep(1);
	}

	timing = s_Vx_Hal_Timings[0];
	for (i = 0; i < sizeof(s_Vx_Hal_Timings) / sizeof(s_Vx_Hal_Timings[0]); ++i)
	{
		if (s_Vx_Hal_Timings[i].Width == width && s_Vx_Hal_Timings[i].Height == height)
			timing = s_Vx_Hal_Timings[i];
	}
	if (timing.Width != width || timing.Height != height)
	{
		/* A size without a known panel: a plain timing around it. */
		timing.Width = width;
		timing.Height = height;
		timing.LineTotal = (uint16_t)(width + 68);
		timing.LineOffset = 43;
		timing.LineSync = 41;
		timing.FrameTotal = (uint16_t)(height + 20);
		timing.FrameOffset = 12;
		timing.FrameSync = 10;
		timing.Divisor = 5;
	}
	Vx_Hal_Write32(Vx_Hal_Map->RegPixelClockDivisor, 0);
	Vx_Hal_Write32(Vx_Hal_Map->RegLineTotal, timing.LineTotal);
	Vx_Hal_Write32(Vx_Hal_Map->RegLineOffset, timing.LineOffset);
	Vx_Hal_Write32(Vx_Hal_Map->RegLineSyncBegin, 0);
	Vx_Hal_Write32(Vx_Hal_Map->RegLineSyncEnd, timing.LineSync);
	Vx_Hal_Write32(Vx_Hal_Map->RegScreenWidth, (uint32_t)timing.Width);
	Vx_Hal_Write32(Vx_Hal_Map->RegFrameTotal, timing.FrameTotal);
	Vx_Hal_Write32(Vx_Hal_Map->RegFrameOffset, timing.FrameOffset);
	Vx_Hal_Write32(Vx_Hal_Map->RegFrameSyncBegin, 0);
	Vx_Hal_Write32(Vx_Hal_Map->RegFrameSyncEnd, timing.FrameSync);
	Vx_Hal_Write32(Vx_Hal_Map->RegScreenHeight, (uint32_t)timing.Height);

	/* An empty black frame until the application draws its first. */
	words[0] = DL_CLEAR_RGB(0);
	words[1] = DL_CLEAR(1, 1, 1);
	words[2] = DL_DISPLAY();
	for (i = 0; i < 3; ++i)
		Vx_Hal_Write32(Vx_Hal_Map->RamDl + 4u * (uint32_t)i, words[i]);
	Vx_Hal_Write32(Vx_Hal_Map->RegListSwap, 2);
	Vx_Hal_Write32(Vx_Hal_Map->RegPixelClockDivisor, timing.Divisor);
	return 0;
}

/* end of file */
