#pragma once

#include <cstdint>

namespace qb2xxemu {

class System;

// The clock and the waits that pace the frame loop. The emulator uses the
// System's; tests give the loop a clock of their own.
class FrameTiming {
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

// The frame timing of an emulator: its System's clock and frame wait.
class SystemFrameTiming : public FrameTiming {
public:
    explicit SystemFrameTiming(System& system);
    int64_t nowMicros() override;
    void wait(int ms) override;
    bool consumeWake() override;
    void yield() override;

private:
    System& m_system;
};

} // namespace qb2xxemu
