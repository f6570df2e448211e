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

// The interpreter keeps both stack indices in one number, the data stack's
// in bits 4:0 and the return stack's in bits 12:8, so that an instruction
// moves both with one addition: a step of at most 31 on an index of at most
// 31 stays below bit 8, and the mask takes both back modulo 32.
namespace StackIndices {
constexpr unsigned kMask = kStackMask | (kStackMask << 8);
constexpr unsigned pack(unsigned data, unsigned ret)
{
    return data | (ret << 8);
}
constexpr unsigned data(unsigned indices)
{
    return indices & kStackMask;
}
constexpr unsigned ret(unsigned indices)
{
    return indices >> 8;
}
constexpr unsigned step(unsigned indices, unsigned moves)
{
    return (indices + moves) & kMask;
}
} // namespace StackIndices

// Patch window: instructions from chip memory at PC 0x3C00 and above while
// REG_COPRO_PATCH_MODE holds 3.
constexpr uint32_t kPatchStart = 0x3C00;
constexpr uint32_t kPatchEnabled = 3;
// 32-bit writes to this address are dropped before they reach memory.
constexpr uint32_t kDroppedWriteAddress = 0x600000;
// The store fields that write N to [T] in 32 bits and read [T] into the
// latch (the latter second and third generation only).
constexpr unsigned kStoreWrite32 = 4;
constexpr unsigned kStoreRead32 = 7;

// CRC-32 (reflected polynomial 0xEDB88320) over a whole 32-bit word at a
// time: entry[k][b] is the register change for byte b followed by k zero
// bytes. CRC is linear, so this gives exactly the result of stepping the
// word's eight nibbles one by one, with four independent lookups in place of
// a chain of eight dependent ones (the CRC loops of the firmware wait on it).
struct WordCrcTables
{
    uint32_t entry[4][256];
    constexpr WordCrcTables()
        : entry()
    {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t c = b;
            for (int i = 0; i < 8; ++i)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            entry[0][b] = c;
        }
        for (int k = 1; k < 4; ++k)
            for (uint32_t b = 0; b < 256; ++b)
                entry[k][b] = (entry[k - 1][b] >> 8) ^ entry[0][entry[k - 1][b] & 0xFF];
    }
};
constexpr WordCrcTables kCrcTables;

// Decoded kinds. An ALU instruction's kind is its operation and its shape,
// (operation << 4) | shape, so that each combination has a handler of its
// own with no tests left for what the decoder already knew. The shape is
// the store class in bits 2:0, the return bit in bit 3, and in bit 4 whether
// the stacks stay where they are (as in most one-operand operations, which
// then leave the stack indices alone). The loops' own memory accesses,
// 32-bit reads into the latch and 32-bit writes, have store classes of their
// own, so that their handlers go straight to memory.
enum : unsigned {
    STORE_NONE = 0, // nothing stored (field 0, and the fields that do nothing in the encoding)
    STORE_T_TO_N = 1, // old T to the entry at the new data index
    STORE_T_TO_R = 2, // old T to the entry at the new return index
    STORE_READ32 = 3, // [old T] into the latch
    STORE_WRITE32 = 4, // N to [old T], 32 bits
    STORE_OTHER = 5, // the narrow writes, or the first encoding's R + 1
    STORE_CLASSES = 6,
    SHAPE_RETURNS = 8,
    SHAPE_STILL = 16,
    SHAPES = 32,
};
enum : uint16_t {
    KIND_JUMP = 32 * SHAPES,
    KIND_CALL,
    KIND_LITERAL,
    KIND_JUMP_IF_ZERO,
    KIND_OUTSIDE_DECODED, // a PC whose word fetchOutsideDecoded gives
    KIND_COUNT
};

// PCs below this are fetched straight from the decoded program; the patch
// window and PCs beyond program memory take the slow fetch.
constexpr uint32_t decodedLimit(bool first)
{
    return first ? 0x2000 : kPatchStart;
}
// Every PC the 16-bit program counter can hold, and one more: the
// interpreter steps the PC by plain addition, which is one cycle on the
// chain every instruction waits on, and the entry past the last PC sends
// the fetch to fetchOutsideDecoded, which wraps it.
constexpr uint32_t kPcWrap = 0x10000;

Generation generationOf(int mode)
{
    Generation g = Generation::Third;
    ChipMap::generationForMode(mode, g);
    return g;
}

} // namespace

uint32_t Coprocessor::crc32NibbleStep(uint32_t crc, uint32_t word)
{
    crc ^= word;
    return kCrcTables.entry[3][crc & 0xFF] ^ kCrcTables.entry[2][(crc >> 8) & 0xFF]
        ^ kCrcTables.entry[1][(crc >> 16) & 0xFF] ^ kCrcTables.entry[0][crc >> 24];
}

Coprocessor::Coprocessor(System& system, Memory& memory, const std::string& firmwarePath, int mode)
    : m_system(system)
    , m_memory(memory)
    , m_map(memory.map())
    , m_generation(generationOf(mode))
    , m_crcRegister(
          ChipMap::has(m_map.REG_COPRO_CRC) ? reinterpret_cast<uint32_t*>(memory.ram() + m_map.REG_COPRO_CRC) : nullptr)
{
    const size_t words = m_generation == Generation::First ? 8192 : 16384;
    m_program.assign(words, 0);
    m_decoded.resize(words);
    m_programMask = static_cast<uint32_t>(words - 1);
    // Every decoded word holds its handler's address, so the handlers come
    // first.
    bool unused = false;
    if (m_generation == Generation::First)
        interpret<true>(0, unused, &m_handlers);
    else
        interpret<false>(0, unused, &m_handlers);
    Decoded outside{};
    outside.kind = KIND_OUTSIDE_DECODED;
    outside.handler = m_handlers[KIND_OUTSIDE_DECODED];
    static_assert(DISPATCH_ENTRIES == kPcWrap + 1, "a dispatch entry for each PC and the one past");
    m_dispatch.fill(outside);
    decodeProgram(0, words);
    loadFirmware(firmwarePath, mode);
    if (m_generation != Generation::First)
        m_jpeg = std::make_unique<JpegAssist>(memory);
    if (m_generation == Generation::Third)
        m_sequencer = std::make_unique<FlashSequencer>(memory);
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
        m_system.log(
            LOG_ERROR, "Cannot open coprocessor firmware file '%s'; using the built-in firmware", path.c_str());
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
    const bool first = m_generation == Generation::First;
    unsigned cls; // as the second encoding numbers the classes (bits 15:13)
    if (first) {
        static constexpr unsigned kFirstClass[4] = {0 /* jump */, 7 /* jump if zero */, 2 /* call */, 6 /* ALU */};
        cls = (w & 0x8000) ? 4 : kFirstClass[(w >> 13) & 3];
    } else {
        cls = w >> 13;
    }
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
        const unsigned field = (w >> 4) & 7;
        unsigned storeClass;
        if (field == 0 || (!first && field == 3) || (first && field == 7))
            storeClass = STORE_NONE;
        else if (field == 1)
            storeClass = STORE_T_TO_N;
        else if (field == 2)
            storeClass = STORE_T_TO_R;
        else if (field == kStoreRead32)
            storeClass = STORE_READ32;
        else if (field == kStoreWrite32)
            storeClass = STORE_WRITE32;
        else
            storeClass = STORE_OTHER;
        const unsigned shape
            = storeClass | ((w & 0x80) ? unsigned(SHAPE_RETURNS) : 0u) | ((w & 0xF) == 0 ? unsigned(SHAPE_STILL) : 0u);
        d.kind = static_cast<uint16_t>((((w >> 8) & 31) << 5) | shape);
        d.store = static_cast<uint8_t>(field);
        d.moves = static_cast<uint16_t>(StackIndices::pack(kMove[w & 3], kMove[(w >> 2) & 3]));
        break;
    }
    }
    d.handler = m_handlers[d.kind];
    return d;
}

void Coprocessor::decodeProgram(size_t begin, size_t end)
{
    static_assert(sizeof(Decoded) == 16, "decoded instructions are kept small for the caches");
    for (size_t i = begin; i < end; ++i)
        setDecoded(i, decode(m_program[i], static_cast<uint32_t>(i)));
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
        setDecoded(at, decode(word, m_pc));
        executeBatch(1);
        setDecoded(at, saved);
    }
}

void Coprocessor::setDecoded(size_t address, const Decoded& decoded)
{
    m_decoded[address] = decoded;
    if (address < decodedLimit(m_generation == Generation::First))
        m_dispatch[address] = decoded;
}

uint64_t Coprocessor::executeBatch(uint64_t count)
{
    return m_generation == Generation::First ? executeBatchOf<true>(count) : executeBatchOf<false>(count);
}

template <bool FIRST>
uint64_t Coprocessor::executeBatchOf(uint64_t count)
{
    // The flash sequencer steps after every instruction while it is active:
    // the interpreter then runs one instruction at a time, and otherwise
    // stops right after the instruction that starts it. Its own loop thus
    // never has to look at the sequencer.
    uint64_t done = 0;
    bool endBatch = false;
    while (done < count && !endBatch) {
        done += interpret<FIRST>(m_sequencerActive ? 1 : count - done, endBatch);
        if (!FIRST && __builtin_expect(m_sequencerActive, 0)) {
            m_sequencer->step();
            m_sequencerActive = m_sequencer->isActive();
        }
    }
    m_instructions += done;
    return done;
}

// A fetch the decoded program cannot answer: from the patch window while it
// is enabled (read from chip memory at each fetch, as the host may rewrite
// it at any time), else from program memory, where a PC beyond it wraps.
template <bool FIRST>
__attribute__((noinline)) const Coprocessor::Decoded* Coprocessor::fetchOutsideDecoded(
    uint32_t pc, Decoded& scratch) const
{
    if (!FIRST && pc >= kPatchStart && m_memory.load32(m_map.REG_COPRO_PATCH_MODE) == kPatchEnabled) {
        scratch = decode(m_memory.load16(m_map.COPRO_PATCH_WORDS + 2 * pc), pc);
        return &scratch;
    }
    return &m_decoded[pc & m_programMask];
}

// The interpreter: runs up to count instructions, fewer when one of them
// writes REG_COPRO_RESET (endBatch is then set) or starts the flash
// sequencer. Returns the number executed.
//
// The registers live in locals for the whole run and go back to the object
// at its end. Dispatch is threaded: every handler ends with its own fetch
// and indirect jump to the next handler (a GCC extension, labels as values),
// so that the processor predicts each jump from the instruction before it,
// and no handler tests anything the decoder already settled. The handlers
// are short, so what each instruction's fetch and dispatch cost (the count,
// the PC step, the jump through the decoded word's handler address) decides
// the pace as much as the handler's own work.
template <bool FIRST>
uint64_t Coprocessor::interpret(uint64_t count, bool& endBatch, const void* const** handlers)
{
    uint32_t pc = m_pc;
    uint32_t t = m_t;
    unsigned indices = StackIndices::pack(m_dataIndex, m_returnIndex);
    // N, the data stack's entry at its index, also kept here: the stack in
    // memory is written as before, but the instructions read N from this
    // copy, so that a value pushed and popped again (dup, swap, a literal
    // and the operation that takes it) needs no store-to-load round trip.
    uint32_t n = m_dataStack[StackIndices::data(indices)];
    // The last ALU result stays in the object, stored by every ALU
    // instruction: only two rarely used operations read it, and a register
    // of its own would push N or the dispatch table's address out of them.
    uint32_t& lastAlu = m_lastAluResult;
    const Decoded* d;
    Decoded fetched;
    // Instructions still to start, counted down before each one starts: a
    // signed count, so that one subtraction both counts and tells when the
    // count ran out (below 0).
    int64_t remaining = static_cast<int64_t>(count);

    // The handlers in kind order: the shapes of each ALU operation, then
    // the other classes. Store classes 6 and 7 are never decoded; their
    // slots reuse a handler.
    static_assert(KIND_JUMP == 32 * SHAPES && KIND_COUNT == KIND_JUMP + 5, "handler table out of step with the kinds");
    static_assert(STORE_CLASSES == 6 && SHAPES == 32, "handler table out of step with the shapes");
#define COPRO_ALU_LABELS_OF(OP, S)                                                                                     \
    &&alu_##OP##_##S##0, &&alu_##OP##_##S##1, &&alu_##OP##_##S##2, &&alu_##OP##_##S##3, &&alu_##OP##_##S##4,           \
        &&alu_##OP##_##S##5, &&alu_##OP##_##S##0, &&alu_##OP##_##S##0, &&alu_##OP##_##S##8, &&alu_##OP##_##S##9,       \
        &&alu_##OP##_##S##10, &&alu_##OP##_##S##11, &&alu_##OP##_##S##12, &&alu_##OP##_##S##13, &&alu_##OP##_##S##8,   \
        &&alu_##OP##_##S##8
#define COPRO_ALU_LABELS(OP) COPRO_ALU_LABELS_OF(OP, ), COPRO_ALU_LABELS_OF(OP, still)
    static const void* const kHandlers[KIND_COUNT] = {
        COPRO_ALU_LABELS(0),
        COPRO_ALU_LABELS(1),
        COPRO_ALU_LABELS(2),
        COPRO_ALU_LABELS(3),
        COPRO_ALU_LABELS(4),
        COPRO_ALU_LABELS(5),
        COPRO_ALU_LABELS(6),
        COPRO_ALU_LABELS(7),
        COPRO_ALU_LABELS(8),
        COPRO_ALU_LABELS(9),
        COPRO_ALU_LABELS(10),
        COPRO_ALU_LABELS(11),
        COPRO_ALU_LABELS(12),
        COPRO_ALU_LABELS(13),
        COPRO_ALU_LABELS(14),
        COPRO_ALU_LABELS(15),
        COPRO_ALU_LABELS(16),
        COPRO_ALU_LABELS(17),
        COPRO_ALU_LABELS(18),
        COPRO_ALU_LABELS(19),
        COPRO_ALU_LABELS(20),
        COPRO_ALU_LABELS(21),
        COPRO_ALU_LABELS(22),
        COPRO_ALU_LABELS(23),
        COPRO_ALU_LABELS(24),
        COPRO_ALU_LABELS(25),
        COPRO_ALU_LABELS(26),
        COPRO_ALU_LABELS(27),
        COPRO_ALU_LABELS(28),
        COPRO_ALU_LABELS(29),
        COPRO_ALU_LABELS(30),
        COPRO_ALU_LABELS(31),
        &&jump,
        &&call,
        &&literal,
        &&jumpIfZero,
        &&outsideDecoded,
    };
#undef COPRO_ALU_LABELS
#undef COPRO_ALU_LABELS_OF
    if (handlers) {
        *handlers = kHandlers;
        return 0;
    }

#define COPRO_NEXT()                                                                                                   \
    do {                                                                                                               \
        if (__builtin_expect(--remaining < 0, 0))                                                                      \
            goto exhausted;                                                                                            \
        d = &m_dispatch[pc];                                                                                           \
        goto * d->handler;                                                                                             \
    } while (0)

    COPRO_NEXT();

jump:
    pc = d->operand;
    COPRO_NEXT();

call:
    indices = StackIndices::step(indices, StackIndices::pack(0, 1));
    m_returnStack[StackIndices::ret(indices)] = 2 * ((pc + 1) & 0xFFFF);
    pc = d->operand;
    COPRO_NEXT();

literal:
    indices = StackIndices::step(indices, StackIndices::pack(1, 0));
    m_dataStack[StackIndices::data(indices)] = t;
    n = t;
    t = d->operand;
    pc = pc + 1;
    COPRO_NEXT();

jumpIfZero : {
    const uint32_t v = t;
    t = n;
    indices = StackIndices::step(indices, StackIndices::pack(kStackMask, 0));
    n = m_dataStack[StackIndices::data(indices)];
    pc = v == 0 ? d->operand : pc + 1;
    COPRO_NEXT();
}

outsideDecoded:
    // The instruction started above; it comes from the patch window or
    // wraps into program memory (and the PC itself wraps past its last
    // value).
    pc &= kPcWrap - 1;
    d = fetchOutsideDecoded<FIRST>(pc, fetched);
    goto * d->handler;

#define COPRO_ALU_HANDLER_OF(OP, S, STILL, SHAPE)                                                                      \
    alu_##OP##_##S##SHAPE                                                                                              \
        : if (aluStep<FIRST, OP, (STILL) | SHAPE>(*d, pc, t, n, indices, lastAlu, endBatch)) goto finish;              \
    COPRO_NEXT();
#define COPRO_ALU_HANDLERS_OF(OP, S, STILL)                                                                            \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 0)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 1)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 2)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 3)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 4)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 5)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 8)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 9)                                                                              \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 10)                                                                             \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 11)                                                                             \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 12)                                                                             \
    COPRO_ALU_HANDLER_OF(OP, S, STILL, 13)
#define COPRO_ALU_HANDLERS(OP) COPRO_ALU_HANDLERS_OF(OP, , 0u) COPRO_ALU_HANDLERS_OF(OP, still, unsigned(SHAPE_STILL))

    COPRO_ALU_HANDLERS(0)
    COPRO_ALU_HANDLERS(1)
    COPRO_ALU_HANDLERS(2)
    COPRO_ALU_HANDLERS(3)
    COPRO_ALU_HANDLERS(4)
    COPRO_ALU_HANDLERS(5)
    COPRO_ALU_HANDLERS(6)
    COPRO_ALU_HANDLERS(7)
    COPRO_ALU_HANDLERS(8)
    COPRO_ALU_HANDLERS(9)
    COPRO_ALU_HANDLERS(10)
    COPRO_ALU_HANDLERS(11)
    COPRO_ALU_HANDLERS(12)
    COPRO_ALU_HANDLERS(13)
    COPRO_ALU_HANDLERS(14)
    COPRO_ALU_HANDLERS(15)
    COPRO_ALU_HANDLERS(16)
    COPRO_ALU_HANDLERS(17)
    COPRO_ALU_HANDLERS(18)
    COPRO_ALU_HANDLERS(19)
    COPRO_ALU_HANDLERS(20)
    COPRO_ALU_HANDLERS(21)
    COPRO_ALU_HANDLERS(22)
    COPRO_ALU_HANDLERS(23)
    COPRO_ALU_HANDLERS(24)
    COPRO_ALU_HANDLERS(25)
    COPRO_ALU_HANDLERS(26)
    COPRO_ALU_HANDLERS(27)
    COPRO_ALU_HANDLERS(28)
    COPRO_ALU_HANDLERS(29)
    COPRO_ALU_HANDLERS(30)
    COPRO_ALU_HANDLERS(31)
#undef COPRO_ALU_HANDLERS
#undef COPRO_ALU_HANDLERS_OF
#undef COPRO_ALU_HANDLER_OF
#undef COPRO_NEXT

exhausted:
    remaining = 0;
finish:
    m_pc = pc & (kPcWrap - 1);
    m_t = t;
    m_dataIndex = StackIndices::data(indices);
    m_returnIndex = StackIndices::ret(indices);
    return count - static_cast<uint64_t>(remaining);
}

// One ALU instruction of a given operation and shape: (1) next PC, from R
// when it returns, (2) N, (3) the operation on the old T, N, R and latch,
// (4) the stack moves, (5) the store field with old T and that N, (6) T,
// (7) PC. Returns true when the run must stop after it: it wrote
// REG_COPRO_RESET (endBatch is set) or started the flash sequencer.
template <bool FIRST, unsigned OP, unsigned SHAPE>
inline __attribute__((always_inline)) bool Coprocessor::aluStep(
    const Decoded& d, uint32_t& pc, uint32_t& t, uint32_t& n, unsigned& indices, uint32_t& lastAlu, bool& endBatch)
{
    constexpr unsigned storeClass = SHAPE & 7;
    const uint32_t r = m_returnStack[StackIndices::ret(indices)];
    const uint32_t nextPc = (SHAPE & SHAPE_RETURNS) ? (r >> 1) & 0xFFFF : pc + 1;
    const uint32_t result = aluOperation<FIRST, OP>(t, n, r, lastAlu);
    if (!(SHAPE & SHAPE_STILL))
        indices = StackIndices::step(indices, d.moves);
    bool stop = false;
    if (storeClass == STORE_T_TO_N) {
        m_dataStack[StackIndices::data(indices)] = t;
    } else if (storeClass == STORE_T_TO_R) {
        m_returnStack[StackIndices::ret(indices)] = t;
    } else if (storeClass == STORE_READ32) {
        // Only the second encoding has it (the CRC step reads the next word
        // with it as it goes); registers take the memory's own slow path.
        if (!FIRST)
            m_latch = m_memory.coprocessorRead32(t);
    } else if (storeClass == STORE_WRITE32 && __builtin_expect(m_memory.isPlainWord(t), 1)) {
        // General memory, the loops' own writes: no register behaviour and
        // no side effect of the coprocessor's, so inline.
        m_memory.coprocessorWrite32(t, n);
    } else if (storeClass == STORE_OTHER && FIRST && d.store == 3) {
        m_returnStack[StackIndices::ret(indices)] += 1;
    } else if (storeClass == STORE_WRITE32 || storeClass == STORE_OTHER) {
        endBatch = store<FIRST>(d.store, t, n);
        stop = endBatch || m_sequencerActive;
    }
    // The new N: old T when it was stored there, else the entry at the new
    // index (the same N when the data stack stays).
    if (storeClass == STORE_T_TO_N)
        n = t;
    else if (!(SHAPE & SHAPE_STILL))
        n = m_dataStack[StackIndices::data(indices)];
    lastAlu = result;
    t = result;
    pc = nextPc;
    return stop;
}

// The ALU operations; T, N, R and the latch are the values before the
// instruction.
template <bool FIRST, unsigned OP>
inline __attribute__((always_inline)) uint32_t Coprocessor::aluOperation(
    uint32_t t, uint32_t n, uint32_t r, uint32_t lastAlu)
{
    switch (OP) {
    case 0:
        return t;
    case 1:
        return n;
    case 2:
        return t + n;
    case 3:
        return t & n;
    case 4:
        return t | n;
    case 5:
        return t ^ n;
    case 6:
        return ~t;
    case 7:
        return n == t ? 0xFFFFFFFFu : 0;
    case 8:
        return static_cast<int32_t>(n) < static_cast<int32_t>(t) ? 0xFFFFFFFFu : 0;
    case 9:
        if (FIRST)
            return n >> (t & 31);
        return static_cast<uint32_t>(static_cast<int32_t>(n) >> (t & 31));
    case 10:
        return t - 1;
    case 11:
        return r;
    case 12:
        if (FIRST)
            return m_memory.coprocessorRead32(t & ~3u);
        return m_latch;
    case 13:
        return n * t;
    case 14:
        if (FIRST)
            return (n << 15) | (t & 0x7FFF);
        return (n << 14) | (t & 0x3FFF);
    case 15:
        return n < t ? 0xFFFFFFFFu : 0;
    case 16:
        if (FIRST)
            return n << (t & 31);
        __atomic_store_n(m_crcRegister, crc32NibbleStep(__atomic_load_n(m_crcRegister, __ATOMIC_RELAXED), m_latch),
            __ATOMIC_RELAXED);
        return t + 4;
    case 17:
        return n << (t & 31);
    case 18:
        return m_memory.coprocessorRead8(t);
    case 19:
        return m_memory.coprocessorRead16(FIRST ? (t & ~1u) : t);
    case 20:
        return static_cast<uint32_t>(
            static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(n)) * static_cast<int32_t>(t)) >> 32);
    case 21:
        return static_cast<uint32_t>(
            static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(n)) * static_cast<int32_t>(t)) >> 16);
    case 22:
        if (FIRST)
            return t == r ? 1 : 0;
        return (t & ~0xFFFu) | ((t + 4) & 0xFFF);
    case 23:
        return n - t;
    case 24:
        return t + 1;
    case 25:
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(m_memory.coprocessorRead16(t))));
    case 26: {
        const uint32_t s = t + n;
        if (FIRST && static_cast<int32_t>(s) < 0)
            return 0;
        return (s & 0x7FFFFF00u) ? 255 : (s & 0xFF);
    }
    case 27:
        if (FIRST)
            return (t & 0xFFF) | 0x109000;
        if (t < 0x1000)
            return 0x302000 + t;
        if (t < 0x2000)
            return 0x309000 + (t & 0xFFF);
        return lastAlu; // no result of its own
    case 28:
        return t + 2;
    case 29:
        return t * 2;
    case 30:
        return t + 4;
    default: { // 31
        if (FIRST)
            return lastAlu; // no result of its own
        const uint32_t l = m_latch;
        const bool noMarker
            = (l & 0xFF) != 0xFF && ((l >> 8) & 0xFF) != 0xFF && ((l >> 16) & 0xFF) != 0xFF && (l >> 24) != 0xFF;
        if (noMarker)
            m_jpeg->feed(32, l);
        return noMarker ? 1 : 0;
    }
    }
}

// The memory writes of an ALU instruction (store fields 4 to 6; the 32-bit
// read into the latch is the interpreter's own), with old T as the address
// and N as the value. Returns true when the write reached REG_COPRO_RESET, so
// that the reset request is looked at before the next instruction.
template <bool FIRST>
__attribute__((noinline)) bool Coprocessor::store(unsigned field, uint32_t t, uint32_t n)
{
    const ChipMap& m = m_map;
    switch (field) {
    case kStoreWrite32:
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
    default:
        return false;
    }
    return t - m.REG_COPRO_RESET < 4 || m.REG_COPRO_RESET - t < 4;
}

} // namespace qb2xxemu
