/* A host program that uses nothing but qb2xxemu.h and libqb2xxemu.so: for
 * every chip mode it starts an emulator, writes a display list over SPI
 * (clear colour, a rectangle, a point), swaps, and checks pixels of the frame
 * the graphics callback receives; stop and destroy must end every thread of
 * the emulator. Third-generation chips get the flash device library found
 * beside the emulator library. Exit code 0 when everything holds. */
#define _GNU_SOURCE
#include "qb2xxemu.h"

#include <dirent.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define WIDTH 480
#define HEIGHT 272

/* Shared by onFrame, which fills it, and runMode, which waits on it. The mutex guards the result,
   and found tells that the other fields are valid. */
typedef struct Frames
{
    pthread_mutex_t mutex;
    pthread_cond_t arrived;
    int wanted; /* frame flags the test waits for */
    int found; /* a frame with those flags arrived */
    uint32_t pixels[3];
    uint32_t hsize, vsize;
} Frames;

/* Keeps the first frame that has all wanted flags and ignores later ones, so the result stays
   fixed once found is set. It copies three pixels and does not keep the buffer pointer. */
static int32_t onFrame(QB2XXEMU_Emulator* emulator, void* context, int32_t output, const uint32_t* buffer,
    uint32_t hsize, uint32_t vsize, int32_t frameFlags)
{
    Frames* frames = (Frames*)context;
    (void)emulator;
    pthread_mutex_lock(&frames->mutex);
    if (!frames->found && output && (frameFlags & frames->wanted) == frames->wanted) {
        frames->hsize = hsize;
        frames->vsize = vsize;
        frames->pixels[0] = buffer[5 * hsize + 5]; /* the clear colour */
        frames->pixels[1] = buffer[25 * hsize + 30]; /* inside the rectangle */
        frames->pixels[2] = buffer[100 * hsize + 100]; /* the point's centre */
        frames->found = 1;
        pthread_cond_signal(&frames->arrived);
    }
    pthread_mutex_unlock(&frames->mutex);
    return 1;
}

/* Sends a three-byte address, high byte first, with the top bits 10 marking a write, then each
   word low byte first. Address 0x302054 goes out as B0 20 54. Chip select must frame the whole
   transfer, because the words after the first rely on the chip advancing the address. */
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

static uint32_t spiRead32(QB2XXEMU_Emulator* e, uint32_t address)
{
    uint32_t value = 0;
    int b;
    QB2XXEMU_chipSelect(e, 1);
    QB2XXEMU_transfer(e, (uint8_t)((address >> 16) & 0x3F));
    QB2XXEMU_transfer(e, (uint8_t)(address >> 8));
    QB2XXEMU_transfer(e, (uint8_t)address);
    /* A read has one dummy byte between address and data. Without it, value would be put together
       one byte out of step. */
    QB2XXEMU_transfer(e, 0);
    for (b = 0; b < 4; ++b)
        value |= (uint32_t)QB2XXEMU_transfer(e, 0) << (8 * b);
    QB2XXEMU_chipSelect(e, 0);
    return value;
}

static void writeWord(QB2XXEMU_Emulator* e, uint32_t address, uint32_t value)
{
    spiWrite(e, address, &value, 1);
}

/* Threads of this process whose names begin with the emulator's prefix. */
static int emulatorThreads(void)
{
    int count = 0;
    struct dirent* entry;
    /* Linux lists one directory per thread of the process here. */
    DIR* dir = opendir("/proc/self/task");
    /* A failure to look is not a count of zero: the caller takes -1 as a failed check. */
    if (!dir)
        return -1;
    while ((entry = readdir(dir)) != NULL) {
        char path[300];
        char name[64] = "";
        FILE* comm;
        if (entry->d_name[0] == '.')
            continue;
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", entry->d_name);
        comm = fopen(path, "r");
        /* A thread may end between the listing and this open, and then it no longer counts. */
        if (!comm)
            continue;
        if (fgets(name, sizeof name, comm) && strncmp(name, "VX1XXEMU", 8) == 0)
            ++count;
        fclose(comm);
    }
    closedir(dir);
    return count;
}

/* The opcode takes the top byte and the fields the lower 24 bits: cmd(4, 0xFF0000) is 0x04FF0000. */
static uint32_t cmd(uint32_t opcode, uint32_t fields)
{
    return (opcode << 24) | (fields & 0xFFFFFF);
}

/* x starts at bit 21 and y at bit 12, nine bits each, so both must stay below 512. (100, 100)
   gives 0x8C864000. */
static uint32_t vertexInt(uint32_t x, uint32_t y)
{
    return 0x80000000u | (x << 21) | (y << 12);
}

/* Runs one chip from creation to destruction and returns the number of failed checks. Most
   failures are counted and the run goes on; only a missing emulator ends it early. */
static int runMode(int32_t mode)
{
    /* These three modes share one memory map, and the other modes use the second. */
    const int first = mode == 0 || mode == 0x800 || mode == 0x801;
    const uint32_t ramDl = first ? 0x100000 : 0x300000;
    const uint32_t regIdent = first ? 0x102400 : 0x302000;
    const uint32_t regSwap = first ? 0x102450 : 0x302054;
    const uint32_t regDivisor = first ? 0x10246C : 0x302070;
    const uint32_t list[] = {
        cmd(2, 0x102030), /* clear colour */
        cmd(15, 0xFF), /* clear alpha */
        cmd(38, 7), /* clear colour, stencil, tag */
        cmd(4, 0xFF0000), /* red */
        cmd(31, 9), /* rectangles */
        vertexInt(10, 10), vertexInt(50, 40), cmd(4, 0x00FF00), /* green */
        cmd(13, 64), /* point radius 4 pixels */
        cmd(31, 2), /* points */
        vertexInt(100, 100), cmd(0, 0), /* end */
    };
    QB2XXEMU_EmulatorParameters params;
    QB2XXEMU_Emulator* emulator = NULL;
    QB2XXEMU_Flash* flash = NULL;
    Frames frames;
    struct timespec deadline;
    int failures = 0;
    int waited = 0;

    memset(&frames, 0, sizeof frames);
    pthread_mutex_init(&frames.mutex, NULL);
    pthread_cond_init(&frames.arrived, NULL);
    /* Set before the emulator starts, since onFrame may run as soon as it does. Requiring all
       three flags passes over frames shown before the swap. */
    frames.wanted = QB2XXEMU_FRAME_CHANGED | QB2XXEMU_FRAME_SWAPPED | QB2XXEMU_FRAME_COMPLETE;

    /* Fills the whole structure, so the settings below must come after it. */
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &params, mode);
    params.flags = QB2XXEMU_FLAG_COPROCESSOR | QB2XXEMU_FLAG_MULTITHREAD;
    params.reduceGraphicsThreads = -1; /* at least two render threads */
    params.graphicsCallback = onFrame;
    params.userContext = &frames;
    if (mode == 0x815 || mode == 0x816) {
        QB2XXEMU_FlashParameters flashParams;
        QB2XXEMU_Flash_defaults(QB2XXEMU_VERSION_API, &flashParams);
        flash = QB2XXEMU_Flash_create(QB2XXEMU_VERSION_API, &flashParams);
        if (!flash || QB2XXEMU_Flash_size(flash) != 0x800000) {
            fprintf(stderr, "mode %#x: no flash device\n", mode);
            ++failures;
        }
        params.flash = flash;
    }
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &emulator, &params);
    if (!emulator) {
        fprintf(stderr, "mode %#x: no emulator\n", mode);
        return 1;
    }
    if (!QB2XXEMU_isRunning(emulator) || spiRead32(emulator, regIdent) != 0x7C) {
        fprintf(stderr, "mode %#x: the chip does not answer\n", mode);
        ++failures;
    }

    /* The list must be complete in memory before the swap at the end asks for it to be shown. */
    spiWrite(emulator, ramDl, list, (int)(sizeof list / sizeof list[0]));
    writeWord(emulator, regDivisor, 5);
    writeWord(emulator, regSwap, 2);

    /* A condition variable with default attributes measures its deadline on this clock. */
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 10;
    pthread_mutex_lock(&frames.mutex);
    /* The loop absorbs spurious wakeups and ends on a timeout. Testing found first means that a
       frame which arrived before the lock is not waited for again. */
    while (!frames.found && waited == 0)
        waited = pthread_cond_timedwait(&frames.arrived, &frames.mutex, &deadline);
    pthread_mutex_unlock(&frames.mutex);

    if (!frames.found) {
        fprintf(stderr, "mode %#x: no swapped frame arrived\n", mode);
        ++failures;
    } else {
        /* Pixels carry full alpha above the colour, so the clear colour 0x102030 arrives as
           0xFF102030. The fields can be read without the lock, as onFrame no longer writes them
           once found is set. */
        const uint32_t expected[3] = {0xFF102030u, 0xFFFF0000u, 0xFF00FF00u};
        int i;
        if (frames.hsize != WIDTH || frames.vsize != HEIGHT) {
            fprintf(stderr, "mode %#x: frame of %ux%u\n", mode, frames.hsize, frames.vsize);
            ++failures;
        }
        for (i = 0; i < 3; ++i) {
            if (frames.pixels[i] != expected[i]) {
                fprintf(stderr, "mode %#x: pixel %d is %08x, not %08x\n", mode, i, frames.pixels[i], expected[i]);
                ++failures;
            }
        }
    }
    /* Word 3 is the command for red. It is read while the emulator still exists, as the pointer
       belongs to it. */
    if (QB2XXEMU_getDisplayList(emulator)[3] != list[3]) {
        fprintf(stderr, "mode %#x: the shown display list is not the one written\n", mode);
        ++failures;
    }

    /* Stop comes first so that the handle can still be asked whether it runs. The flash device
       goes after the emulator that was given it. */
    QB2XXEMU_stop(emulator);
    if (QB2XXEMU_isRunning(emulator)) {
        fprintf(stderr, "mode %#x: still running after the stop\n", mode);
        ++failures;
    }
    QB2XXEMU_destroy(emulator);
    QB2XXEMU_Flash_destroy(flash);
    /* Counted after each mode, so that a leftover thread is reported for the mode that left it. */
    if (emulatorThreads() != 0) {
        fprintf(stderr, "mode %#x: %d emulator threads left\n", mode, emulatorThreads());
        ++failures;
    }
    /* Only now can no callback use the condition and the mutex. */
    pthread_cond_destroy(&frames.arrived);
    pthread_mutex_destroy(&frames.mutex);
    return failures;
}

int main(void)
{
    const int32_t modes[] = {0, 0x800, 0x801, 0x810, 0x811, 0x812, 0x813, 0x815, 0x816};
    int failures = 0;
    size_t i;
    /* Compares 33 characters, the first line with its newline, so any text after it is free to
       differ. */
    if (strncmp(QB2XXEMU_version(), "QB2XX Emulator Library v3.11.0.1\n", 33) != 0) {
        fprintf(stderr, "unexpected banner\n");
        ++failures;
    }
    /* Every mode runs even after a failure, so one run reports them all. */
    for (i = 0; i < sizeof modes / sizeof modes[0]; ++i)
        failures += runMode(modes[i]);
    if (failures == 0)
        printf("all modes passed\n");
    /* The count is reduced to 0 or 1 because an exit status keeps only eight bits, and 256
       failures would read as success. */
    return failures == 0 ? 0 : 1;
}
