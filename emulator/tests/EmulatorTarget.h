#pragma once

#include "FirmwareTarget.h"
#include "qb2xxemu.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qb2xxemu {
struct ChipMap;
class Memory;
} // namespace qb2xxemu

// A running emulator, made and driven through the public C interface: the
// test's thread plays the host (SPI transfers), the firmware runs on the
// emulator's coprocessor thread, and frames arrive through the graphics
// callback.
class EmulatorTarget : public FirmwareTarget
{
public:
    explicit EmulatorTarget(int mode, uint32_t flags = QB2XXEMU_FLAG_COPROCESSOR);
    ~EmulatorTarget() override;
    EmulatorTarget(const EmulatorTarget&) = delete;
    EmulatorTarget& operator=(const EmulatorTarget&) = delete;

    QB2XXEMU_Emulator* emulator() const { return m_emulator; }
    const qb2xxemu::ChipMap& map() const { return *m_map; }

    uint8_t* ram() override;
    const uint32_t* shownList() override;
    qb2xxemu::Memory& memory() override;
    void write32(uint32_t address, uint32_t value) override;
    uint32_t read32(uint32_t address);
    uint32_t execute(const std::vector<uint32_t>& words) override;
    void resetCoprocessor() override;

    // Writes the words into the ring without waiting for them to run; the
    // time of the last write is kept.
    void send(const std::vector<uint32_t>& words);
    // Waits until the ring is idle or faulted; false on the timeout.
    bool waitIdle(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
    std::chrono::steady_clock::time_point lastWrite() const { return m_lastWrite; }

    // Waits for a frame rendered after the given number of frames; copies it.
    bool waitFrame(int after, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    int renderedFrames();

private:
    static int32_t onFrame(QB2XXEMU_Emulator*, void* context, int32_t output, const uint32_t* buffer, uint32_t hsize,
        uint32_t vsize, int32_t flags);

    QB2XXEMU_Emulator* m_emulator = nullptr;
    const qb2xxemu::ChipMap* m_map = nullptr;
    std::chrono::steady_clock::time_point m_lastWrite;

    std::mutex m_mutex;
    std::condition_variable m_frameArrived;
    int m_rendered = 0;
    std::vector<uint32_t> m_frame;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};
