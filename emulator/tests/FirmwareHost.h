#pragma once

#include "FirmwareTarget.h"
#include "TestCoprocessor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A host program in miniature for the built-in firmware: it writes command
// words into the ring the way a host does (waiting for free space), and
// steps the coprocessor, on the calling thread, until the ring is idle.
class FirmwareHost : public FirmwareTarget
{
public:
    explicit FirmwareHost(int mode = 0x815)
        : c(mode)
    { }

    // Lets the firmware run its start-up; it then waits for the ring.
    void start() { c.cop->runInstructions(200000); }

    uint8_t* ram() override { return memory().ram(); }
    const uint32_t* shownList() override { return memory().displayList(); }
    void write32(uint32_t address, uint32_t value) override { memory().hostWrite32(address, value); }
    uint32_t execute(const std::vector<uint32_t>& words) override { return execute(words, 50000000); }
    void resetCoprocessor() override
    {
        memory().hostWrite32(map().REG_COPRO_RESET, 1);
        c.cop->step();
        memory().hostWrite32(map().REG_COPRO_RESET, 0);
        start();
    }

    qb2xxemu::Memory& memory() override { return c.memory(); }
    const qb2xxemu::ChipMap& map() const { return c.map(); }
    qb2xxemu::Coprocessor& coprocessor() { return *c.cop; }
    int generation() const { return c.generation; }

    uint32_t readOffset() { return memory().load32(map().REG_RING_READ_OFFSET); }
    uint32_t writeOffset() { return memory().load32(map().REG_RING_WRITE_OFFSET); }
    bool idle() { return readOffset() == writeOffset(); }
    bool faulted() { return readOffset() == 0xFFF; }

    // Runs the coprocessor until the ring is idle or faulted, at most budget
    // instructions; true when it got there.
    bool runUntilIdle(uint64_t budget = 50000000)
    {
        while (budget > 0) {
            if (idle() || faulted())
                return true;
            const uint64_t n = std::min<uint64_t>(budget, 2000);
            c.cop->runInstructions(n);
            budget -= n;
        }
        return idle() || faulted();
    }

    // Writes the words from the current write offset on (wrapping in the
    // ring), running the coprocessor whenever the ring is full, then runs
    // until the ring is idle. Returns the ring offset of the first word.
    uint32_t execute(const std::vector<uint32_t>& words, uint64_t budget)
    {
        const uint32_t first = writeOffset();
        size_t i = 0;
        while (i < words.size() && budget > 0) {
            uint32_t write = writeOffset();
            uint32_t freeSpace = 0xFFC - ((write - readOffset()) & 0xFFF);
            if (faulted())
                break;
            if (freeSpace == 0) {
                c.cop->runInstructions(1000);
                budget = budget > 1000 ? budget - 1000 : 0;
                continue;
            }
            while (freeSpace >= 4 && i < words.size()) {
                memory().hostWrite32(map().RAM_COMMAND + write, words[i++]);
                write = (write + 4) & 0xFFF;
                freeSpace -= 4;
            }
            memory().hostWrite32(map().REG_RING_WRITE_OFFSET, write);
        }
        runUntilIdle(budget);
        return first;
    }

    TestCoprocessor c;
};
