/*
 * The chip layer: talks to the graphics controller over SPI.
 *
 * Memory and register access, the coprocessor's command ring (with waits
 * for free space and the fault check), chip start-up and touch reading. The
 * transport (SPI transactions, the clock, sleeping, the log) comes from the
 * platform flavour the program is built for: the live simulation, the
 * desktop program, or the target.
 */
#ifndef VX_HAL_H
#define VX_HAL_H

#include <stddef.h>
#include <stdint.h>

#include "VX_Hal_Commands.h"

/* Where a chip generation keeps what the chip layer uses. */
typedef struct
{
	uint32_t RamG;
	uint32_t RamGSize;
	uint32_t RamDl;
	uint32_t RamCommand;
	uint32_t ErrorArea;
	uint32_t RegCoproReset;
	uint32_t RegLineTotal;
	uint32_t RegLineOffset;
	uint32_t RegScreenWidth;
	uint32_t RegLineSyncBegin;
	uint32_t RegLineSyncEnd;
	uint32_t RegFrameTotal;
	uint32_t RegFrameOffset;
	uint32_t RegScreenHeight;
	uint32_t RegFrameSyncBegin;
	uint32_t RegFrameSyncEnd;
	uint32_t RegListSwap;
	uint32_t RegPixelClockDivisor;
	uint32_t RegRingReadOffset;
	uint32_t RegRingWriteOffset;
	uint32_t RegTouchScreenPosition;
	uint32_t RegSystemClockHz;
} Vx_Hal_ChipMap;

/* The map of the chip opened; valid after Vx_Hal_Open. */
extern const Vx_Hal_ChipMap *Vx_Hal_Map;

/* Connects the chip layer to a chip of the given mode (QB2XXEMU_MODE_...)
   reached through `device` (the emulator in the simulation and desktop
   flavours). */
void Vx_Hal_Open(void *device, int32_t mode);
void Vx_Hal_Close(void);
void *Vx_Hal_Device(void);
/* The generation of the chip opened: 1, 2 or 3; 0 when none. */
int Vx_Hal_Generation(void);

/* Chip start-up: the coprocessor's start is awaited, the timing registers
   are set for a screen of the given size, an empty frame is shown and the
   pixel clock started. 0 on success, -1 when the chip does not answer. */
int Vx_Hal_Start(int16_t width, int16_t height);

/* Memory and registers. */
void Vx_Hal_Write32(uint32_t address, uint32_t value);
uint32_t Vx_Hal_Read32(uint32_t address);
void Vx_Hal_WriteMemory(uint32_t address, const void *data, uint32_t size);
void Vx_Hal_ReadMemory(uint32_t address, void *data, uint32_t size);

/* The command ring. Words are collected and written in bursts; Flush writes
   what was collected, waiting for free space as needed. */
void Vx_Hal_Cmd(uint32_t word);
void Vx_Hal_CmdPair(int32_t low, int32_t high);
/* A NUL-terminated string, padded to whole words. */
void Vx_Hal_CmdString(const char *text);
/* Inline data, padded to whole words. */
void Vx_Hal_CmdData(const void *data, uint32_t size);
/* Writes the collected words; 0, or -1 after a fault or when the chip stopped
   answering. */
int Vx_Hal_CmdFlush(void);
/* Flushes and waits until the coprocessor has carried out every command. */
int Vx_Hal_CmdWait(void);
/* Flushes and waits until at most the last `words` words written are left
   to the coprocessor: after a list's swap command, with 1, until the list
   is complete and its swap asked for. */
int Vx_Hal_CmdWaitLeft(uint32_t words);
/* The ring offset the next word goes to (after a flush): where a command's
   results come back. */
uint32_t Vx_Hal_CmdOffset(void);
/* Reads a result word `index` words after the command that began at
   `offset`; call after Vx_Hal_CmdWait. */
uint32_t Vx_Hal_CmdResult(uint32_t offset, uint32_t index);
/* Checks the coprocessor for a fault: logs its message, resets it and
   returns -1; 0 when all is well. */
int Vx_Hal_CheckFault(void);
/* Counts the faults seen since the chip was opened. */
uint32_t Vx_Hal_FaultCount(void);

/* Touch: 1 while the screen is touched, with the position. */
int Vx_Hal_TouchRead(int16_t *x, int16_t *y);

/* Platform services. */
uint32_t Vx_Hal_Millis(void);
void Vx_Hal_Sleep(int milliseconds);
void Vx_Hal_LogError(const char *text);
void Vx_Hal_LogWarning(const char *text);
void Vx_Hal_LogMessage(const char *text);

/* The platform's SPI transport, used by the chip layer. */
void Vx_Hal_Platform_Select(void *device, int selected);
uint8_t Vx_Hal_Platform_Transfer(void *device, uint8_t data);
/* False once the device has stopped: waits then give up at once. */
int Vx_Hal_Platform_Alive(void *device);

#endif /* VX_HAL_H */

/* end of file */
