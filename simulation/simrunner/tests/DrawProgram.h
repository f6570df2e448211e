#pragma once

// A program that draws through the chip's command ring: it clears the
// screen to one colour, starts the pixel clock and then loops until the
// runner asks it to stop. WIDTH, HEIGHT, COLOR and DIVISOR are defined by
// the test (globalDefinitions); EXTRA, when defined, is one more
// display-list word before the end of the list.
inline char const drawProgram[] = R"(
#include <stdio.h>
#ifndef EXTRA
#define EXTRA 0x04000000
#endif
static void wr(QB2XXEMU_Emulator *e, unsigned a, unsigned v) {
    QB2XXEMU_chipSelect(e, 1);
    QB2XXEMU_transfer(e, 0x80 | ((a >> 16) & 0x3F)); QB2XXEMU_transfer(e, a >> 8); QB2XXEMU_transfer(e, a);
    for (int i = 0; i < 4; ++i) QB2XXEMU_transfer(e, v >> (8 * i));
    QB2XXEMU_chipSelect(e, 0);
}
static unsigned rd(QB2XXEMU_Emulator *e, unsigned a) {
    unsigned v = 0;
    QB2XXEMU_chipSelect(e, 1);
    QB2XXEMU_transfer(e, (a >> 16) & 0x3F); QB2XXEMU_transfer(e, a >> 8); QB2XXEMU_transfer(e, a);
    QB2XXEMU_transfer(e, 0);
    for (int i = 0; i < 4; ++i) v |= (unsigned)QB2XXEMU_transfer(e, 0) << (8 * i);
    QB2XXEMU_chipSelect(e, 0);
    return v;
}
int main(void) {
    QB2XXEMU_EmulatorParameters p;
    QB2XXEMU_Emulator *e = 0;
    unsigned commands[6] = {0xFFFFFF00, 0x02000000 | COLOR, 0x26000007, EXTRA, 0x00000000, 0xFFFFFF01};
    unsigned w;
    int i;
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, QB2XXEMU_MODE_QB215);
    p.flags = QB2XXEMU_FLAG_COPROCESSOR | QB2XXEMU_FLAG_KEYBOARD | QB2XXEMU_FLAG_MOUSE;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &e, &p);
    if (!e) return 2;
    Vx_MainReady__KRO(e);
    wr(e, 0x302034, WIDTH);
    wr(e, 0x302048, HEIGHT);
    while (Vx_Main__Running__KRO() && rd(e, 0x3020F8) != rd(e, 0x3020FC)) Vx_Sleep__KRO(1);
    w = rd(e, 0x3020FC);
    for (i = 0; i < 6; ++i) wr(e, 0x308000 + ((w + 4 * i) & 0xFFF), commands[i]);
    wr(e, 0x3020FC, (w + 24) & 0xFFF);
    wr(e, 0x302070, DIVISOR);
    LogMessage__KRO("drawing");
    {
        unsigned seen = rd(e, 0x302124);
        while (Vx_Main__Running__KRO()) {
            Vx_Main__Update__KRO();
#ifdef WATCH_TOUCH
            unsigned now = rd(e, 0x302124);
            if (now != seen) {
                char line[32];
                snprintf(line, sizeof line, "touch %08x", now);
                LogMessage__KRO(line);
                seen = now;
            }
#endif
            Vx_Sleep__KRO(1);
        }
    }
    QB2XXEMU_destroy(e);
    return 0;
}
)";
