#pragma once

#include <cstdint>

namespace qb2xxemu {

// The clock and the waits that pace the frame loop. The emulator uses the
// System's; tests give the loop a clock of their own.
class FrameTiming
{
public:
    virtual ~FrameTiming() = default;
    // Microseconds on a steady clock.
    virtual int64_t nowMicros() = 0;
    // Waits up to ms milliseconds; a wake ends the wait early.
    virtual void wait(int ms) = 0;
    // Whether a snapshot request woke the loop since the last call.
    virtual bool consumeWake() = 0;
    // Gives the processor to another thread once.
    virtual void yield() = 0;
};

} // namespace qb2xxemu
