/*
 * The main of a desktop program around a generated application, for the
 * tests: frames arrive at the graphics callback, which also plays a short
 * script of touches by frame tick and writes the latest rendered frame at
 * given ticks as PPM files, then ends the output (which ends the program).
 *
 * Usage: GeneratedMain <script>
 * The script is a list of steps "tick:action", separated by commas:
 * "press X Y", "release", "save FILE", "end".
 */
#include "VX_Hal_Main.h"
#include "qb2xxemu.h"
#include "FrameCapture.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_STEPS 32

typedef struct
{
	int Tick;
	char Action[200];
} Step;

static Step s_Steps[MAX_STEPS];
static int s_StepCount;
static int s_NextStep;
static int s_Tick;

static int32_t OnFrameAndStep(QB2XXEMU_Emulator *emulator, void *context, int32_t output, const uint32_t *buffer,
	uint32_t hsize, uint32_t vsize, int32_t flags)
{
	(void)context;
	(void)output;
	KeepFrame(buffer, hsize, vsize, flags);
	++s_Tick;
	while (s_NextStep < s_StepCount && s_Steps[s_NextStep].Tick <= s_Tick)
	{
		const char *action = s_Steps[s_NextStep++].Action;
		int x, y;
		char path[200];
		if (sscanf(action, "press %d %d", &x, &y) == 2)
			QB2XXEMU_touchSetXY(emulator, 0, x, y, 1000);
		else if (strcmp(action, "release") == 0)
			QB2XXEMU_touchResetXY(emulator, 0);
		else if (sscanf(action, "save %199s", path) == 1)
			WriteFrame(path);
		else if (strcmp(action, "end") == 0)
			return 0;
	}
	return 1;
}

int main(int argc, char **argv)
{
	char *script;
	char *part;
	if (argc < 2)
	{
		fprintf(stderr, "usage: %s script\n", argv[0]);
		return 2;
	}
	script = argv[1];
	for (part = strtok(script, ","); part && s_StepCount < MAX_STEPS; part = strtok(0, ","))
	{
		Step *step = &s_Steps[s_StepCount];
		char *colon = strchr(part, ':');
		if (!colon)
			continue;
		*colon = 0;
		step->Tick = atoi(part);
		snprintf(step->Action, sizeof(step->Action), "%s", colon + 1);
		++s_StepCount;
	}
	return Vx_Hal_MainRun((void *)OnFrameAndStep, 0);
}
