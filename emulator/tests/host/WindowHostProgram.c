/* A desktop-style host program: nothing but qb2xxemu.h and libqb2xxemu.so,
 * and no graphics callback, so the emulator shows the chip's screen in its
 * own window. Its main callback draws a known picture (a dark blue-grey
 * clear colour, a red rectangle at the top left, a green one at the bottom
 * right, a white point in the middle) and then waits until the emulator
 * asks it to end: when the window is closed, or after the number of seconds
 * given as the first argument (default 30). Exit code 0 when the window was
 * closed and every emulator thread ended, 2 when the time ran out. */
#define _GNU_SOURCE
#include "qb2xxemu.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct Run
{
    int seconds;
    int timedOut;
} Run;

static void spiWrite(QB2XXEMU_Emulator* e, uint32_t address, const uint32_t* words, int count)
{
    int i, b;
    QB2XXEMU_chipSelect(e, 1);
    QB2XXEMU_transfer(e, (uint8_t)(0x80 | ((address >> 16) & 0x3F)));
    QB2XXEMU_transfer(e, (uint8_t)(address >> 8));
    QB2XXEMU_transfer(e, (uint8_t)address);
    for (i = 0; i < count; ++i)
        for (b = 0; b < 4; ++b)
            QB2XXEMU_transfer(e, (uint8_t)(words[i] >> (8 * b)));
    QB2XXEMU_chipSelect(e, 0);
}

static void writeWord(QB2XXEMU_Emulator* e, uint32_t address, uint32_t value)
{
    spiWrite(e, address, &value, 1);
}

static uint32_t cmd(uint32_t opcode, uint32_t fields)
{
    return (opcode << 24) | (fields & 0xFFFFFF);
}

static uint32_t vertexInt(uint32_t x, uint32_t y)
{
    return 0x80000000u | (x << 21) | (y << 12);
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Threads of the emulator still running, besides the caller's own thread
 * (which ran the frame loop under the emulator's name). */
static int emulatorThreads(void)
{
    char self[32];
    int count = 0;
    struct dirent* entry;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return -1;
    snprintf(self, sizeof self, "%ld", (long)getpid());
    while ((entry = readdir(dir)) != NULL) {
        char path[300];
        char name[64] = "";
        FILE* comm;
        if (entry->d_name[0] == '.' || strcmp(entry->d_name, self) == 0)
            continue;
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", entry->d_name);
        comm = fopen(path, "r");
        if (!comm)
            continue;
        if (fgets(name, sizeof name, comm) && strncmp(name, "VX1XXEMU", 8) == 0) {
            fprintf(stderr, "left running: %s", name);
            ++count;
        }
        fclose(comm);
    }
    closedir(dir);
    return count;
}

static void onMain(QB2XXEMU_Emulator* e, void* context)
{
    Run* run = (Run*)context;
    const uint32_t list[] = {
        cmd(2, 0x203040), /* clear colour */
        cmd(38, 7), /* clear */
        cmd(4, 0xFF0000), /* red */
        cmd(31, 9), /* rectangles */
        vertexInt(20, 20), vertexInt(120, 80), cmd(4, 0x00FF00), /* green */
        vertexInt(360, 192), vertexInt(460, 252), cmd(4, 0xFFFFFF), /* white */
        cmd(13, 160), /* point radius 10 pixels */
        cmd(31, 2), /* points */
        vertexInt(240, 136), cmd(0, 0), /* end */
    };
    const double start = now();
    struct timespec pause = {0, 10 * 1000 * 1000};

    spiWrite(e, 0x300000, list, (int)(sizeof list / sizeof list[0]));
    writeWord(e, 0x302070, 5); /* pixel clock: frames run */
    writeWord(e, 0x302054, 2); /* show the list */
    printf("picture shown\n");
    fflush(stdout);

    while (QB2XXEMU_isRunning(e)) {
        if (now() - start > run->seconds) {
            run->timedOut = 1;
            QB2XXEMU_stop(e);
            break;
        }
        nanosleep(&pause, NULL);
    }
}

int main(int argc, char** argv)
{
    QB2XXEMU_EmulatorParameters params;
    QB2XXEMU_Emulator* emulator = NULL;
    Run run;
    int threads;

    run.seconds = argc > 1 ? atoi(argv[1]) : 30;
    run.timedOut = 0;
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &params, 0x815);
    params.flags = QB2XXEMU_FLAGS_DEFAULT;
    params.mainCallback = onMain;
    params.userContext = &run;
    /* Returns when the main callback has returned and the emulator's
     * threads have ended. */
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &emulator, &params);
    if (!emulator) {
        fprintf(stderr, "no emulator\n");
        return 1;
    }
    QB2XXEMU_destroy(emulator);
    threads = emulatorThreads();
    if (threads != 0) {
        fprintf(stderr, "%d emulator threads left\n", threads);
        return 1;
    }
    printf(run.timedOut ? "time ran out\n" : "window closed\n");
    return run.timedOut ? 2 : 0;
}
