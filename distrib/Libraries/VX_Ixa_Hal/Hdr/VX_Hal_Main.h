/*
 * The program's main loop: starts the emulated chip, then runs the
 * application's frames until the program is asked to stop. Each platform
 * flavour brings the program's main and the hooks the loop calls.
 */
#ifndef VX_HAL_MAIN_H
#define VX_HAL_MAIN_H

#include <stdint.h>

/* The chip mode the program starts its emulator in (a build target sets it
   with the definition VX_EMULATOR_MODE). */
int32_t Vx_Hal_EmulatorMode(void);

/* One frame: touches, timers, the application's update, its drawing into a
   new display list, the swap, its idle work. 0, or -1 when the chip failed
   the frame. */
int Vx_Hal_Frame(void);

/* Runs the application on the chip reached through `device` until the
   program is asked to stop: chip start-up, the application's start,
   frames, its end. */
void Vx_Hal_MainLoop(void *device);

/* Starts an emulator and runs the loop on it. With a graphics callback
   (QB2XXEMU_GraphicsCallback) the frames go to it, and returning 0 from it
   ends the program; without, they go to the emulator's own window. Returns
   the program's exit code. */
int Vx_Hal_MainRun(void *graphicsCallback, void *userContext);

/* The platform's side of the loop. */
void Vx_Hal_Platform_Ready(void *device);
int Vx_Hal_Platform_Running(void);
void Vx_Hal_Platform_AppStart(void);
void Vx_Hal_Platform_AppUpdate(void);
void Vx_Hal_Platform_AppRender(void);
/* The frame's display list is complete and its swap asked for. */
void Vx_Hal_Platform_ListComplete(void);
void Vx_Hal_Platform_AppIdle(void);
void Vx_Hal_Platform_AppEnd(void);

#endif /* VX_HAL_MAIN_H */

/* end of file */
