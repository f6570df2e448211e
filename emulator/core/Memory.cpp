/*
 * Both the host MCU and the coprocessor reach one block of emulated memory through the paths here.
 * Plain addresses are loaded or stored directly, while a 32-bit aligned register write passes
 * through registerWrite, which may act and change the value, then storeWritten, startSound and
 * afterWrite32. The two sides hand work over through ring offsets and the swap request, stored
 * with release and loaded with acquire. Display lists are exchanged with RAM_DL by swap, under the
 * frame lock. Counters of repeated polls let a waiting side lend processor time to the other, and
 * progress by that other side clears them.
 */
#include "core/Memory.h"

#include "core/BuiltinImages.h"
#include "core/FlashDevice.h"
#include "core/System.h"
#include "core/ThreadState.h"
#include "core/Touch.h"
#include "graphics/DisplayListEntry.h"
#include "platform/CurrentThread.h"

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qb2xxemu {

namespace {

// Registers the chip gives no meaning beyond keeping what is written,
// which still start at a reset value. They have no name of their own, so
// they are named by the registers they sit among (third-generation
// addresses unless the name says otherwise).
constexpr uint32_t REG_RESET_ONLY_TIMING = 0x302028; // before REG_LINE_TOTAL
constexpr uint32_t REG_RESET_ONLY_TIMING_FIRST_GEN = 0x102424; // the same register on the first generation
constexpr uint32_t REG_RESET_ONLY_INTERRUPT = 0x3020A0; // before REG_COPRO_INT_RAISE
constexpr uint32_t REG_RESET_ONLY_JPEG_END = 0x302558; // just after the JPEG assist's tables
constexpr uint32_t REG_RESET_ONLY_FLASH = 0x30257C; // before REG_FLASH_SPI_DIRECTION
constexpr uint32_t REG_RESET_ONLY_MEDIA_FIFO = 0x309028; // after the media FIFO offsets

// The coprocessor counts changes and polls below this address.
constexpr uint32_t COPROCESSOR_REGISTER_LIMIT = 0x309000;
// Reads below this address are reads of general memory for the media count.
constexpr uint32_t GENERAL_MEMORY_LIMIT = 0x300000;
// Registers lie within this many bytes of the register area's start.
constexpr uint32_t REGISTER_SPAN = 0x600;

// Throws std::invalid_argument for a mode that ChipMap does not know, so a Memory is never
// constructed for such a mode.
const ChipMap& mapForMode(int mode)
{
    Generation generation;
    if (!ChipMap::generationForMode(mode, generation))
        throw std::invalid_argument("unknown chip mode");
    return ChipMap::forGeneration(generation);
}

} // namespace

// Members are initialised in the order the class declares them, so m_map must stay ahead of
// m_plainEnd, and m_plainEnd ahead of m_plainWords. Mode 0 is kept as 0x800 for choosing built-in
// images, while the map lookup gets the mode as passed. The RAM starts zeroed, which is the reset
// value of whatever the next two calls leave alone.
Memory::Memory(System& system, int mode, std::mutex& frameLock, ThreadState& mcuThread, ThreadState& coprocessorThread,
    const std::string& romFilePath, const std::string& otpFilePath)
    : m_system(system)
    , m_mode(mode == 0 ? 0x800 : mode)
    , m_map(mapForMode(mode))
    , m_frameLock(frameLock)
    , m_mcuThread(mcuThread)
    , m_coprocessorThread(coprocessorThread)
    , m_ram(new uint8_t[SIZE]())
    , m_plainEnd(m_map.RAM_DL)
    , m_plainWords(m_plainEnd / 4)
{
    applyResetValues();
    loadImages(romFilePath, otpFilePath);
}

Memory::~Memory() = default;

// Writes with store32 and not through the register paths, so setting a value here starts no sound,
// swap or touch action.
void Memory::applyResetValues()
{
    const ChipMap& m = m_map;
    const Generation g = m.generation;
    // The addresses come from the generation's map, so one table serves all three chips; only the
    // values that differ are chosen in place.
    const std::pair<uint32_t, uint32_t> common[] = {
        {m.REG_IDENT, 0x7C},
        {m.REG_SYSTEM_CLOCK_HZ, g == Generation::Second ? 60000000u : 48000000u},
        {m.REG_SNAPSHOT_FORMAT, g == Generation::Second ? 0u : 32u},
        {g == Generation::First ? REG_RESET_ONLY_TIMING_FIRST_GEN : REG_RESET_ONLY_TIMING, 0xFFFFFFFFu},
        {m.REG_LINE_TOTAL, 548},
        {m.REG_LINE_OFFSET, 43},
        {m.REG_SCREEN_WIDTH, 480},
        {m.REG_LINE_SYNC_END, 41},
        {m.REG_FRAME_TOTAL, 292},
        {m.REG_FRAME_OFFSET, 12},
        {m.REG_SCREEN_HEIGHT, 272},
        {m.REG_FRAME_SYNC_END, 10},
        {m.REG_PANEL_BITS, 0x1B6},
        {m.REG_PANEL_DITHER_ENABLE, 1},
        {m.REG_PANEL_COLOR_SPREAD, 1},
        {m.REG_SAMPLE_VOLUME, 255},
        {m.REG_SYNTH_VOLUME, 255},
        {m.REG_INTERRUPT_SELECT, 255},
        {m.REG_SAMPLE_RATE, 8000},
        {m.REG_BACKLIGHT_FREQUENCY, 250},
        {m.REG_BACKLIGHT_DUTY, 128},
        {m.REG_TOUCH_SAMPLE_MODE, 3},
        {m.REG_TOUCH_EXTENDED_MODE, 1},
        {m.REG_TOUCH_CHARGE_TIME, g == Generation::Third ? 9000u : 6000u},
        {m.REG_TOUCH_SETTLE_TIME, 3},
        {m.REG_TOUCH_SAMPLE_COUNT, 7},
        {m.REG_TOUCH_PRESSURE_THRESHOLD, 0xFFFF},
        {m.REG_TOUCH_POINT1_POSITION, 0xFFFFFFFFu},
        {m.REG_TOUCH_PRESSURE, 0x7FFF},
        {m.REG_TOUCH_SCREEN_POSITION, 0x80008000u},
        {m.REG_TOUCH_MATRIX_A, 0x10000},
        {m.REG_TOUCH_MATRIX_E, 0x10000},
        {m.REG_FLASHSEQ_DATA_START, 22},
    };
    for (const auto& [address, value] : common)
        store32(address, value);

    // These addresses are fixed constants of the later generations and not map entries, so they
    // must not be written on a first-generation chip.
    if (g != Generation::First) {
        store32(REG_RESET_ONLY_INTERRUPT, 1);
        store32(REG_RESET_ONLY_JPEG_END, 256);
    }
    if (g == Generation::Third) {
        store32(m.REG_TOUCH_SETUP, 897);
        store32(REG_RESET_ONLY_FLASH, 1);
        store32(REG_RESET_ONLY_MEDIA_FIFO, 1);
    }
}

// A file longer than maxSize is cut off there, and a shorter one leaves the rest of the area as it
// was. A file that cannot be opened only logs a warning.
bool Memory::loadFile(const std::string& path, uint32_t address, uint32_t maxSize, const char* what)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        m_system.log(LOG_WARNING, "Unable to open %s file: %s", what, path.c_str());
        return false;
    }
    std::fread(m_ram.get() + address, 1, maxSize, file);
    std::fclose(file);
    return true;
}

// A path that is given but cannot be opened does not fall back to the built-in image; the built-in
// one is used only when the path is empty.
void Memory::loadImages(const std::string& romFilePath, const std::string& otpFilePath)
{
    const ChipMap& m = m_map;
    if (!romFilePath.empty())
        loadFile(romFilePath, m.ROM_AREA, m.ROM_SIZE, "ROM image");
    else
        BuiltinImages::copyMainRom(m_mode, m_ram.get() + m.ROM_AREA, m.ROM_SIZE);

    if (m.generation == Generation::First) {
        // The chip-id word replaces the first word of the ROM. An OTP file,
        // which this chip has no area for, lands in general RAM at 0x800.
        store32(m.CHIP_ID_WORD, BuiltinImages::chipIdWord(m_mode));
        if (!otpFilePath.empty())
            loadFile(otpFilePath, 0x800, ChipMap::OTP_SIZE, "OTP image");
        return;
    }

    if (!otpFilePath.empty())
        loadFile(otpFilePath, m.OTP_AREA, ChipMap::OTP_SIZE, "OTP image");
    else
        BuiltinImages::copyOtp(m_mode, m_ram.get() + m.OTP_AREA, ChipMap::OTP_SIZE);
    // The last four bytes of the OTP area hold the chip id, so this copy has to come after the OTP
    // contents are in place.
    store32(m.CHIP_ID_WORD, load32(m.OTP_AREA + ChipMap::OTP_SIZE - 4));
}

// --- Polling boost ----------------------------------------------------------

void Memory::boostCoprocessor(bool sleep)
{
    // The raised priority lasts only while this thread gives up the processor, so the coprocessor
    // thread gets a chance to make the progress being waited for and then competes normally again.
    m_coprocessorThread.setHighestPriority();
    if (sleep)
        m_system.delay(1);
    else
        CurrentThread::yield();
    m_coprocessorThread.setNormalPriority();
}

void Memory::boostMcu(bool sleep)
{
    m_mcuThread.setHighestPriority();
    // Callers sleep when a counted register has been polled too often, and merely yield for a
    // repeated read of other addresses.
    if (sleep)
        CurrentThread::sleepMillis(1);
    else
        CurrentThread::yield();
    m_mcuThread.setNormalPriority();
}

void Memory::hostPoll(uint32_t a)
{
    const ChipMap& m = m_map;
    std::atomic<int>* count = nullptr;
    // Free space and read offset share one count because both tell the host the same thing: how
    // far the coprocessor has consumed the ring.
    if (a == m.REG_RING_FREE_SPACE || a == m.REG_RING_READ_OFFSET)
        count = &m_hostRingPolls;
    else if (a == m.REG_LIST_SWAP)
        count = &m_hostSwapPolls;
    else if (a == m.REG_MEDIA_READ_OFFSET)
        count = &m_hostMediaPolls;

    if (count) {
        // fetch_add returns the old count, so the added 1 makes this the number of the current
        // poll. The first POLL_LIMIT polls cost nothing; each later one sleeps until the
        // coprocessor's progress resets the count.
        if (count->fetch_add(1, std::memory_order_relaxed) + 1 > POLL_LIMIT)
            boostCoprocessor(true);
    } else {
        hostRepeatPoll(a);
    }
}

// Mirror of hostPoll for the other side: the coprocessor waits for the host to move a write
// offset, or for a swap to finish, and lends its time to the MCU thread.
void Memory::coprocessorPoll(uint32_t a)
{
    const ChipMap& m = m_map;
    std::atomic<int>* count = nullptr;
    if (a == m.REG_LIST_SWAP)
        count = &m_coprocessorSwapPolls;
    else if (a == m.REG_RING_WRITE_OFFSET)
        count = &m_coprocessorRingWritePolls;
    else if (a == m.REG_MEDIA_WRITE_OFFSET)
        count = &m_coprocessorMediaWritePolls;

    if (a == m.REG_RING_WRITE_OFFSET) {
        // The host's appends move the offset without touching this count
        // (see publishRingAppends): a poll that finds the offset moved
        // starts counting afresh, as the host's reset would have made it.
        const uint32_t offset = load32(a);
        if (offset != m_coprocessorSeenWriteOffset) {
            m_coprocessorSeenWriteOffset = offset;
            count->store(0, std::memory_order_relaxed);
        }
    }
    if (count) {
        if (count->fetch_add(1, std::memory_order_relaxed) + 1 > POLL_LIMIT)
            boostMcu(true);
        return;
    }
    // Fetching a command word means the ring was not empty, so waiting is over. The index of that
    // word is remembered so that later display list writes can be attributed to the command.
    if (m.inRamCommand(a)) {
        resetPollCount(m_coprocessorRingWritePolls);
        m_commandIndex.store(static_cast<int>((a - m.RAM_COMMAND) / 4), std::memory_order_relaxed);
    }
    if (a == m.REG_TOUCH_POINT1_POSITION && lastRead(m_coprocessorRepeats) == m.REG_TOUCH_PRESSURE) {
        // The touch registers read as a pair poll like one address.
        if (countRepeat(m_coprocessorRepeats))
            boostMcu(false);
    } else {
        coprocessorRepeatPoll(a);
    }
}

// Both sides may be waiting on REG_LIST_SWAP, so a new request or a completed swap restarts both
// counts.
void Memory::resetSwapPolling()
{
    resetPollCount(m_hostSwapPolls);
    resetPollCount(m_coprocessorSwapPolls);
}

// --- Host paths -------------------------------------------------------------

uint32_t Memory::hostRead32Slow(uint32_t a)
{
    if (isPlain(a)) {
        if (pollingBoost())
            hostRepeatPoll(a);
        return load32(a);
    }
    // Addresses past the end of memory read as 0 and are not counted as polls.
    if (a >= SIZE)
        return 0;
    if (pollingBoost())
        hostPoll(a);

    const ChipMap& m = m_map;
    // Reading the flags clears them. The exchange does both in one step, so a flag the coprocessor
    // raises with its atomic OR at the same moment is either returned now or kept for the next
    // read.
    if (a == m.REG_INTERRUPT_FLAGS)
        return __atomic_exchange_n(reinterpret_cast<uint32_t*>(m_ram.get() + a), 0u, __ATOMIC_RELAXED);
    if (a == m.REG_TOUCH_SCREEN_POSITION && m_touch)
        return m_touch->currentPosition();
    // Acquire where the coprocessor releases (see storeWritten).
    const auto acquire = [this](uint32_t address) {
        return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_ram.get() + address), __ATOMIC_ACQUIRE);
    };
    // Computed on each read and not stored. With the write offset at 0x010 and the read offset at
    // 0xFF0, the masked difference is 0x020 bytes in use, leaving 0xFDC. Equal offsets mean an
    // empty ring and give 0xFFC: one word stays unused so that a full ring differs from an empty
    // one.
    if (a == m.REG_RING_FREE_SPACE)
        return 0xFFC - ((load32(m.REG_RING_WRITE_OFFSET) - acquire(m.REG_RING_READ_OFFSET)) & 0xFFF);
    if (isHandOver(a))
        return acquire(a);
    return load32(a);
}

void Memory::hostWrite32Slow(uint32_t a, uint32_t v)
{
    if (isPlain(a)) {
        store32(a, v);
        countAgentChange(m_hostChanges);
        return;
    }
    if (a >= SIZE)
        return;
    const ChipMap& m = m_map;
    const bool aligned = (a & 3) == 0;
    // Only an aligned address can select a register's behaviour. An unaligned write just stores
    // its bytes.
    if (aligned) {
        // The returned value replaces v for the store and the steps after it, since registers may
        // mask it or answer with something else.
        v = registerWrite(a, v, 4);
        storeWritten(a, v, 4);
        startSound(a, v);
    } else {
        storeWritten(a, v, 4);
    }

    // New ring data ends the coprocessor's wait, so its count restarts. Other writes below the
    // command ring count as host changes; writes into the ring or above it do not.
    if (a == m.REG_RING_WRITE_OFFSET || a == m.REG_RING_APPEND)
        resetPollCount(m_coprocessorRingWritePolls);
    else if (a < m.RAM_COMMAND)
        countAgentChange(m_hostChanges);
    if (a == m.REG_MEDIA_WRITE_OFFSET)
        resetPollCount(m_coprocessorMediaWritePolls);

    if (aligned)
        afterWrite32(a, v);
}

void Memory::startRingAppends()
{
    // Later appends continue from the offset the register holds now, so this must run before
    // publishRingAppends can store an offset of its own.
    m_hostRingAppends.offset = load32(m_map.REG_RING_WRITE_OFFSET) & RING_OFFSET_MASK;
    m_hostRingAppends.offsetKnown = true;
}

void Memory::publishRingAppends()
{
    // As a register write of each word would leave it: the register holds
    // the last word and the offset moves after the words. The coprocessor
    // starts counting its polls of the offset afresh when it finds it moved
    // (see coprocessorPoll), without the host reaching into its counts.
    const ChipMap& m = m_map;
    // Only the last word and the offset are stored here. The appended words must already be in the
    // ring, because the release store below is what lets the coprocessor read them.
    RingAppends& appends = m_hostRingAppends;
    appends.pending = 0;
    store32(m.REG_RING_APPEND, appends.last);
    __atomic_store_n(
        reinterpret_cast<uint32_t*>(m_ram.get() + m.REG_RING_WRITE_OFFSET), appends.offset, __ATOMIC_RELEASE);
}

// --- Register behaviour -------------------------------------------------------

void Memory::appendToRing(uint32_t v)
{
    const ChipMap& m = m_map;
    // The ring spans 4096 bytes: a word appended at 0xFFC moves the offset to (0xFFC + 4) & 0xFFF
    // = 0. The offset is released after the word is stored, so a reader that sees it move also
    // sees the word.
    const uint32_t offset = load32(m.REG_RING_WRITE_OFFSET) & 0xFFF;
    store32(m.RAM_COMMAND + offset, v);
    __atomic_store_n(
        reinterpret_cast<uint32_t*>(m_ram.get() + m.REG_RING_WRITE_OFFSET), (offset + 4) & 0xFFF, __ATOMIC_RELEASE);
}

// Runs before the store and returns the value the caller must store. Writes of every width come
// here, but only at aligned addresses.
uint32_t Memory::registerWrite(uint32_t a, uint32_t v, int width)
{
    const ChipMap& m = m_map;
    // The subtraction is unsigned, so an address below REG_AREA wraps to a huge number and is
    // turned away by the same test.
    if (a - m.REG_AREA >= REGISTER_SPAN)
        return v;
    const bool masks = m.generation != Generation::First;

    if (a == m.REG_SNAPSHOT_START) {
        // Busy is set before the start register is stored, and afterWrite32 wakes the system only
        // after that, so whoever is woken finds both in place.
        if (v & 1)
            store32(m.REG_SNAPSHOT_BUSY, 0xFFFFFFFFu);
    } else if (a == m.REG_COPRO_RESET) {
        // Writing 0 does not withdraw a latched reset.
        if (v & 1)
            __atomic_store_n(&m_resetLatch, true, __ATOMIC_RELAXED);
    } else if (a == m.REG_LIST_SWAP) {
        // With the pixel clock stopped the swap is done at once under the frame lock. Returning 0
        // makes the caller store a finished request; with the clock running, the 1 or 2 is stored
        // and stays pending.
        if ((v == 1 || v == 2) && load8(m.REG_PIXEL_CLOCK_DIVISOR) == 0) {
            std::lock_guard<std::mutex> lock(m_frameLock);
            swap();
            if (m_bitmapHandleUpdater)
                m_bitmapHandleUpdater();
            return 0;
        }
    } else if (a == m.REG_PIXEL_CLOCK_DIVISOR) {
        const uint8_t request = swapRequest();
        // Stopping the clock while a swap is pending carries it out here. The value being stored
        // belongs to the clock register, so the request has to be cleared separately.
        if (v == 0 && (request == 1 || request == 2)) {
            std::lock_guard<std::mutex> lock(m_frameLock);
            swap();
            finishSwapRequest();
            if (m_bitmapHandleUpdater)
                m_bitmapHandleUpdater();
        }
    } else if (a == m.REG_COPRO_PATCH_MODE || a == m.REG_COPRO_AUX_BITS) {
        return masks ? v & 3 : v;
    } else if (a == m.REG_RING_READ_OFFSET || a == m.REG_RING_WRITE_OFFSET) {
        // The first generation keeps all bits; later ones wrap 0x1004 to 0x004. A byte write
        // cannot exceed the mask, so it passes unchanged.
        return masks && width > 1 ? v & 0xFFF : v;
    } else if (a == m.REG_COPRO_LIST_OFFSET) {
        return masks && width > 1 ? v & 0x1FFF : v;
    } else if (a == m.REG_RING_APPEND) {
        // The value also falls through to the return, so the register itself keeps the last
        // appended word.
        appendToRing(v);
    } else if (a == m.REG_FLASH_SPI_DATA) {
        if (m_flash)
            return driveFlash(v);
    }
    return v;
}

uint32_t Memory::driveFlash(uint32_t v)
{
    const ChipMap& m = m_map;
    uint8_t driven = load8(m.REG_FLASH_SPI_DIRECTION);
    if (driven & 0x10)
        driven |= 0x20; // the clock is driven together with the select line
    const uint8_t value = static_cast<uint8_t>(v);
    // Pins the chip drives take the new value; the others keep the level the data register last
    // held.
    uint8_t lines = static_cast<uint8_t>((load8(m.REG_FLASH_SPI_DATA) & ~driven) | (value & driven));
    if (!(driven & 0x10))
        lines |= 0x10; // an undriven select line reads as deselected
    const uint8_t answer = m_flash->transferSpi4(lines);
    // While the flash is selected, undriven pins read back its answer. With driven = 0x3D, value
    // 0x01 and answer 0x02, pin 1 comes from the flash and the result is 3. When not selected,
    // only the driven low four bits are echoed.
    if ((driven & 0x10) && !(value & 0x10))
        return static_cast<uint32_t>(((value & driven) | (answer & ~driven)) & 0xF);
    return static_cast<uint32_t>(value & driven & 0xF);
}

void Memory::startSound(uint32_t a, uint32_t v)
{
    // Only once the written value is in place: the audio thread answers a
    // start by writing the trigger register itself (busy, later 0), and an
    // answer given before the store would lie under the written 1 for good.
    const ChipMap& m = m_map;
    if (a == m.REG_SYNTH_TRIGGER) {
        if ((v & 1) && m_synthStart)
            m_synthStart();
    } else if (a == m.REG_SAMPLE_TRIGGER) {
        if ((v & 1) && m_sampleStart)
            m_sampleStart();
    }
}

// Holds the effects that need the written value already in memory. Only aligned 32-bit writes get
// here; the narrow store path resets the swap polling itself.
void Memory::afterWrite32(uint32_t a, uint32_t v)
{
    const ChipMap& m = m_map;
    if (a - m.REG_AREA >= REGISTER_SPAN)
        return;
    if (a == m.REG_SNAPSHOT_START) {
        if (v & 1)
            m_system.wake();
    } else if (a == m.REG_LIST_SWAP) {
        resetSwapPolling();
    } else if (a == m.REG_TOUCH_EXTENDED_MODE) {
        if (v & 1) {
            store32(m.REG_TOUCH_POINT2_POSITION, 0);
            store32(m.REG_TOUCH_POINT3_POSITION, 0);
            store32(m.REG_TOUCH_POINT4_X, 0);
        }
        // Touches are released on any write to this register, whichever mode it selects.
        if (m_touch)
            m_touch->releaseAll();
    }
}

// Widths 1 and 2 drop the upper bits of the value; any other width stores all four bytes.
void Memory::storeWidth(uint32_t address, uint32_t value, int width)
{
    if (width == 1)
        store8(address, static_cast<uint8_t>(value));
    else if (width == 2)
        store16(address, static_cast<uint16_t>(value));
    else
        store32(address, value);
}

void Memory::storeWritten(uint32_t a, uint32_t v, int width)
{
    // The swap request and the offsets with which host and coprocessor hand
    // the rings over: the side that sees a new offset must also see what the
    // other side wrote before it.
    if (isHandOver(a)) {
        // Aligned, as the registers are; the byte that holds the request last.
        uint8_t* bytes = m_ram.get() + a;
        if (width == 4)
            __atomic_store_n(reinterpret_cast<uint32_t*>(bytes), v, __ATOMIC_RELEASE);
        else if (width == 2)
            __atomic_store_n(reinterpret_cast<uint16_t*>(bytes), static_cast<uint16_t>(v), __ATOMIC_RELEASE);
        else
            __atomic_store_n(bytes, static_cast<uint8_t>(v), __ATOMIC_RELEASE);
        return;
    }
    storeWidth(a, v, width);
}

// --- Display lists ----------------------------------------------------------

uint8_t Memory::swapRequest() const
{
    return __atomic_load_n(m_ram.get() + m_map.REG_LIST_SWAP, __ATOMIC_ACQUIRE);
}

void Memory::finishSwapRequest()
{
    // Clears only the low byte, the one swapRequest looks at. A thread that then reads 0 with
    // acquire also sees the lists as the swap left them.
    __atomic_store_n(m_ram.get() + m_map.REG_LIST_SWAP, uint8_t{0}, __ATOMIC_RELEASE);
}

// Both calls in registerWrite hold m_frameLock around this, as the front index is read first and
// stored much later.
void Memory::swap()
{
    const int previous = m_front.load(std::memory_order_relaxed);
    const int next = 1 - previous;
    // Word by word, with the same atomic accesses as the agents that write
    // RAM_DL meanwhile; the copies are read by other threads the same way.
    uint32_t* ramDl = reinterpret_cast<uint32_t*>(m_ram.get() + m_map.RAM_DL);
    uint32_t* shown = m_lists[next].data();
    const uint32_t* before = m_lists[previous].data();
    // This is an exchange: RAM_DL becomes the list to show, and the list shown until now goes back
    // into RAM_DL, where the next one is written.
    for (uint32_t i = 0; i < DISPLAY_LIST_WORDS; ++i) {
        __atomic_store_n(shown + i, __atomic_load_n(ramDl + i, __ATOMIC_RELAXED), __ATOMIC_RELAXED);
        __atomic_store_n(ramDl + i, before[i], __ATOMIC_RELAXED);
    }
    m_swapCount.fetch_add(1, std::memory_order_relaxed);
    // Released after the words are copied, so a thread that acquires the new index finds a
    // complete list behind it.
    m_front.store(next, std::memory_order_release);
    resetSwapPolling();

    // Decides whether the new list counts as a change. Words are compared up to the first
    // LIST_END, so two lists that differ only after the same end marker count as equal.
    for (uint32_t i = 0; i < DISPLAY_LIST_WORDS; ++i) {
        if (shown[i] != before[i]) {
            addChange();
            return;
        }
        // Entries that jump elsewhere make an identical list still count
        // as changed: what they lead to may have changed.
        const uint32_t opcode = DisplayListEntry::opcode(shown[i]);
        if (opcode == DisplayListEntry::LIST_END)
            return;
        if (opcode == DisplayListEntry::CALL || opcode == DisplayListEntry::JUMP
            || opcode == DisplayListEntry::RETURN) {
            addChange();
            return;
        }
    }
}

void Memory::clearCoprocessorWrites()
{
    // -1 marks a display list word with no recorded coprocessor write; other values are word
    // indices into the command ring.
    m_coprocessorWrites.fill(-1);
}

// --- Coprocessor paths ------------------------------------------------------

uint32_t Memory::coprocessorRead32Slow(uint32_t a)
{
    if (isPlain(a)) {
        coprocessorPlainRead(a);
        return load32(a);
    }
    if (a >= SIZE)
        return 0;
    const ChipMap& m = m_map;
    if (pollingBoost()) {
        if (a < COPROCESSOR_REGISTER_LIMIT || a == m.REG_MEDIA_WRITE_OFFSET)
            coprocessorPoll(a);
    } else {
        // coprocessorPoll tracks the command index when boosting is on, so it has to be done here
        // when it is off.
        if (m.inRamCommand(a))
            m_commandIndex.store(static_cast<int>((a - m.RAM_COMMAND) / 4), std::memory_order_relaxed);
        if (a < GENERAL_MEMORY_LIMIT)
            resetPollCount(m_coprocessorMediaWritePolls);
    }

    if (a == m.REG_TOUCH_SCREEN_POSITION && m_touch)
        return m_touch->currentPosition();
    // Nothing is stored for this register: each read flips the answer, 0x800 for an odd count and
    // 0 for an even one, so a loop waiting for either state soon ends.
    if (a == m.REG_RENDER_STATUS)
        return (m_renderStatusToggles.fetch_add(1, std::memory_order_relaxed) + 1) & 1 ? 0x800u : 0u;
    // Reading takes the start request and clears it in one step, so the same request is not seen
    // twice.
    if (a == m.REG_FLASHSEQ_START)
        return __atomic_exchange_n(reinterpret_cast<uint32_t*>(m_ram.get() + a), 0u, __ATOMIC_RELAXED);
    if (isHandOver(a))
        return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_ram.get() + a), __ATOMIC_ACQUIRE);
    return load32(a);
}

// Registers listed here get release stores and acquire loads. One that passes data between the
// sides but is missing here would lose that ordering.
bool Memory::isHandOver(uint32_t a) const
{
    const ChipMap& m = m_map;
    return a == m.REG_LIST_SWAP || a == m.REG_RING_READ_OFFSET || a == m.REG_RING_WRITE_OFFSET
        || a == m.REG_MEDIA_READ_OFFSET || a == m.REG_MEDIA_WRITE_OFFSET;
}

// Narrow reads keep the command index and the wait counts up to date but never count as polls, so
// they do not boost the MCU thread.
void Memory::coprocessorNarrowRead(uint32_t a)
{
    const ChipMap& m = m_map;
    if ((a & 3) != 0)
        return;
    if (m.inRamCommand(a)) {
        resetPollCount(m_coprocessorRingWritePolls);
        m_commandIndex.store(static_cast<int>((a - m.RAM_COMMAND) / 4), std::memory_order_relaxed);
    }
    if (a < GENERAL_MEMORY_LIMIT)
        resetPollCount(m_coprocessorMediaWritePolls);
}

uint8_t Memory::coprocessorRead8(uint32_t a)
{
    if (a >= SIZE)
        return 0;
    coprocessorNarrowRead(a);
    if (a == m_map.REG_LIST_SWAP)
        return swapRequest();
    return load8(a);
}

uint16_t Memory::coprocessorRead16(uint32_t a)
{
    if (a >= SIZE)
        return 0;
    coprocessorNarrowRead(a);
    if (a == m_map.REG_LIST_SWAP)
        return __atomic_load_n(reinterpret_cast<const uint16_t*>(m_ram.get() + a), __ATOMIC_ACQUIRE);
    return load16(a);
}

void Memory::coprocessorWrite32Slow(uint32_t a, uint32_t v)
{
    if (isPlain(a)) {
        store32(a, v);
        countAgentChange(m_coprocessorChanges);
        return;
    }
    if (a >= SIZE)
        return;
    const ChipMap& m = m_map;
    const bool listWord = m.inRamDl(a);
    // Ties the list word to the last command word fetched. After a fetch at RAM_COMMAND + 0x20, a
    // write to RAM_DL + 0x0C puts 8 into slot 3.
    if (listWord)
        m_coprocessorWrites[(a - m.RAM_DL) / 4] = m_commandIndex.load(std::memory_order_relaxed);
    // List words and the registers used for hand-over, list position and interrupts are left out,
    // so writing them does not count as a change.
    const bool counted = !listWord && a < COPROCESSOR_REGISTER_LIMIT && a != m.REG_LIST_SWAP
        && a != m.REG_RING_READ_OFFSET && a != m.REG_COPRO_LIST_OFFSET && a != m.REG_COPRO_INT_RAISE
        && a != m.REG_INTERRUPT_FLAGS;

    const bool aligned = (a & 3) == 0;
    if (aligned) {
        v = registerWrite(a, v, 4);
        storeWritten(a, v, 4);
        startSound(a, v);
        afterWrite32(a, v);
    } else {
        storeWritten(a, v, 4);
    }
    if (counted)
        countAgentChange(m_coprocessorChanges);

    // The coprocessor has consumed data, so a host that was polling for it starts counting afresh.
    if (a == m.REG_RING_READ_OFFSET || a == m.REG_RING_FREE_SPACE)
        resetPollCount(m_hostRingPolls);
    else if (a == m.REG_MEDIA_READ_OFFSET)
        resetPollCount(m_hostMediaPolls);
}

void Memory::coprocessorNarrowWrite(uint32_t a, uint32_t v, int width)
{
    if (a >= SIZE)
        return;
    coprocessorNarrowStore(a, v, width);
    if (a < COPROCESSOR_REGISTER_LIMIT)
        countAgentChange(m_coprocessorChanges);
}

void Memory::coprocessorNarrowStore(uint32_t a, uint32_t v, int width)
{
    const ChipMap& m = m_map;
    if ((a & 3) != 0) {
        storeWidth(a, v, width);
        return;
    }
    // A nonzero byte sets bit 5 of the interrupt flags and leaves the raise register untouched;
    // zero is stored like any other value. The atomic OR keeps flags from being lost against the
    // host's read-and-clear.
    if (width == 1 && a == m.REG_COPRO_INT_RAISE) {
        if (v & 0xFF) {
            __atomic_fetch_or(
                reinterpret_cast<uint32_t*>(m_ram.get() + m.REG_INTERRUPT_FLAGS), 0x20u, __ATOMIC_RELAXED);
            return;
        }
    }
    v = registerWrite(a, v, width);
    storeWritten(a, v, width);
    startSound(a, v);
    if (a == m.REG_LIST_SWAP)
        resetSwapPolling();
}

void Memory::coprocessorWrite16(uint32_t a, uint16_t v)
{
    coprocessorNarrowWrite(a, v, 2);
}

void Memory::coprocessorWrite8(uint32_t a, uint8_t v)
{
    coprocessorNarrowWrite(a, v, 1);
}

// --- Reset and stop -----------------------------------------------------------

void Memory::applyStopFixup()
{
    // Makes both rings look fully consumed and the swap finished, so host code waiting on any of
    // them can go on: with equal offsets the free space reads 0xFFC.
    const ChipMap& m = m_map;
    store32(m.REG_RING_READ_OFFSET, load32(m.REG_RING_WRITE_OFFSET));
    store32(m.REG_LIST_SWAP, 0);
    store32(m.REG_MEDIA_READ_OFFSET, load32(m.REG_MEDIA_WRITE_OFFSET));
}

} // namespace qb2xxemu
