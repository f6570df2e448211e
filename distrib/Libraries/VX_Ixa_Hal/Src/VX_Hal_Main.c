/*
 * The program's main loop for the platforms that run the chip in the
 * emulator (the live simulation and the desktop program).
 *
 * main starts an emulator whose main callback runs the application: it
 * reports the emulator, starts the chip, then loops over frames while the
 * program is to run, and stops the emulator, which ends the run.
 */
#include "VX_Hal_Main.h"

#include "VX_Gpu.h"
#include "VX_Hal.h"
#include "Vx_Kro_Theme.h"
#include "Vx_Kro_Timer.h"
#include "Vx_Kro_Widget.h"

#ifndef VX500_PLATFORM

#include "qb2xxemu.h"

/* The chip of the build target: named by VX_EMULATOR_MODE, or by the
   definition of a generic target; the QB215 when there is none. */
#ifndef VX_EMULATOR_MODE
#if defined(VX100_GENERIC)
#define VX_EMULATOR_MODE QB2XXEMU_MODE_VX100
#elif defined(VX110_GENERIC)
#define VX_EMULATOR_MODE QB2XXEMU_MODE_VX110
#elif defined(VX111_GENERIC)
#define VX_EMULATOR_MODE QB2XXEMU_MODE_VX111
#else
#define VX_EMULATOR_MODE QB2XXEMU_MODE_QB215
#endif
#endif

extern vx_int16_t VX_DispWidth;
extern vx_int16_t VX_DispHeight;

int32_t Vx_Hal_EmulatorMode(void)
{
	return VX_EMULATOR_MODE;
}

int Vx_Hal_Frame(void)
{
	static int16_t s_LastX;
	static int16_t s_LastY;
	Vx_Kro_Theme *theme = Vx_Kro_Theme_GetCurrent();
	int16_t x = s_LastX;
	int16_t y = s_LastY;
	int const pressed = Vx_Hal_TouchRead(&x, &y);
	int result;
	s_LastX = x;
	s_LastY = y;
	Vx_Kro_Touch_Dispatch(pressed, x, y);
	Vx_Kro_Timer_Process(Vx_Hal_Millis());
	Vx_Hal_Platform_AppUpdate();
	Vx_Hal_Cmd(CMD_LIST_START);
	Vx_Hal_Cmd(CMD_RESET_STATE);
	Vx_Hal_Cmd(DL_CLEAR_RGB(theme->ClearColor));
	Vx_Hal_Cmd(DL_CLEAR_TAG(0));
	Vx_Hal_Cmd(DL_CLEAR(1, 1, 1));
	Vx_Hal_Platform_AppRender();
	Vx_Kro_Overlay_Render();
	Vx_Hal_Cmd(DL_DISPLAY());
	Vx_Hal_Cmd(CMD_LIST_SWAP);
	/* Once only the swap is left, the list is complete: the platform may
	   note how long the frame took. The swap itself waits for the display's
	   next vertical sync. */
	result = Vx_Hal_CmdWaitLeft(1u);
	Vx_Hal_Platform_ListComplete();
	if (result == 0)
		result = Vx_Hal_CmdWait();
	Vx_Hal_Platform_AppIdle();
	return result;
}

static int Vx_Hal_Main__Running(void *device)
{
	return Vx_Hal_Platform_Running() && Vx_Hal_Platform_Alive(device);
}

void Vx_Hal_MainLoop(void *device)
{
	Vx_Hal_Open(device, Vx_Hal_EmulatorMode());
	Vx_Kro_GAlloc_Reset(Vx_Hal_Map->RamGSize);
	Vx_Kro_BitmapHandle_Reset();
	if (Vx_Hal_Start(VX_DispWidth, VX_DispHeight) == 0)
	{
		Vx_Kro_Timer_Process(Vx_Hal_Millis());
		Vx_Hal_Platform_AppStart();
		while (Vx_Hal_Main__Running(device))
			Vx_Hal_Frame();
		Vx_Hal_Platform_AppEnd();
	}
	Vx_Kro_Timer_CancelGlobal();
	Vx_Hal_Close();
}

static void Vx_Hal_Main__Callback(QB2XXEMU_Emulator *emulator, void *userContext)
{
	(void)userContext;
	Vx_Hal_Platform_Ready(emulator);
	Vx_Hal_MainLoop(emulator);
	/* The run returns once the emulator stops. */
	QB2XXEMU_stop(emulator);
}

int Vx_Hal_MainRun(void *graphicsCallback, void *userContext)
{
	QB2XXEMU_EmulatorParameters parameters;
	QB2XXEMU_Emulator *emulator = 0;
	QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &parameters, Vx_Hal_EmulatorMode());
	parameters.flags |= QB2XXEMU_FLAG_COPROCESSOR;
	parameters.mainCallback = Vx_Hal_Main__Callback;
	parameters.graphicsCallback = (QB2XXEMU_GraphicsCallback)graphicsCallback;
	parameters.userContext = userContext;
	QB2XXEMU_run(QB2XXEMU_VERSION_API, &emulator, &parameters);
	if (!emulator)
	{
		/* A start refused while the program is being asked to end (the
		   designer stopping it to run it anew) is no error to report. */
		if (Vx_Hal_Platform_Running())
			Vx_Hal_LogError("The emulator could not be started");
		return 1;
	}
	QB2XXEMU_destroy(emulator);
	return 0;
}

#ifndef VX_KRO_NO_MAIN
int main(int argc, char **argv)
{
	(void)argc;
	(void)argv;
	return Vx_Hal_MainRun(0, 0);
}
#endif

#endif /* VX500_PLATFORM */

/* end of file */
