#pragma once

// Every way the runner ends itself, in one place. The designer restarts the
// runner whatever the code; the codes tell the cases apart in its log and
// in tests. A compiled program's own exit() goes through the runner too
// (ProgramExit, its status reported as a log line first), so no status a
// program chooses can pass for one of these.
namespace RunnerExitCode {
enum : int {
    Normal = 0, // the event loop returned
    ConnectionLost = 3, // no designer connection (never made, closed, gone)
    MainThreadStalled = 4, // the main thread stopped stamping the heartbeat
    StopWatchdog = 5, // a stop did not finish in time: hard reset
    BadMessage = 6, // a message length broke the size rule
    ProgramExit = 7, // the compiled program called exit()
};
} // namespace RunnerExitCode
