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

// Decoded kinds besides the 32 ALU operations, which keep their numbers.
enum : uint8_t { KIND_JUMP = 32, KIND_CALL, KIND_LITERAL, KIND_JUMP_IF_ZERO };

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
    decodeProgram(0, words);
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
            decodeProgram(0, m_program.size());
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
    decodeProgram(address, address + count);
}

Coprocessor::Decoded Coprocessor::decode(uint16_t w, uint32_t pc) const
{
    Decoded d{};
    unsigned cls; // as the second encoding numbers the classes (bits 15:13)
    if (m_generation == Generation::First) {
        static constexpr unsigned kFirstClass[4] = {0 /* jump */, 7 /* jump if zero */, 2 /* call */, 6 /* ALU */};
        cls = (w & 0x8000) ? 4 : kFirstClass[(w >> 13) & 3];
    } else {
        cls = w >> 13;
    }
    const bool first = m_generation == Generation::First;
    const uint16_t target = first ? (w & 0x1FFF) : (w & 0x3FFF);
    switch (cls) {
    case 0:
    case 1:
        d.kind = KIND_JUMP;
        d.operand = target;
        break;
    case 2:
    case 3:
        d.kind = KIND_CALL;
        d.operand = target;
        break;
    case 4:
    case 5:
        d.kind = KIND_LITERAL;
        d.operand = first ? (w & 0x7FFF) : (w & 0x3FFF);
        break;
    case 7:
        // The second encoding's target stays in the 8,192-word half the
        // instruction sits in; PC bit 13 is the same for every PC that
        // fetches this program word, so it can be fixed here.
        d.kind = KIND_JUMP_IF_ZERO;
        d.operand = first ? (w & 0x1FFF) : ((w & 0x1FFF) | (pc & 0x2000));
        break;
    default: { // 6: ALU
        d.kind = static_cast<uint8_t>((w >> 8) & 31);
        unsigned field = (w >> 4) & 7;
        // Fields that do nothing in this encoding become 0, so that the
        // interpreter tests one value for "no store".
        if ((!first && field == 3) || (first && field == 7))
            field = 0;
        d.store = static_cast<uint8_t>(field);
        d.dataMove = static_cast<uint8_t>(kMove[w & 3]);
        d.returnMove = static_cast<uint8_t>(kMove[(w >> 2) & 3]);
        d.returns = (w & 0x80) ? 1 : 0;
        break;
    }
    }
    return d;
}

void Coprocessor::decodeProgram(size_t begin, size_t end)
{
    m_decoded.resize(m_program.size());
    for (size_t i = begin; i < end; ++i)
        m_decoded[i] = decode(m_program[i], static_cast<uint32_t>(i));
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
    // Run the word from a one-word program at the current PC: in the patch
    // window when the fetch would read it, else in the decoded program.
    const uint32_t at = m_pc & m_programMask;
    const uint32_t patchMode = m_memory.load32(m_map.REG_COPRO_PATCH_MODE);
    const bool patched = m_generation != Generation::First && m_pc >= kPatchStart && patchMode == kPatchEnabled;
    if (patched) {
        const uint32_t patchAddress = m_map.COPRO_PATCH_WORDS + 2 * m_pc;
        const uint16_t savedPatch = m_memory.load16(patchAddress);
        m_memory.store16(patchAddress, word);
        executeBatch(1);
        m_memory.store16(patchAddress, savedPatch);
    } else {
        const Decoded saved = m_decoded[at];
        m_decoded[at] = decode(word, m_pc);
        executeBatch(1);
        m_decoded[at] = saved;
    }
}

uint64_t Coprocessor::executeBatch(uint64_t count)
{
    return m_generation == Generation::First ? executeBatchOf<true>(count) : executeBatchOf<false>(count);
}

// The interpreter. The registers live in locals for the whole batch and go
// back to the object at its end; the object is touched per instruction only
// for the stacks, the latch and the rare paths (memory, assists). Each
// instruction is one load of its decoded form and one dispatch on its kind.
template <bool FIRST>
uint64_t Coprocessor::executeBatchOf(uint64_t count)
{
    uint32_t pc = m_pc;
    uint32_t t = m_t;
    unsigned dsp = m_dataIndex;
    unsigned rsp = m_returnIndex;
    uint32_t lastAlu = m_lastAluResult;
    uint32_t* const ds = m_dataStack.data();
    uint32_t* const rs = m_returnStack.data();
    const Decoded* const code = m_decoded.data();
    // The program size follows from the encoding; a constant mask keeps a
    // register free.
    constexpr uint32_t mask = FIRST ? 0x1FFF : 0x3FFF;
    bool sequencerActive = !FIRST && m_sequencerActive;
    uint64_t done = 0;

    while (done < count) {
        const Decoded* d = &code[pc & mask]; // beyond program memory the address wraps
        Decoded patched;
        if (!FIRST && __builtin_expect(pc >= kPatchStart, 0)
            && m_memory.load32(m_map.REG_COPRO_PATCH_MODE) == kPatchEnabled) {
            patched = decode(m_memory.load16(m_map.COPRO_PATCH_WORDS + 2 * pc), pc);
            d = &patched;
        }
        ++done;

        // The other classes jump past the ALU's common tail to "next"; the
        // ALU operations leave the result for it.
        uint32_t result;
        switch (d->kind) {
        case KIND_JUMP:
            pc = d->operand;
            goto next;
        case KIND_CALL:
            rsp = (rsp + 1) & kStackMask;
            rs[rsp] = 2 * ((pc + 1) & 0xFFFF);
            pc = d->operand;
            goto next;
        case KIND_LITERAL:
            dsp = (dsp + 1) & kStackMask;
            ds[dsp] = t;
            t = d->operand;
            pc = (pc + 1) & 0xFFFF;
            goto next;
        case KIND_JUMP_IF_ZERO: {
            const uint32_t v = t;
            t = ds[dsp];
            dsp = (dsp - 1) & kStackMask;
            pc = v == 0 ? d->operand : (pc + 1) & 0xFFFF;
            goto next;
        }

        // ALU operations; T, N, R and the latch are the values before the
        // instruction.
        case 0: result = t; break;
        case 1: result = ds[dsp]; break;
        case 2: result = t + ds[dsp]; break;
        case 3: result = t & ds[dsp]; break;
        case 4: result = t | ds[dsp]; break;
        case 5: result = t ^ ds[dsp]; break;
        case 6: result = ~t; break;
        case 7: result = ds[dsp] == t ? 0xFFFFFFFFu : 0; break;
        case 8: result = static_cast<int32_t>(ds[dsp]) < static_cast<int32_t>(t) ? 0xFFFFFFFFu : 0; break;
        case 9:
            if (FIRST)
                result = ds[dsp] >> (t & 31);
            else
                result = static_cast<uint32_t>(static_cast<int32_t>(ds[dsp]) >> (t & 31));
            break;
        case 10: result = t - 1; break;
        case 11: result = rs[rsp]; break;
        case 12:
            if (FIRST)
                result = m_memory.coprocessorRead32(t & ~3u);
            else
                result = m_latch;
            break;
        case 13: result = ds[dsp] * t; break;
        case 14:
            if (FIRST)
                result = (ds[dsp] << 15) | (t & 0x7FFF);
            else
                result = (ds[dsp] << 14) | (t & 0x3FFF);
            break;
        case 15: result = ds[dsp] < t ? 0xFFFFFFFFu : 0; break;
        case 16:
            if (FIRST) {
                result = ds[dsp] << (t & 31);
            } else {
                result = t + 4;
                const uint32_t crcRegister = m_map.REG_COPRO_CRC;
                m_memory.store32(crcRegister, crc32NibbleStep(m_memory.load32(crcRegister), m_latch));
            }
            break;
        case 17: result = ds[dsp] << (t & 31); break;
        case 18: result = m_memory.coprocessorRead8(t); break;
        case 19: result = m_memory.coprocessorRead16(FIRST ? (t & ~1u) : t); break;
        case 20:
            result = static_cast<uint32_t>(
                static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(ds[dsp])) * static_cast<int32_t>(t))
                >> 32);
            break;
        case 21:
            result = static_cast<uint32_t>(
                static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(ds[dsp])) * static_cast<int32_t>(t))
                >> 16);
            break;
        case 22:
            if (FIRST)
                result = t == rs[rsp] ? 1 : 0;
            else
                result = (t & ~0xFFFu) | ((t + 4) & 0xFFF);
            break;
        case 23: result = ds[dsp] - t; break;
        case 24: result = t + 1; break;
        case 25:
            result = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(m_memory.coprocessorRead16(t))));
            break;
        case 26: {
            const uint32_t s = t + ds[dsp];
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
                result = lastAlu; // no result of its own
            break;
        case 28: result = t + 2; break;
        case 29: result = t * 2; break;
        case 30: result = t + 4; break;
        case 31:
            if (FIRST) {
                result = lastAlu; // no result of its own
            } else {
                const uint32_t l = m_latch;
                const bool noMarker = (l & 0xFF) != 0xFF && ((l >> 8) & 0xFF) != 0xFF
                    && ((l >> 16) & 0xFF) != 0xFF && (l >> 24) != 0xFF;
                result = noMarker ? 1 : 0;
                if (noMarker)
                    m_jpeg->feed(32, l);
            }
            break;
        default:
            __builtin_unreachable(); // decode() makes no other kind
        }

        {
            // The ALU's common tail: next PC (R taken before the moves), the
            // stack moves, the store field with old T and the N from before
            // the moves, then T and PC.
            const uint32_t n = ds[dsp];
            const uint32_t nextPc = d->returns ? (rs[rsp] >> 1) & 0xFFFF : (pc + 1) & 0xFFFF;
            dsp = (dsp + d->dataMove) & kStackMask;
            rsp = (rsp + d->returnMove) & kStackMask;
            const unsigned field = d->store;
            if (field == 1) {
                ds[dsp] = t;
            } else if (field == 2) {
                rs[rsp] = t;
            } else if (__builtin_expect(field != 0, 0)) {
                if (FIRST && field == 3) {
                    rs[rsp] += 1;
                } else {
                    if (store<FIRST>(field, t, n))
                        count = done; // the reset register was written: end the batch here
                    sequencerActive = !FIRST && m_sequencerActive;
                }
            }
            lastAlu = result;
            t = result;
            pc = nextPc;
        }

    next:
        if (!FIRST && __builtin_expect(sequencerActive, 0)) {
            m_sequencer->step();
            sequencerActive = m_sequencerActive = m_sequencer->isActive();
        }
    }

    m_pc = pc;
    m_t = t;
    m_dataIndex = dsp;
    m_returnIndex = rsp;
    m_lastAluResult = lastAlu;
    m_instructions += done;
    return done;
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
