#pragma once

#include "qb2xxemu.h"

struct TCCState;

// The thirty symbols every compiled program is linked against: fifteen
// emulator functions (the run and destroy ones wrapped), the main-loop
// hooks, logging, sleeping, standard output and the data-folder fopen; exit
// and its kin; and the callbacks the run wrapper puts into every emulator
// the program starts.
namespace HostSymbols {

void addTo(TCCState* state);

// The graphics callback of every emulator the program runs.
int32_t graphicsCallback(QB2XXEMU_Emulator* emulator, void* userContext, int32_t output, uint32_t const* buffer,
    uint32_t hsize, uint32_t vsize, int32_t frameFlags);

// The log callback of every emulator the program runs: messages are
// dropped, errors and warnings go out with source "RUN", each distinct line
// once per frame. Never waits for the simulation lock.
void emulatorLog(QB2XXEMU_Emulator* emulator, void* userContext, int32_t type, char const* message);

// A run-time error of the runner itself ("RUN", error).
void reportRuntimeError(char const* text);

// Ends the current frame of the emulator log filter: the repeated lines go
// out with their counts.
void flushRepeatedEmulatorLines();

} // namespace HostSymbols
