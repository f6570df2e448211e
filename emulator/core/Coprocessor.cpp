#include "core/Coprocessor.h"

#include "core/CoprocessorFirmware.h"
#include "core/FlashSequencer.h"
#include "core/JpegAssist.h"
#include "core/Memory.h"
#include "core/System.h"
#include "platform/CurrentThread.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qb2xxemu {

namespace {

// The two-bit stack move fields: 00 0, 01 +1, 10 -2, 11 -1 (modulo 32).
constexpr unsigned kMove[4] = {0, 1, 30, 31};
constexpr unsigned kStackMask = Coprocessor::STACK_DEPTH - 1;

// Patch window: instructions from chip memory at PC 0x3C00 and above while
// REG_COPRO_PATCH_MODE holds 3.
constexpr uint32_t kPatchStart = 0x3C00;
constexpr uint32_t kPatchEnabled = 3;
// 32-bit writes to this address are dropped before they reach memory.
constexpr uint32_t kDroppedWriteAddress = 0x600000;

struct NibbleTable {
    uint32_t entry[16];
    constexpr NibbleTable() : entry()
    {
        for (uint32_t k = 0; k < 16; ++k) {
            uint32_t c = k;
            for (int i = 0; i < 4; ++i)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            entry[k] = c;
        }
    }
};
constexpr NibbleTable kCrcNibbles;

Generation generationOf(int mode)
{
    Generation g = Generation::Third;
    ChipMap::generationForMode(mode, g);
    return g;
}

} // namespace

uint32_t Coprocessor::crc32NibbleStep(uint32_t crc, uint32_t word)
{
    for (int i = 0; i < 8; ++i) {
        crc = (crc >> 4) ^ kCrcNibbles.entry[(crc ^ word) & 0xF];
        word >>= 4;
    }
    return crc;
}

Coprocessor::Coprocessor(System& system, Memory& memory, const std::string& firmwarePath, int mode)
    : m_system(system)
    , m_memory(memory)
    , m_map(memory.map())
    , m_generation(generationOf(mode))
{
    const size_t words = m_generation == Generation::First ? 8192 : 16384;
    m_program.assign(words, 0);
    m_programMask = static_cast<uint32_t>(words - 1);
    loadFirmware(firmwarePath, mode);
    if (m_generation != Generation::First)
        m_jpeg = std::make_unique<JpegAssist>(memory);
    if (m_generation == Generation::Third)
        m_sequencer = std::make_unique<FlashSequencer>(memory);
    if (m_jpeg)
        m_jpeg->clearOutputCounters();
    if (ChipMap::has(m_map.REG_COPRO_PRESENT))
        m_memory.store32(m_map.REG_COPRO_PRESENT, 1);
}

Coprocessor::~Coprocessor() = default;

void Coprocessor::loadFirmware(const std::string& path, int mode)
{
    if (!path.empty()) {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
        if (file) {
            std::vector<uint8_t> bytes(m_program.size() * 2);
            const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
            for (size_t i = 0; i + 1 < got; i += 2)
                m_program[i / 2] = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
            return;
        }
        // A firmware that cannot be read would leave the processor running
        // garbage: say so, and fall back to the built-in image.
        m_system.log(LOG_ERROR, "Cannot open coprocessor firmware file '%s'; using the built-in firmware",
                     path.c_str());
    }
    const CoprocessorFirmware::Image image = CoprocessorFirmware::builtin(mode);
    loadProgram(image.words, image.count, 0);
}

void Coprocessor::loadProgram(const uint16_t* words, size_t count, uint32_t address)
{
    if (address >= m_program.size())
        return;
    count = std::min(count, m_program.size() - address);
    std::copy(words, words + count, m_program.begin() + address);
}

void Coprocessor::applyReset()
{
    if (m_jpeg)
        m_jpeg->clearOutputCounters();
    m_pc = 0;
    if (m_generation != Generation::First) {
        m_dataIndex = 0;
        m_returnIndex = 0;
        m_t = 0;
    }
}

void Coprocessor::run()
{
    m_running.store(true, std::memory_order_relaxed);
    while (m_running.load(std::memory_order_relaxed)) {
        if (m_memory.consumeCoprocessorReset()) {
            applyReset();
            CurrentThread::sleepMillis(1);
            continue;
        }
        executeBatch(BATCH);
    }
}

void Coprocessor::stop()
{
    m_running.store(false, std::memory_order_relaxed);
}

void Coprocessor::step()
{
    if (m_memory.consumeCoprocessorReset()) {
        applyReset();
        return;
    }
    executeBatch(1);
}

uint64_t Coprocessor::runInstructions(uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        if (m_memory.consumeCoprocessorReset()) {
            applyReset();
            break;
        }
        done += executeBatch(std::min<uint64_t>(BATCH, count - done));
    }
    return done;
}

void Coprocessor::execute(uint16_t word)
{
    // Run the word from a one-word program at the current PC.
    const uint32_t at = m_pc & m_programMask;
    const uint16_t saved = m_program[at];
    const uint32_t patchMode = m_memory.load32(m_map.REG_COPRO_PATCH_MODE);
    const bool patched = m_generation != Generation::First && m_pc >= kPatchStart && patchMode == kPatchEnabled;
    const uint32_t patchAddress = m_map.COPRO_PATCH_WORDS + 2 * m_pc;
    const uint16_t savedPatch = patched ? m_memory.load16(patchAddress) : 0;
    if (patched)
        m_memory.store16(patchAddress, word);
    else
        m_program[at] = word;
    executeBatch(1);
    if (patched)
        m_memory.store16(patchAddress, savedPatch);
    else
        m_program[at] = saved;
}

uint64_t Coprocessor::executeBatch(uint64_t count)
{
    return m_generation == Generation::First ? executeBatchOf<true>(count) : executeBatchOf<false>(count);
}

template <bool FIRST>
uint64_t Coprocessor::executeBatchOf(uint64_t count)
{
    uint32_t pc = m_pc;
    uint32_t t = m_t;
    unsigned dsp = m_dataIndex;
    unsigned rsp = m_returnIndex;
    uint32_t* const ds = m_dataStack.data();
    uint32_t* const rs = m_returnStack.data();
    const uint16_t* const program = m_program.data();
    const uint32_t mask = m_programMask;
    bool sequencerActive = !FIRST && m_sequencerActive;
    bool endBatch = false;
    uint64_t done = 0;

    // Classes as the second encoding numbers them (bits 15:13); the first
    // encoding's are mapped onto these.
    enum : unsigned { JUMP = 0, CALL = 2, LITERAL = 4, ALU = 6, JUMP_IF_ZERO = 7 };
    static constexpr unsigned kFirstClass[4] = {JUMP, JUMP_IF_ZERO, CALL, ALU};
    constexpr uint32_t targetMask = FIRST ? 0x1FFFu : 0x3FFFu;

    while (done < count) {
        uint16_t w;
        if (!FIRST && __builtin_expect(pc >= kPatchStart, 0)
            && m_memory.load32(m_map.REG_COPRO_PATCH_MODE) == kPatchEnabled)
            w = m_memory.load16(m_map.COPRO_PATCH_WORDS + 2 * pc);
        else
            w = program[pc & mask]; // beyond program memory the address wraps
        ++done;

        const unsigned cls = FIRST ? ((w & 0x8000) ? unsigned(LITERAL) : kFirstClass[(w >> 13) & 3]) : (w >> 13);
        switch (cls) {
        case JUMP:
        case JUMP + 1:
            pc = w & targetMask;
            break;
        case CALL:
        case CALL + 1:
            rsp = (rsp + 1) & kStackMask;
            rs[rsp] = 2 * ((pc + 1) & 0xFFFF);
            pc = w & targetMask;
            break;
        case LITERAL:
        case LITERAL + 1:
            dsp = (dsp + 1) & kStackMask;
            ds[dsp] = t;
            t = FIRST ? (w & 0x7FFFu) : (w & 0x3FFFu);
            pc = (pc + 1) & 0xFFFF;
            break;
        case JUMP_IF_ZERO: {
            const uint32_t v = t;
            t = ds[dsp];
            dsp = (dsp - 1) & kStackMask;
            if (v == 0)
                pc = FIRST ? (w & 0x1FFFu) : ((w & 0x1FFFu) | (pc & 0x2000));
            else
                pc = (pc + 1) & 0xFFFF;
            break;
        }
        default: {
            // ALU: return address, operands, result, stack moves, store.
            const uint32_t r = rs[rsp];
            const uint32_t next = (w & 0x80) ? ((r >> 1) & 0xFFFF) : ((pc + 1) & 0xFFFF);
            const uint32_t n = ds[dsp];
            const uint32_t result = alu<FIRST>(w, t, n, r);
            dsp = (dsp + kMove[w & 3]) & kStackMask;
            rsp = (rsp + kMove[(w >> 2) & 3]) & kStackMask;
            const unsigned field = (w >> 4) & 7;
            if (field == 1) {
                ds[dsp] = t;
            } else if (field == 2) {
                rs[rsp] = t;
            } else if (__builtin_expect(field >= 3, 0)) {
                if (FIRST && field == 3) {
                    rs[rsp] += 1;
                } else if (field != 3) {
                    endBatch = store<FIRST>(field, t, n);
                    sequencerActive = !FIRST && m_sequencerActive;
                }
            }
            t = result;
            pc = next;
            break;
        }
        }

        if (!FIRST && __builtin_expect(sequencerActive, 0)) {
            m_sequencer->step();
            sequencerActive = m_sequencerActive = m_sequencer->isActive();
        }
        if (__builtin_expect(endBatch, 0))
            break;
    }

    m_pc = pc;
    m_t = t;
    m_dataIndex = dsp;
    m_returnIndex = rsp;
    m_instructions += done;
    return done;
}

template <bool FIRST>
inline __attribute__((always_inline)) uint32_t Coprocessor::alu(uint16_t w, uint32_t t, uint32_t n, uint32_t r)
{
    uint32_t result;
    switch ((w >> 8) & 31) {
    case 0: result = t; break;
    case 1: result = n; break;
    case 2: result = t + n; break;
    case 3: result = t & n; break;
    case 4: result = t | n; break;
    case 5: result = t ^ n; break;
    case 6: result = ~t; break;
    case 7: result = n == t ? 0xFFFFFFFFu : 0; break;
    case 8: result = static_cast<int32_t>(n) < static_cast<int32_t>(t) ? 0xFFFFFFFFu : 0; break;
    case 9:
        if (FIRST)
            result = n >> (t & 31);
        else
            result = static_cast<uint32_t>(static_cast<int32_t>(n) >> (t & 31));
        break;
    case 10: result = t - 1; break;
    case 11: result = r; break;
    case 12:
        if (FIRST)
            result = m_memory.coprocessorRead32(t & ~3u);
        else
            result = m_latch;
        break;
    case 13: result = n * t; break;
    case 14:
        if (FIRST)
            result = (n << 15) | (t & 0x7FFF);
        else
            result = (n << 14) | (t & 0x3FFF);
        break;
    case 15: result = n < t ? 0xFFFFFFFFu : 0; break;
    case 16:
        if (FIRST) {
            result = n << (t & 31);
        } else {
            result = t + 4;
            const uint32_t crcRegister = m_map.REG_COPRO_CRC;
            m_memory.store32(crcRegister, crc32NibbleStep(m_memory.load32(crcRegister), m_latch));
        }
        break;
    case 17: result = n << (t & 31); break;
    case 18: result = m_memory.coprocessorRead8(t); break;
    case 19: result = m_memory.coprocessorRead16(FIRST ? (t & ~1u) : t); break;
    case 20:
        result = static_cast<uint32_t>(
            static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(n)) * static_cast<int32_t>(t)) >> 32);
        break;
    case 21:
        result = static_cast<uint32_t>(
            static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(n)) * static_cast<int32_t>(t)) >> 16);
        break;
    case 22:
        if (FIRST)
            result = t == r ? 1 : 0;
        else
            result = (t & ~0xFFFu) | ((t + 4) & 0xFFF);
        break;
    case 23: result = n - t; break;
    case 24: result = t + 1; break;
    case 25:
        result = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(m_memory.coprocessorRead16(t))));
        break;
    case 26: {
        const uint32_t s = t + n;
        if (FIRST && static_cast<int32_t>(s) < 0)
            result = 0;
        else
            result = (s & 0x7FFFFF00u) ? 255 : (s & 0xFF);
        break;
    }
    case 27:
        if (FIRST)
            result = (t & 0xFFF) | 0x109000;
        else if (t < 0x1000)
            result = 0x302000 + t;
        else if (t < 0x2000)
            result = 0x309000 + (t & 0xFFF);
        else
            result = m_lastAluResult; // no result of its own
        break;
    case 28: result = t + 2; break;
    case 29: result = t * 2; break;
    case 30: result = t + 4; break;
    default: // 31
        if (FIRST) {
            result = m_lastAluResult; // no result of its own
        } else {
            const uint32_t l = m_latch;
            const bool noMarker = (l & 0xFF) != 0xFF && ((l >> 8) & 0xFF) != 0xFF && ((l >> 16) & 0xFF) != 0xFF
                && (l >> 24) != 0xFF;
            result = noMarker ? 1 : 0;
            if (noMarker)
                m_jpeg->feed(32, l);
        }
        break;
    }
    m_lastAluResult = result;
    return result;
}

// The memory store fields (4 to 7) of an ALU instruction, with old T as the
// address and N as the value. Returns true when the write reached
// REG_COPRO_RESET, so that the reset request is looked at before the next
// instruction.
template <bool FIRST>
__attribute__((noinline)) bool Coprocessor::store(unsigned field, uint32_t t, uint32_t n)
{
    const ChipMap& m = m_map;
    switch (field) {
    case 4:
        if (FIRST) {
            m_memory.coprocessorWrite32(t, n);
            break;
        }
        if (t == kDroppedWriteAddress)
            break;
        m_memory.coprocessorWrite32(t, n);
        if (t == m.REG_JPEG_SAMPLING) {
            m_jpeg->reset();
        } else if (t == m.REG_COPRO_INT_RAISE) {
            m_memory.coprocessorWrite32(m.REG_INTERRUPT_FLAGS, m_memory.load32(m.REG_INTERRUPT_FLAGS) | (n << 5));
        } else if (t == m.REG_FLASHSEQ_START && m_sequencer) {
            m_sequencer->start();
            m_sequencerActive = m_sequencer->isActive();
        }
        break;
    case 5:
        m_memory.coprocessorWrite16(t, static_cast<uint16_t>(n));
        break;
    case 6:
        m_memory.coprocessorWrite8(t, static_cast<uint8_t>(n));
        if (!FIRST && t == m.REG_JPEG_FEED_BYTE)
            m_jpeg->feed(8, n & 0xFF);
        break;
    case 7:
        if (!FIRST)
            m_latch = m_memory.coprocessorRead32(t);
        return false;
    default:
        return false;
    }
    return t - m.REG_COPRO_RESET < 4 || m.REG_COPRO_RESET - t < 4;
}

} // namespace qb2xxemu
