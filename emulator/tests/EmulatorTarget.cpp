/*
 * Plays the host of a running emulator: commands go over SPI into a 4 KB ring, the write offset
 * tells the firmware how far it may read, and the read offset tells the host how far it got.
 * Finished frames come in through a callback, which stores the latest one under a mutex and wakes
 * waitFrame. A read offset of 0xFFF marks a firmware fault and ends the waits on the ring early.
 */
#include "EmulatorTarget.h"

#include "HostSpi.h"
#include "core/ChipMap.h"
#include "core/Memory.h"
#include "runtime/ChipEmulator.h"

#include <thread>

using namespace std::chrono_literals;

EmulatorTarget::EmulatorTarget(int mode, uint32_t flags)
{
    qb2xxemu::Generation generation = qb2xxemu::Generation::Third;
    qb2xxemu::ChipMap::generationForMode(mode, generation);
    m_map = &qb2xxemu::ChipMap::forGeneration(generation);
    QB2XXEMU_EmulatorParameters p;
    // Fills the whole structure first, so the fields set below have to come after it.
    QB2XXEMU_defaults(QB2XXEMU_VERSION_API, &p, mode);
    p.flags = flags;
    p.graphicsCallback = &EmulatorTarget::onFrame;
    p.userContext = this;
    QB2XXEMU_run(QB2XXEMU_VERSION_API, &m_emulator, &p);
    // The firmware's start-up: it resets its list offset and then waits.
    waitIdle(5000ms);
    // Equal offsets may also be seen before the firmware has finished starting, so idleness alone
    // is not enough here.
    std::this_thread::sleep_for(20ms);
}

EmulatorTarget::~EmulatorTarget()
{
    // Runs before the mutex and the condition variable are destroyed, so both still exist while
    // the emulator shuts down.
    if (m_emulator)
        QB2XXEMU_destroy(m_emulator);
}

int32_t EmulatorTarget::onFrame(
    QB2XXEMU_Emulator*, void* context, int32_t, const uint32_t* buffer, uint32_t hsize, uint32_t vsize, int32_t flags)
{
    EmulatorTarget& self = *static_cast<EmulatorTarget*>(context);
    // Only changed frames count, so waitFrame is not woken by a repeat. Counter, size and pixels
    // change under one lock and stay consistent.
    if (flags & QB2XXEMU_FRAME_CHANGED) {
        std::lock_guard<std::mutex> lock(self.m_mutex);
        ++self.m_rendered;
        self.m_width = hsize;
        self.m_height = vsize;
        self.m_frame.assign(buffer, buffer + size_t{hsize} * vsize);
        self.m_frameArrived.notify_all();
    }
    return 1;
}

uint8_t* EmulatorTarget::ram()
{
    return QB2XXEMU_getRam(m_emulator);
}

const uint32_t* EmulatorTarget::shownList()
{
    return QB2XXEMU_getDisplayList(m_emulator);
}

qb2xxemu::Memory& EmulatorTarget::memory()
{
    return *static_cast<qb2xxemu::ChipEmulator*>(m_emulator)->memory();
}

void EmulatorTarget::write32(uint32_t address, uint32_t value)
{
    HostSpi::write32(m_emulator, address, value);
}

uint32_t EmulatorTarget::read32(uint32_t address)
{
    return HostSpi::read32(m_emulator, address);
}

void EmulatorTarget::send(const std::vector<uint32_t>& words)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    uint32_t write = read32(m_map->REG_RING_WRITE_OFFSET);
    size_t i = 0;
    while (i < words.size() && std::chrono::steady_clock::now() < deadline) {
        const uint32_t read = read32(m_map->REG_RING_READ_OFFSET);
        if (read == 0xFFF)
            return; // the firmware is in its fault state
        // One word stays free, because a completely full ring would have equal offsets and look
        // empty. With write at 0x010 and read at 0xFF0, 0x20 bytes are in use and 0xFDC are free.
        const uint32_t freeSpace = 0xFFC - ((write - read) & 0xFFF);
        if (freeSpace == 0)
            continue; // polling the read offset lets the coprocessor run
        // As many words as fit, up to the end of the ring in one burst.
        size_t n = std::min<size_t>(freeSpace / 4, words.size() - i);
        // A burst must not run past the ring. From 0xFF0 only 4 words fit, after which write wraps
        // to 0 and the loop sends the rest.
        n = std::min<size_t>(n, (0x1000 - write) / 4);
        HostSpi::write(m_emulator, m_map->RAM_COMMAND + write, &words[i], n);
        i += n;
        write = (write + 4 * static_cast<uint32_t>(n)) & 0xFFF;
        // Has to follow the data, since it releases those words to the firmware.
        write32(m_map->REG_RING_WRITE_OFFSET, write);
    }
    m_lastWrite = std::chrono::steady_clock::now();
}

bool EmulatorTarget::waitIdle(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const uint32_t read = read32(m_map->REG_RING_READ_OFFSET);
        // 0xFFF is not a multiple of 4, so it cannot be mistaken for a real offset. True therefore
        // does not mean that the commands succeeded.
        if (read == 0xFFF || read == read32(m_map->REG_RING_WRITE_OFFSET))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
}

uint32_t EmulatorTarget::execute(const std::vector<uint32_t>& words)
{
    // Read before sending: this is where the first word lands, so a caller can find values the
    // firmware writes back into the ring.
    const uint32_t first = read32(m_map->REG_RING_WRITE_OFFSET);
    send(words);
    waitIdle();
    return first;
}

void EmulatorTarget::resetCoprocessor()
{
    write32(m_map->REG_COPRO_RESET, 1);
    std::this_thread::sleep_for(5ms);
    write32(m_map->REG_COPRO_RESET, 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // waitIdle accepts 0xFFF as finished, so the fault value has to disappear before it is called.
    while (read32(m_map->REG_RING_READ_OFFSET) == 0xFFF && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    waitIdle(5000ms);
    std::this_thread::sleep_for(20ms); // the start-up sets up the firmware's state
}

bool EmulatorTarget::waitFrame(
    int after, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping too, so a frame that came earlier is not missed. On
    // a timeout the outputs stay untouched.
    if (!m_frameArrived.wait_for(lock, timeout, [&] { return m_rendered > after; }))
        return false;
    pixels = m_frame;
    width = m_width;
    height = m_height;
    return true;
}

int EmulatorTarget::renderedFrames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rendered;
}
