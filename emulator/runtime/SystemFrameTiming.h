#pragma once

#include "runtime/FrameTiming.h"

namespace qb2xxemu {

class System;

// The frame timing of an emulator: its System's clock and frame wait.
class SystemFrameTiming : public FrameTiming
{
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
