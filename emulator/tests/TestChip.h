#pragma once

#include "core/Memory.h"
#include "core/SpiInterface.h"
#include "core/System.h"
#include "core/ThreadState.h"
#include "core/Touch.h"

#include <memory>
#include <mutex>
#include <string>

// One emulated chip's memory with its touch and SPI interface, wired the way
// the emulator wires them, for tests of the access paths.
struct TestChip
{
    explicit TestChip(
        int mode = 0x815, const std::string& romPath = std::string(), const std::string& otpPath = std::string())
    {
        memory = std::make_unique<qb2xxemu::Memory>(
            system, mode, frameLock, mcuThread, coprocessorThread, romPath, otpPath);
        touch = std::make_unique<qb2xxemu::Touch>(system, mode, *memory);
        memory->setTouch(touch.get());
        spi = std::make_unique<qb2xxemu::SpiInterface>(*memory);
    }

    ~TestChip() { memory->setTouch(nullptr); }

    const qb2xxemu::ChipMap& map() const { return memory->map(); }
    uint32_t word(uint32_t address) const { return memory->load32(address); }

    qb2xxemu::System system;
    std::mutex frameLock;
    qb2xxemu::ThreadState mcuThread;
    qb2xxemu::ThreadState coprocessorThread;
    std::unique_ptr<qb2xxemu::Memory> memory;
    std::unique_ptr<qb2xxemu::Touch> touch;
    std::unique_ptr<qb2xxemu::SpiInterface> spi;
};
