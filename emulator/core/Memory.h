#pragma once

#include "core/ChipMap.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

static_assert(
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "chip memory is kept in host byte order, which must be little-endian");

namespace qb2xxemu {

class FlashDevice;
class System;
class ThreadState;
class Touch;

// The chip's 4 MB little-endian address space with its registers, and the
// access paths that give registers their behaviour.
//
// Two agents drive the chip through paths with side effects: the host (SPI
// transfers become hostRead32/hostWrite32) and the coprocessor (8, 16 and
// 32-bit reads and writes). The frame loop, the renderer, audio and touch
// read and write chip memory directly (load/store, or ram()). Every path
// reads 0 above 0x3FFFFF and ignores writes there; unaligned accesses reach
// the bytes they cover.
//
// Chip memory itself is not locked. Only the display-list swaps caused by
// register writes take the frame lock, so they never fall into a frame.
class Memory
{
public:
    using Hook = std::function<void()>;

    static constexpr uint32_t SIZE = ChipMap::ADDRESS_SPACE_SIZE;
    static constexpr uint32_t DISPLAY_LIST_WORDS = ChipMap::DISPLAY_LIST_WORDS;
    // Repeated polls beyond this count hand the processor to the other agent.
    static constexpr int POLL_LIMIT = 8;

    // Builds the address space of the mode's generation with its reset
    // values and images: the main ROM and the OTP image come from the named
    // files when given (a short file leaves the rest zero, a missing one the
    // whole area, with a warning in the log), else from the built-in images.
    // The mode must be one ChipMap::generationForMode accepts.
    Memory(System& system, int mode, std::mutex& frameLock, ThreadState& mcuThread, ThreadState& coprocessorThread,
        const std::string& romFilePath = std::string(), const std::string& otpFilePath = std::string());
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    int mode() const { return m_mode; }
    Generation generation() const { return m_map.generation; }
    const ChipMap& map() const { return m_map; }
    System& system() const { return m_system; }

    // --- Direct access, without register behaviour -----------------------
    uint8_t* ram() { return m_ram.get(); }
    const uint8_t* ram() const { return m_ram.get(); }
    uint8_t load8(uint32_t address) const;
    uint16_t load16(uint32_t address) const;
    uint32_t load32(uint32_t address) const;
    void store8(uint32_t address, uint8_t value);
    void store16(uint32_t address, uint16_t value);
    void store32(uint32_t address, uint32_t value);

    // --- The host's paths (SPI) ---------------------------------------------
    // Each agent's paths are used by one thread at a time (the host's by the
    // thread playing the microcontroller, the coprocessor's by the
    // coprocessor thread). Below the display list (general RAM and ROM) no
    // address has register behaviour: the 32-bit paths handle those
    // addresses inline and leave the rest to the register paths.
    uint32_t hostRead32(uint32_t address);
    void hostWrite32(uint32_t address, uint32_t value);
    // hostWrite32 of REG_RING_APPEND (which the chip must have) in a burst
    // of the host's: the word goes into RAM_COMMAND at the ring's write
    // offset, which moves on. The coprocessor reads that offset all the
    // while it waits for commands, so moving it for every word would take
    // its cache line from the coprocessor and back every four bytes: the
    // offset (with the register's own value) is published, with release
    // ordering, after every RING_APPEND_LOT words and by endRingAppends,
    // which the host calls before anything else may look at the ring (the
    // SPI interface: at each edge of the chip select, as every other access
    // of the host starts a transaction of its own).
    static constexpr uint32_t RING_APPEND_LOT = 64;
    static constexpr uint32_t RING_OFFSET_MASK = ChipMap::RAM_COMMAND_SIZE - 1;
    void hostAppendToRing(uint32_t value)
    {
        RingAppends& appends = m_hostRingAppends;
        if (__builtin_expect(!appends.offsetKnown, 0))
            startRingAppends();
        __atomic_store_n(
            reinterpret_cast<uint32_t*>(m_ram.get() + m_map.RAM_COMMAND + appends.offset), value, __ATOMIC_RELAXED);
        appends.offset = (appends.offset + 4) & RING_OFFSET_MASK;
        appends.last = value;
        if (++appends.pending == RING_APPEND_LOT)
            publishRingAppends();
    }
    void endRingAppends()
    {
        if (m_hostRingAppends.pending != 0)
            publishRingAppends();
        m_hostRingAppends.offsetKnown = false;
    }

    // --- The coprocessor's paths (coprocessor, JPEG assist, flash sequencer)
    uint8_t coprocessorRead8(uint32_t address);
    uint16_t coprocessorRead16(uint32_t address);
    uint32_t coprocessorRead32(uint32_t address);
    void coprocessorWrite8(uint32_t address, uint8_t value);
    void coprocessorWrite16(uint32_t address, uint16_t value);
    void coprocessorWrite32(uint32_t address, uint32_t value);
    // True for the addresses without register behaviour.
    bool isPlain(uint32_t address) const { return address < m_plainEnd; }
    // True for an aligned word at such an address, which the 32-bit paths
    // reach inline with one access. One comparison: the rotation moves the
    // alignment bits to the top, beyond any plain word's index.
    bool isPlainWord(uint32_t address) const { return ((address >> 2) | (address << 30)) < m_plainWords; }

    // --- Display lists ------------------------------------------------------
    // Shows the list in RAM_DL: it becomes the front copy, and RAM_DL and the
    // back copy both hold the list shown before. Counts a change unless the
    // new list shows the same as the old one, and resets the swap polling
    // counts. Takes no lock: the frame loop calls it holding the frame lock;
    // the register writes that swap take that lock themselves (so they must
    // never be made by a thread that holds it).
    void swap();
    // The swap request in REG_LIST_SWAP, read with acquire ordering: when
    // it shows a request, the display list written before it is visible.
    uint8_t swapRequest() const;
    // Clears the request after a swap, with release ordering: an agent that
    // reads REG_LIST_SWAP as 0 (its read paths acquire) sees the swap done.
    void finishSwapRequest();
    // The 2048 words currently shown.
    uint32_t* displayList() { return m_lists[m_front.load(std::memory_order_acquire)].data(); }
    const uint32_t* displayList() const { return m_lists[m_front.load(std::memory_order_acquire)].data(); }
    // For each RAM_DL word, the RAM_COMMAND word index the coprocessor had
    // read last when it wrote that word; -1 = none.
    int* coprocessorWrites() { return m_coprocessorWrites.data(); }
    void clearCoprocessorWrites();
    // The RAM_COMMAND word index the coprocessor read last; -1 = none yet.
    int currentCommandIndex() const { return m_commandIndex.load(std::memory_order_relaxed); }

    // --- Counters -----------------------------------------------------------
    // Moves on every change that may alter the picture. Several threads
    // count changes while the frame loop reads the counter, so it is made
    // of three atomic counts: the host's and the coprocessor's, each moved
    // only by its agent's thread (a plain store, no locked increment, on a
    // cache line of that agent's), and one for everyone else (touch, poke,
    // swaps). Every count is stored with release ordering after what it
    // counts, and read with acquire ordering: a reader that sees the
    // counter move also sees the memory written before it.
    uint32_t changeCount() const
    {
        return m_hostChanges.load(std::memory_order_acquire) + m_coprocessorChanges.load(std::memory_order_acquire)
            + m_otherChanges.load(std::memory_order_acquire);
    }
    void addChange() { m_otherChanges.fetch_add(1, std::memory_order_release); }
    // Moves on every display-list swap.
    uint32_t swapCount() const { return m_swapCount.load(std::memory_order_relaxed); }
    // Resets the host's and the coprocessor's polling counts of REG_LIST_SWAP
    // (the frame loop calls it after the swap it performs).
    void resetSwapPolling();

    // --- Coprocessor reset, stop, polling boost -------------------------------
    // True while bit 0 of REG_COPRO_RESET is set, and once after any write
    // that set it; that one-shot mark is consumed here.
    bool consumeCoprocessorReset()
    {
        // Looked at before every batch of instructions: exchanged only when set.
        const bool latched = __atomic_load_n(&m_resetLatch, __ATOMIC_RELAXED)
            && __atomic_exchange_n(&m_resetLatch, false, __ATOMIC_RELAXED);
        return latched || (load32(m_map.REG_COPRO_RESET) & 1) != 0;
    }
    // Leaves the registers a host polls as an idle chip shows them.
    void applyStopFixup();
    // When on, busy polling by one agent hands the processor to the other.
    void setPollingBoost(bool enabled) { __atomic_store_n(&m_boost, enabled, __ATOMIC_RELAXED); }
    bool pollingBoost() const { return __atomic_load_n(&m_boost, __ATOMIC_RELAXED); }

    // --- Links, set before the emulator's threads start and cleared after ---
    void setTouch(Touch* touch) { m_touch = touch; }
    Touch* touch() const { return m_touch; }
    // The flash device on the flash interface (third generation only).
    void setFlash(FlashDevice* flash) { m_flash = flash; }
    FlashDevice* flash() const { return m_flash; }
    // Called under the frame lock after a swap caused by a register write.
    void setBitmapHandleUpdater(Hook hook) { m_bitmapHandleUpdater = std::move(hook); }
    // Called when a write asks the synthesizer, or sample playback, to start.
    void setSynthStartHandler(Hook hook) { m_synthStart = std::move(hook); }
    void setSampleStartHandler(Hook hook) { m_sampleStart = std::move(hook); }

private:
    enum class Agent {
        Host,
        Coprocessor
    };

    void loadImages(const std::string& romFilePath, const std::string& otpFilePath);
    void applyResetValues();
    bool loadFile(const std::string& path, uint32_t address, uint32_t maxSize, const char* what);

    // The 32-bit paths for all but an aligned word at a plain address: the
    // registers, and unaligned words of general memory.
    uint32_t hostRead32Slow(uint32_t address);
    void hostWrite32Slow(uint32_t address, uint32_t value);
    uint32_t coprocessorRead32Slow(uint32_t address);
    void coprocessorWrite32Slow(uint32_t address, uint32_t value);
    // The polling bookkeeping of a coprocessor read of a plain address.
    void coprocessorPlainRead(uint32_t address);
    // Resets a polling count. Written only when it is not 0 already: most
    // accesses find it 0, and the count may sit on the other agent's cache
    // line. (A count the other agent moves meanwhile ends as if the reset
    // came first.)
    static void resetPollCount(std::atomic<int>& count)
    {
        if (count.load(std::memory_order_relaxed) != 0)
            count.store(0, std::memory_order_relaxed);
    }
    // A change made by one agent's paths, counted after it is stored.
    static void countAgentChange(std::atomic<uint32_t>& count)
    {
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    // Appends the word to the ring at its write offset and publishes the
    // moved offset (with release ordering, after the word).
    void appendToRing(uint32_t value);
    // Reads the ring's write offset for the host's first append of a
    // transaction, and publishes its appended words (see hostAppendToRing).
    void startRingAppends();
    void publishRingAppends();
    // Register behaviour of an aligned write of the given width (1, 2, 4);
    // returns the value to store.
    uint32_t registerWrite(uint32_t address, uint32_t value, int width);
    // Tells the audio side of a sound trigger an aligned write stored.
    void startSound(uint32_t address, uint32_t value);
    // Effects after the stored value of an aligned 32-bit write.
    void afterWrite32(uint32_t address, uint32_t value);
    void storeWidth(uint32_t address, uint32_t value, int width);
    // The registers through which one side hands memory over to the other.
    bool isHandOver(uint32_t address) const;
    // A register write's store: the hand-over registers are published with
    // release ordering, so that what was written before them is seen with
    // them (the list swapped in, the commands of the ring).
    void storeWritten(uint32_t address, uint32_t value, int width);
    void coprocessorNarrowWrite(uint32_t address, uint32_t value, int width);
    // The store and register behaviour of a narrow write, without its count.
    void coprocessorNarrowStore(uint32_t address, uint32_t value, int width);
    void coprocessorNarrowRead(uint32_t address);
    uint32_t driveFlash(uint32_t value);
    void hostPoll(uint32_t address);
    void coprocessorPoll(uint32_t address);
    // The repeated-read detectors: a read of the same address as the last
    // one, more than POLL_LIMIT times in a row, hands the processor over.
    void hostRepeatPoll(uint32_t address);
    void coprocessorRepeatPoll(uint32_t address);
    // One agent's detector, one number: the address read last in the low
    // half, how often in a row it was read again in the high half, so that
    // the read of a new address, the common case, is a single store.
    static constexpr uint64_t kNoRead = ChipMap::ABSENT;
    static uint32_t lastRead(uint64_t detector) { return static_cast<uint32_t>(detector); }
    // Counts one more repeat; true when the reads repeat too often.
    static bool countRepeat(uint64_t& detector)
    {
        detector += uint64_t{1} << 32;
        return (detector >> 32) > POLL_LIMIT;
    }
    // True when the read repeats too often.
    static bool repeatsTooOften(uint32_t address, uint64_t& detector);
    void boostCoprocessor(bool sleep);
    void boostMcu(bool sleep);

    System& m_system;
    const int m_mode;
    const ChipMap& m_map;
    std::mutex& m_frameLock;
    ThreadState& m_mcuThread;
    ThreadState& m_coprocessorThread;

    // Read on every path, written at start-up only.
    std::unique_ptr<uint8_t[]> m_ram;
    const uint32_t m_plainEnd;
    const uint32_t m_plainWords; // m_plainEnd / 4
    // Flags read on the agents' hot paths, as relaxed atomics through the
    // builtins: std::atomic's own load is an ordinary function, which the
    // compiler leaves as a call in a function as large as the interpreter.
    bool m_boost = false;
    bool m_resetLatch = false;
    Touch* m_touch = nullptr;
    FlashDevice* m_flash = nullptr;
    Hook m_bitmapHandleUpdater;
    Hook m_synthStart;
    Hook m_sampleStart;

    std::array<std::array<uint32_t, DISPLAY_LIST_WORDS>, 2> m_lists{};
    std::atomic<int> m_front{0};
    std::array<int, DISPLAY_LIST_WORDS> m_coprocessorWrites{};

    // What the host's paths write, on cache lines of their own. The
    // repeat detector belongs to the host alone; the other polling counts
    // are reset by the coprocessor too.
    alignas(64) std::atomic<uint32_t> m_hostChanges{0};
    uint64_t m_hostRepeats = kNoRead;
    // The host's appends not yet published: the ring's write offset after
    // them (known once read at the first append of a transaction), their
    // number, the last word.
    struct RingAppends
    {
        uint32_t offset = 0;
        uint32_t pending = 0;
        uint32_t last = 0;
        bool offsetKnown = false;
    } m_hostRingAppends;
    std::atomic<int> m_hostRingPolls{0};
    std::atomic<int> m_hostSwapPolls{0};
    std::atomic<int> m_hostMediaPolls{0};

    // What the coprocessor's paths write, likewise.
    alignas(64) std::atomic<uint32_t> m_coprocessorChanges{0};
    uint64_t m_coprocessorRepeats = kNoRead;
    std::atomic<int> m_commandIndex{-1};
    std::atomic<int> m_coprocessorSwapPolls{0};
    std::atomic<int> m_coprocessorRingWritePolls{0};
    uint32_t m_coprocessorSeenWriteOffset = 0; // at its last poll of it
    std::atomic<int> m_coprocessorMediaWritePolls{0};
    std::atomic<uint32_t> m_renderStatusToggles{0};

    // Changes counted by everyone else, and the swaps.
    alignas(64) std::atomic<uint32_t> m_otherChanges{0};
    std::atomic<uint32_t> m_swapCount{0};
};

// --- Direct access -----------------------------------------------------------

inline uint8_t Memory::load8(uint32_t address) const
{
    if (address >= SIZE)
        return 0;
    return __atomic_load_n(m_ram.get() + address, __ATOMIC_RELAXED);
}

inline uint16_t Memory::load16(uint32_t address) const
{
    if (address <= SIZE - 2 && (address & 1) == 0)
        return __atomic_load_n(reinterpret_cast<const uint16_t*>(m_ram.get() + address), __ATOMIC_RELAXED);
    if (address >= SIZE)
        return 0;
    // Near the end of the address space: the missing bytes read as 0.
    return static_cast<uint16_t>(load8(address) | (load8(address + 1) << 8));
}

inline uint32_t Memory::load32(uint32_t address) const
{
    if (address <= SIZE - 4 && (address & 3) == 0)
        return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_ram.get() + address), __ATOMIC_RELAXED);
    if (address >= SIZE)
        return 0;
    // Unaligned, or near the end of the address space (where the missing
    // bytes read as 0): byte by byte, each byte as atomic as a whole word.
    return static_cast<uint32_t>(load8(address)) | (static_cast<uint32_t>(load8(address + 1)) << 8)
        | (static_cast<uint32_t>(load8(address + 2)) << 16) | (static_cast<uint32_t>(load8(address + 3)) << 24);
}

inline void Memory::store8(uint32_t address, uint8_t value)
{
    if (address < SIZE)
        __atomic_store_n(m_ram.get() + address, value, __ATOMIC_RELAXED);
}

inline void Memory::store16(uint32_t address, uint16_t value)
{
    if (address <= SIZE - 2 && (address & 1) == 0) {
        __atomic_store_n(reinterpret_cast<uint16_t*>(m_ram.get() + address), value, __ATOMIC_RELAXED);
        return;
    }
    if (address >= SIZE)
        return;
    // Near the end of the address space: bytes beyond it are dropped.
    store8(address, static_cast<uint8_t>(value));
    store8(address + 1, static_cast<uint8_t>(value >> 8));
}

inline void Memory::store32(uint32_t address, uint32_t value)
{
    if (address <= SIZE - 4 && (address & 3) == 0) {
        __atomic_store_n(reinterpret_cast<uint32_t*>(m_ram.get() + address), value, __ATOMIC_RELAXED);
        return;
    }
    if (address >= SIZE)
        return;
    // Unaligned, or near the end of the address space (where bytes beyond
    // it are dropped): byte by byte, each byte as atomic as a whole word.
    for (uint32_t i = 0; i < 4; ++i)
        store8(address + i, static_cast<uint8_t>(value >> (8 * i)));
}

// --- The agents' 32-bit paths -------------------------------------------------
// Always inlined: the coprocessor's interpreter and the SPI byte path are
// large or hot enough that the compiler would otherwise keep them as calls.

inline __attribute__((always_inline)) bool Memory::repeatsTooOften(uint32_t address, uint64_t& detector)
{
    if (address != lastRead(detector)) {
        detector = address;
        return false;
    }
    return countRepeat(detector);
}

inline __attribute__((always_inline)) void Memory::hostRepeatPoll(uint32_t address)
{
    if (repeatsTooOften(address, m_hostRepeats))
        boostCoprocessor(false);
}

inline __attribute__((always_inline)) void Memory::coprocessorRepeatPoll(uint32_t address)
{
    if (repeatsTooOften(address, m_coprocessorRepeats))
        boostMcu(false);
}

inline __attribute__((always_inline)) void Memory::coprocessorPlainRead(uint32_t address)
{
    if (pollingBoost()) {
        coprocessorRepeatPoll(address);
    } else {
        // A read of general memory ends a poll of the media FIFO.
        resetPollCount(m_coprocessorMediaWritePolls);
    }
}

inline __attribute__((always_inline)) uint32_t Memory::hostRead32(uint32_t address)
{
    if (__builtin_expect(!isPlainWord(address), 0))
        return hostRead32Slow(address);
    if (pollingBoost())
        hostRepeatPoll(address);
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_ram.get() + address), __ATOMIC_RELAXED);
}

inline __attribute__((always_inline)) void Memory::hostWrite32(uint32_t address, uint32_t value)
{
    if (__builtin_expect(!isPlainWord(address), 0))
        return hostWrite32Slow(address, value);
    __atomic_store_n(reinterpret_cast<uint32_t*>(m_ram.get() + address), value, __ATOMIC_RELAXED);
    countAgentChange(m_hostChanges);
}

inline __attribute__((always_inline)) uint32_t Memory::coprocessorRead32(uint32_t address)
{
    if (__builtin_expect(!isPlainWord(address), 0))
        return coprocessorRead32Slow(address);
    coprocessorPlainRead(address);
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_ram.get() + address), __ATOMIC_RELAXED);
}

inline __attribute__((always_inline)) void Memory::coprocessorWrite32(uint32_t address, uint32_t value)
{
    if (__builtin_expect(!isPlainWord(address), 0))
        return coprocessorWrite32Slow(address, value);
    __atomic_store_n(reinterpret_cast<uint32_t*>(m_ram.get() + address), value, __ATOMIC_RELAXED);
    countAgentChange(m_coprocessorChanges);
}

} // namespace qb2xxemu
