// The coprocessor's instruction set, one instruction at a time, for both
// encodings.
#include "TestCoprocessor.h"

#include "core/CoprocessorFirmware.h"
#include "core/FlashSequencer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace qb2xxemu;
using coproasm::AluFields;

namespace {

AluFields op(unsigned n, unsigned store = 0, unsigned rmove = 0, unsigned dmove = 0, bool ret = false)
{
    AluFields f;
    f.op = n;
    f.store = store;
    f.rmove = rmove;
    f.dmove = dmove;
    f.ret = ret;
    return f;
}

struct AluCase
{
    unsigned op;
    uint32_t t, n, r, latch;
    uint32_t expected;
};

void runAluTable(int mode, const std::vector<AluCase>& cases)
{
    TestCoprocessor c(mode);
    Memory& m = c.memory();
    m.store32(0x1000, 0x12348001);
    m.store32(0x1004, 0xA5A5A5A5);
    for (const AluCase& k : cases) {
        c.cop->setPc(0x10);
        c.cop->setTop(k.t);
        c.cop->setDataIndex(5);
        c.cop->setDataStackEntry(5, k.n);
        c.cop->setReturnIndex(3);
        c.cop->setReturnStackEntry(3, k.r);
        c.cop->setLatch(k.latch);
        c.cop->execute(c.alu(op(k.op)));
        EXPECT_EQ(c.cop->top(), k.expected)
            << "mode " << std::hex << mode << " op " << std::dec << k.op << " T " << std::hex << k.t << " N " << k.n;
        EXPECT_EQ(c.cop->pc(), 0x11);
        EXPECT_EQ(c.cop->dataIndex(), 5u);
    }
}

} // namespace

TEST(Coprocessor, SecondEncodingAluOperations)
{
    const uint32_t ALL = 0xFFFFFFFF;
    runAluTable(0x815,
        {
            {0, 5, 7, 0, 0, 5},
            {1, 5, 7, 0, 0, 7},
            {2, ALL, 1, 0, 0, 0},
            {3, 0xF0F0, 0xFF00, 0, 0, 0xF000},
            {4, 0xF0F0, 0xFF00, 0, 0, 0xFFF0},
            {5, 0xF0F0, 0xFF00, 0, 0, 0x0FF0},
            {6, 0, 0, 0, 0, ALL},
            {7, 3, 3, 0, 0, ALL},
            {7, 3, 4, 0, 0, 0},
            {8, 0, ALL, 0, 0, ALL}, // -1 < 0
            {8, 0x80000000, 0x7FFFFFFF, 0, 0, 0}, // signed: MAX < MIN is false
            {9, 4, 0x80000000, 0, 0, 0xF8000000}, // arithmetic
            {9, 36, 0x80000000, 0, 0, 0xF8000000},
            {10, 0, 0, 0, 0, ALL},
            {11, 0, 0, 0x1234, 0, 0x1234},
            {12, 0, 0, 0, 0xCAFEBABE, 0xCAFEBABE},
            {13, 0x10000, 0x10000, 0, 0, 0},
            {13, ALL, 3, 0, 0, 0xFFFFFFFD},
            {14, 0x7FFF, 3, 0, 0, 0xFFFF},
            {15, ALL, 0, 0, 0, ALL},
            {15, 0, ALL, 0, 0, 0},
            {16, 0x1000, 0, 0, 0, 0x1004},
            {17, 31, 1, 0, 0, 0x80000000},
            {17, 32, 1, 0, 0, 1},
            {18, 0x1001, 0, 0, 0, 0x80},
            {19, 0x1000, 0, 0, 0, 0x8001},
            {19, 0x1001, 0, 0, 0, 0x3480},
            {20, 3, 0xFFFFFFFE, 0, 0, ALL}, // -6 >> 32
            {20, 4, 0x40000000, 0, 0, 1},
            {21, 0x20000, 0x18000, 0, 0, 0x30000}, // 1.5 x 2.0
            {21, 0x8000, 0xFFFF0000, 0, 0, 0xFFFF8000}, // -1.0 x 0.5
            {22, 0x308FFC, 0, 0, 0, 0x308000},
            {22, 0x308004, 0, 0, 0, 0x308008},
            {23, 1, 0, 0, 0, ALL},
            {24, ALL, 0, 0, 0, 0},
            {25, 0x1000, 0, 0, 0, 0xFFFF8001},
            {26, 100, 200, 0, 0, 255},
            {26, 0, ALL, 0, 0, 255}, // -1 + 0
            {26, 0x10, 0x80000000, 0, 0, 0x10}, // bit 31 is not tested
            {26, 20, 10, 0, 0, 30},
            {27, 0x0F0, 0, 0, 0, 0x3020F0},
            {27, 0x1018, 0, 0, 0, 0x309018},
            {28, ALL, 0, 0, 0, 1},
            {29, 0x80000001, 0, 0, 0, 2},
            {30, ALL, 0, 0, 0, 3},
            {31, 0, 0, 0, 0x12FF3456, 0}, // a 0xFF byte: not fed
            {31, 0, 0, 0, 0x12345678, 1},
        });
}

TEST(Coprocessor, FirstEncodingAluOperations)
{
    runAluTable(0x800,
        {
            {9, 4, 0x80000000, 0, 0, 0x08000000}, // logical
            {12, 0x1002, 0, 0, 0, 0x12348001}, // 32-bit read at T AND NOT 3
            {14, 0xFFFF, 1, 0, 0, 0xFFFF}, // (N << 15) OR (T AND 0x7FFF)
            {16, 3, 1, 0, 0, 8}, // N << T, like 17
            {17, 3, 1, 0, 0, 8},
            {19, 0x1001, 0, 0, 0, 0x8001}, // 16-bit read at T AND NOT 1
            {22, 7, 0, 7, 0, 1}, // T = R
            {22, 7, 0, 8, 0, 0},
            {25, 0x1000, 0, 0, 0, 0xFFFF8001},
            {26, 0, 0xFFFFFFFF, 0, 0, 0}, // negative sums give 0
            {26, 100, 200, 0, 0, 255},
            {26, 0x10, 0x80000000, 0, 0, 0},
            {27, 0x1234, 0, 0, 0, 0x109234},
            {2, 1, 2, 0, 0, 3},
        });
}

TEST(Coprocessor, OperationsWithoutAResultKeepThePreviousOne)
{
    for (int mode : {0x815, 0x800}) {
        TestCoprocessor c(mode);
        c.cop->setTop(1);
        c.cop->execute(c.alu(op(30))); // T + 4 = 5
        c.cop->setTop(0x2000);
        c.cop->execute(c.alu(op(mode == 0x800 ? 31 : 27)));
        EXPECT_EQ(c.cop->top(), 5u) << std::hex << mode;
    }
}

TEST(Coprocessor, CallsReturnsAndProgramCounterWrap)
{
    TestCoprocessor c;
    c.cop->setPc(0x0123);
    c.cop->execute(0x4000 | 0x0456); // call
    EXPECT_EQ(c.cop->pc(), 0x0456);
    EXPECT_EQ(c.cop->returnIndex(), 1u);
    EXPECT_EQ(c.cop->returnTop(), 2u * 0x124); // byte address of the next instruction
    c.cop->execute(c.alu(op(0, 0, 3, 0, true))); // exit
    EXPECT_EQ(c.cop->pc(), 0x0124);
    EXPECT_EQ(c.cop->returnIndex(), 0u);

    c.cop->setPc(0xFFFF);
    c.cop->execute(0x4010);
    EXPECT_EQ(c.cop->returnTop(), 0u); // 16-bit PC arithmetic
    c.cop->setPc(0xFFFF);
    c.cop->execute(0x8001); // a literal moves PC on
    EXPECT_EQ(c.cop->pc(), 0u);
}

TEST(Coprocessor, RunningOnPastTheLastProgramCounterWrapsToZero)
{
    // Each instruction that moves PC on, at PC 0xFFFF (program memory's
    // last word), and the run going on from PC 0 in the same batch.
    struct Case
    {
        int mode;
        const char* what;
        uint16_t last; // 0: an ALU instruction (T stays)
    };
    const Case cases[] = {
        {0x815, "literal", 0x8001},
        {0x815, "ALU", 0},
        {0x815, "untaken conditional jump", 0xE010},
        {0x800, "literal", 0x8001},
        {0x800, "ALU", 0},
        {0x800, "untaken conditional jump", 0x2010},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.what) + (k.mode == 0x800 ? ", first generation" : ""));
        TestCoprocessor c(k.mode);
        const uint16_t zero = 0x8055; // a literal
        const uint16_t last = k.last ? k.last : c.alu(op(0));
        c.cop->loadProgram(&zero, 1, 0);
        c.cop->loadProgram(&last, 1, static_cast<uint32_t>(c.cop->programSize() - 1));
        c.cop->setTop(1);
        c.cop->setPc(0xFFFF);
        EXPECT_EQ(c.cop->runInstructions(2), 2u);
        EXPECT_EQ(c.cop->pc(), 1u);
        EXPECT_EQ(c.cop->top(), 0x55u);
    }
}

TEST(Coprocessor, FetchBeyondProgramMemoryWraps)
{
    // A return address of 0x8000 or more lands past the 16,384 words.
    TestCoprocessor c;
    const uint16_t program[] = {0x8077};
    c.cop->loadProgram(program, 1, 0);
    c.cop->setReturnIndex(1);
    c.cop->setReturnStackEntry(1, 0x8000);
    c.cop->setPc(0x10);
    c.cop->execute(c.alu(op(0, 0, 3, 0, true)));
    EXPECT_EQ(c.cop->pc(), 0x4000);
    c.cop->step();
    EXPECT_EQ(c.cop->top(), 0x77u);
    EXPECT_EQ(c.cop->pc(), 0x4001);

    TestCoprocessor first(0x800);
    first.cop->loadProgram(program, 1, 0);
    first.cop->setPc(0x2000);
    first.cop->step();
    EXPECT_EQ(first.cop->top(), 0x77u);
}

TEST(Coprocessor, ConditionalJumpStaysInItsHalf)
{
    TestCoprocessor c;
    c.cop->setDataIndex(4);
    c.cop->setDataStackEntry(4, 0xAB);
    c.cop->setTop(0);
    c.cop->setPc(0x2100);
    c.cop->execute(0xE010);
    EXPECT_EQ(c.cop->pc(), 0x2010);
    EXPECT_EQ(c.cop->top(), 0xABu);
    EXPECT_EQ(c.cop->dataIndex(), 3u);

    c.cop->setTop(1);
    c.cop->setPc(0x0100);
    c.cop->execute(0xE010);
    EXPECT_EQ(c.cop->pc(), 0x0101); // non-zero falls through (and pops)
    EXPECT_EQ(c.cop->dataIndex(), 2u);

    TestCoprocessor first(0x800);
    first.cop->setTop(0);
    first.cop->setPc(0x1100);
    first.cop->execute(0x2010);
    EXPECT_EQ(first.cop->pc(), 0x0010);
}

TEST(Coprocessor, LiteralsAndWrappingStacks)
{
    TestCoprocessor c;
    c.cop->execute(0xBFFF);
    EXPECT_EQ(c.cop->top(), 0x3FFFu); // 14 bits, zero-extended
    EXPECT_EQ(c.cop->dataIndex(), 1u);

    TestCoprocessor first(0x800);
    first.cop->execute(0xFFFF);
    EXPECT_EQ(first.cop->top(), 0x7FFFu);

    // Two entries, six pops: the index wraps and stale entries come back.
    TestCoprocessor w;
    for (unsigned i = 0; i < 32; ++i)
        w.cop->setDataStackEntry(i, 100 + i);
    w.cop->setDataIndex(0);
    w.cop->execute(0x8001);
    w.cop->execute(0x8002);
    for (int i = 0; i < 6; ++i)
        w.cop->execute(w.alu(op(1, 0, 0, 3))); // drop
    EXPECT_EQ(w.cop->dataIndex(), 28u);
    EXPECT_EQ(w.cop->top(), 129u); // the entry at index 29
}

TEST(Coprocessor, StoreFields)
{
    TestCoprocessor c;
    Memory& m = c.memory();
    auto setup = [&](uint32_t t, uint32_t n) {
        c.cop->setTop(t);
        c.cop->setDataIndex(5);
        c.cop->setDataStackEntry(5, n);
        c.cop->setReturnIndex(3);
    };
    setup(0x2000, 0xDEADBEEF);
    c.cop->execute(c.alu(op(0, 4, 0, 3))); // N at T, drop
    EXPECT_EQ(m.load32(0x2000), 0xDEADBEEFu);
    EXPECT_EQ(c.cop->dataIndex(), 4u);
    setup(0x2010, 0xDEADBEEF);
    c.cop->execute(c.alu(op(0, 5)));
    EXPECT_EQ(m.load32(0x2010), 0xBEEFu);
    setup(0x2021, 0xDEADBEEF);
    c.cop->execute(c.alu(op(0, 6)));
    EXPECT_EQ(m.load32(0x2020), 0xEF00u);
    setup(0x7, 0);
    c.cop->execute(c.alu(op(0, 1, 0, 1))); // dup: old T to the new N
    EXPECT_EQ(c.cop->second(), 7u);
    EXPECT_EQ(c.cop->dataIndex(), 6u);
    setup(0x9, 0);
    c.cop->execute(c.alu(op(1, 2, 1, 3))); // >r
    EXPECT_EQ(c.cop->returnIndex(), 4u);
    EXPECT_EQ(c.cop->returnTop(), 9u);
    m.store32(0x2000, 0x11223344);
    setup(0x2000, 0);
    c.cop->execute(c.alu(op(0, 7)));
    EXPECT_EQ(c.cop->latch(), 0x11223344u);
    setup(0x2000, 0);
    c.cop->execute(c.alu(op(0, 3))); // 3 stores nothing
    EXPECT_EQ(c.cop->latch(), 0x11223344u);

    // Raising interrupts: a 32-bit write to REG_COPRO_INT_RAISE ORs N << 5.
    setup(0x3020A4, 3);
    c.cop->execute(c.alu(op(0, 4)));
    EXPECT_EQ(m.load32(0x3020A8), 0x60u);

    TestCoprocessor first(0x800);
    first.cop->setReturnIndex(2);
    first.cop->setReturnStackEntry(3, 41);
    first.cop->execute(first.alu(op(0, 3, 1))); // R+1 at the new return index
    EXPECT_EQ(first.cop->returnTop(), 42u);
}

TEST(Coprocessor, PatchWindowFetch)
{
    TestCoprocessor c;
    Memory& m = c.memory();
    const uint16_t fromProgram = 0x8456;
    c.cop->loadProgram(&fromProgram, 1, 0x3C00);
    m.store16(0x30A000, 0x8123);

    c.cop->setPc(0x3C00);
    c.cop->step();
    EXPECT_EQ(c.cop->top(), 0x456u);

    m.store32(0x3020F0, 3);
    c.cop->setPc(0x3C00);
    c.cop->step();
    EXPECT_EQ(c.cop->top(), 0x123u);

    // Below 0x3C00 program memory is used whatever the mode.
    const uint16_t low = 0x8001;
    c.cop->loadProgram(&low, 1, 0x3BFF);
    c.cop->setPc(0x3BFF);
    c.cop->step();
    EXPECT_EQ(c.cop->top(), 1u);
}

TEST(Coprocessor, CrcStepMatchesTheStandardCrc32)
{
    // "12345678" in two words, then "9" byte-wise: 0xCBF43926 after the
    // final inversion.
    uint32_t crc = 0xFFFFFFFF;
    crc = Coprocessor::crc32NibbleStep(crc, 0x34333231);
    crc = Coprocessor::crc32NibbleStep(crc, 0x38373635);
    crc ^= '9';
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    EXPECT_EQ(~crc, 0xCBF43926u);

    // The instruction: REG_COPRO_CRC steps over the latch, T + 4.
    TestCoprocessor c;
    c.memory().store32(0x302178, 0xFFFFFFFF);
    c.cop->setLatch(0x34333231);
    c.cop->setTop(0x100);
    c.cop->execute(c.alu(op(16)));
    EXPECT_EQ(c.cop->top(), 0x104u);
    EXPECT_EQ(c.memory().load32(0x302178), Coprocessor::crc32NibbleStep(0xFFFFFFFF, 0x34333231));
}

TEST(Coprocessor, CrcStepInstructionMatchesABitSerialCrcOverEdgeWords)
{
    // The instruction as the interpreter runs it: REG_COPRO_CRC steps over
    // the latch, the latch takes the word at T, T moves on by 4. Start
    // values and words with single, all and no bits set in each byte.
    const uint32_t edges[] = {0, 1, 0x80, 0xFF, 0x100, 0x8000, 0x10000, 0x800000, 0x1000000, 0x80000000, 0xFF000000,
        0x00FF00FF, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF, 0x12345678};
    TestCoprocessor c;
    for (uint32_t start : edges) {
        for (uint32_t word : edges) {
            SCOPED_TRACE(testing::Message() << std::hex << "start " << start << ", word " << word);
            uint32_t reference = start;
            for (int b = 0; b < 32; ++b)
                reference = ((reference ^ (word >> b)) & 1) ? (reference >> 1) ^ 0xEDB88320u : reference >> 1;
            c.memory().store32(0x302178, start);
            c.memory().store32(0x1000, ~word);
            c.cop->setLatch(word);
            c.cop->setTop(0x1000);
            c.cop->execute(c.alu(op(16, 7)));
            EXPECT_EQ(c.memory().load32(0x302178), reference);
            EXPECT_EQ(c.cop->latch(), ~word);
            EXPECT_EQ(c.cop->top(), 0x1004u);
        }
    }
}

TEST(Coprocessor, CrcStepMatchesABitSerialCrcOverManyWords)
{
    // Every table entry the step can use, against the CRC taken one bit at
    // a time over the word's bytes, least significant first.
    uint32_t crc = 0xFFFFFFFF, reference = 0xFFFFFFFF;
    uint32_t word = 1;
    for (int i = 0; i < 4096; ++i) {
        word = word * 1664525u + 1013904223u;
        crc = Coprocessor::crc32NibbleStep(crc, word);
        for (int b = 0; b < 4; ++b) {
            reference ^= (word >> (8 * b)) & 0xFF;
            for (int k = 0; k < 8; ++k)
                reference = (reference & 1) ? (reference >> 1) ^ 0xEDB88320u : reference >> 1;
        }
        ASSERT_EQ(crc, reference) << "word " << i;
    }
}

TEST(Coprocessor, ProgramChangesReachTheNextFetch)
{
    // Words loaded over a program that has already run replace it.
    TestCoprocessor c;
    const uint16_t one = 0x8001, two = 0x8002;
    c.cop->loadProgram(&one, 1, 0);
    c.cop->step();
    EXPECT_EQ(c.cop->top(), 1u);
    c.cop->loadProgram(&two, 1, 0);
    c.cop->setPc(0);
    c.cop->step();
    EXPECT_EQ(c.cop->top(), 2u);

    // A word run with execute() leaves the program as it was.
    c.cop->setPc(0);
    c.cop->execute(0x8007);
    EXPECT_EQ(c.cop->top(), 7u);
    c.cop->setPc(0);
    c.cop->step();
    EXPECT_EQ(c.cop->top(), 2u);
    EXPECT_EQ(c.cop->program()[0], 0x8002);

    // A conditional jump loaded into the upper half stays in that half, also
    // when fetched through a PC beyond program memory.
    const uint16_t jumpIfZero = 0xE010;
    c.cop->loadProgram(&jumpIfZero, 1, 0x2100);
    for (uint16_t pc : {0x2100, 0x6100}) {
        c.cop->setTop(0);
        c.cop->setPc(pc);
        c.cop->step();
        EXPECT_EQ(c.cop->pc(), 0x2010) << std::hex << pc;
    }

    // Patch words are read at each fetch: the host may rewrite them.
    Memory& m = c.memory();
    m.store32(0x3020F0, 3);
    for (uint16_t word : {0x8123, 0x8124}) {
        m.store16(0x30A000, word);
        c.cop->setPc(0x3C00);
        c.cop->step();
        EXPECT_EQ(c.cop->top(), word & 0x3FFFu);
    }
}

TEST(Coprocessor, ResetRestartsTheFirmware)
{
    TestCoprocessor c;
    c.cop->setPc(0x55);
    c.cop->setTop(9);
    c.cop->setDataIndex(3);
    c.cop->setReturnIndex(4);
    c.chip.memory->hostWrite32(0x302020, 1);
    c.chip.memory->hostWrite32(0x302020, 0); // released at once: the latch still counts once
    c.cop->step();
    EXPECT_EQ(c.cop->pc(), 0u);
    EXPECT_EQ(c.cop->top(), 0u);
    EXPECT_EQ(c.cop->dataIndex(), 0u);
    EXPECT_EQ(c.cop->returnIndex(), 0u);
    c.cop->step();
    EXPECT_EQ(c.cop->pc(), 1u) << "the firmware runs again";

    // The first generation resets only PC.
    TestCoprocessor first(0x800);
    first.cop->setPc(0x55);
    first.cop->setTop(9);
    first.cop->setDataIndex(3);
    first.chip.memory->hostWrite32(0x10241C, 1);
    EXPECT_EQ(first.cop->runInstructions(10), 0u);
    EXPECT_EQ(first.cop->pc(), 0u);
    EXPECT_EQ(first.cop->top(), 9u);
    EXPECT_EQ(first.cop->dataIndex(), 3u);
}

TEST(Coprocessor, OwnWriteToTheResetRegisterTakesEffectAtOnce)
{
    TestCoprocessor c;
    coproasm::AssemblyResult p = c.load("1 [0x302020] ! 5 6 7");
    EXPECT_EQ(c.cop->runInstructions(100), 5u); // literal, address (3 words), store (2)... then reset
    EXPECT_EQ(c.cop->pc(), 0u);
}

TEST(Coprocessor, FirmwareImages)
{
    // Built in: REG_COPRO_PRESENT is set and the image is loaded.
    TestCoprocessor builtin;
    EXPECT_EQ(builtin.memory().load32(0x302194), 1u);
    CoprocessorFirmware::Image image = CoprocessorFirmware::builtin(0x815);
    ASSERT_EQ(image.count, 16384u);
    EXPECT_TRUE(std::equal(image.words, image.words + image.count, builtin.cop->program()));
    EXPECT_EQ(CoprocessorFirmware::builtin(0x801).count, 8192u);
    EXPECT_EQ(CoprocessorFirmware::builtin(0x814).count, 0u);

    // A short file: its words, the rest 0 (an odd last byte is ignored).
    char path[] = "/tmp/copro-fwXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const unsigned char bytes[] = {0x34, 0x12, 0x78, 0x56, 0x9A};
    ASSERT_EQ(write(fd, bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    close(fd);
    TestCoprocessor fromFile(0x815, path);
    EXPECT_EQ(fromFile.cop->program()[0], 0x1234);
    EXPECT_EQ(fromFile.cop->program()[1], 0x5678);
    EXPECT_EQ(fromFile.cop->program()[2], 0);
    unlink(path);

    // A file that cannot be opened is an error in the log, and the built-in
    // firmware runs instead of garbage.
    std::vector<std::string> errors;
    TestChip chip(0x815);
    chip.system.setLogCallback([&](int type, const char* message) {
        if (type == LOG_ERROR)
            errors.push_back(message);
    });
    Coprocessor missing(chip.system, *chip.memory, "/nonexistent/firmware.bin", 0x815);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/firmware.bin"), std::string::npos);
    EXPECT_TRUE(std::equal(image.words, image.words + image.count, missing.program()));
}

TEST(Coprocessor, FirmwareFromAFileRuns)
{
    // The words read from the file are what runs, not just what program()
    // shows: a literal, then a jump back to it.
    char path[] = "/tmp/copro-fwXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const unsigned char bytes[] = {0x23, 0x81, 0x00, 0x00};
    ASSERT_EQ(write(fd, bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    close(fd);
    TestCoprocessor c(0x815, path);
    unlink(path);
    EXPECT_EQ(c.cop->runInstructions(3), 3u);
    EXPECT_EQ(c.cop->top(), 0x123u);
    EXPECT_EQ(c.cop->second(), 0x123u);
    EXPECT_EQ(c.cop->pc(), 1u);
}

TEST(Coprocessor, AssistsPerGeneration)
{
    TestCoprocessor third(0x815), second(0x810), first(0x800);
    EXPECT_NE(third.cop->flashSequencer(), nullptr);
    EXPECT_NE(third.cop->jpegAssist(), nullptr);
    EXPECT_EQ(second.cop->flashSequencer(), nullptr);
    EXPECT_NE(second.cop->jpegAssist(), nullptr);
    EXPECT_EQ(first.cop->flashSequencer(), nullptr);
    EXPECT_EQ(first.cop->jpegAssist(), nullptr);

    // Writing the sequencer's start register from the second generation's
    // coprocessor starts nothing; it is plain memory there.
    second.cop->setTop(0x3025E8);
    second.cop->setDataIndex(1);
    second.cop->setDataStackEntry(1, 1);
    second.cop->execute(second.alu(op(0, 4)));
    EXPECT_EQ(second.memory().load32(0x3025E8), 1u);
}

TEST(Coprocessor, RunAndStopOnAnotherThread)
{
    TestCoprocessor c;
    c.load("begin 1 drop again");
    std::thread thread([&] { c.cop->run(); });
    while (!c.cop->isRunning())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    c.cop->stop();
    thread.join();
    EXPECT_FALSE(c.cop->isRunning());
    EXPECT_GT(c.cop->instructionCount(), 0u);
}
