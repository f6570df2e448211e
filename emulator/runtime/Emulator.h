#pragma once

#include <cstdint>

// The emulator interface behind the C functions of qb2xxemu.h: one emulated
// chip, which the C functions reach through these operations only. The
// chip-generation builds implement it (ChipEmulator).
namespace QB2XXEMU {

class Emulator
{
public:
    virtual ~Emulator() = default;
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
    virtual uint8_t transfer(uint8_t data) = 0;
    virtual void cs(bool selected) = 0;
    virtual bool hasInterrupt() = 0;
    virtual void touchSetXY(int idx, int x, int y, int pressure) = 0;
    virtual void touchResetXY(int idx) = 0;
    virtual uint8_t* getRam() = 0;
    virtual uint32_t* getDisplayList() = 0;
    virtual void poke() = 0;
    virtual int* getDisplayListCoprocessorWrites() = 0;
    virtual void clearDisplayListCoprocessorWrites() = 0;
    virtual bool getDebugLimiterEffective() = 0;
    virtual int getDebugLimiterIndex() = 0;
    virtual void setDebugLimiter(int limiter) = 0;
    virtual void processTrace(int* result, int* size, uint32_t x, uint32_t y, uint32_t hsize) = 0;
};

} // namespace QB2XXEMU
