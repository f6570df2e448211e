// The flash sequencer's code table and windows, stepped by the coprocessor,
// against our flash device library and against scripted flash pins.
#include "TestCoprocessor.h"

#include "core/ExternalFlashDevice.h"
#include "core/FlashDevice.h"
#include "core/FlashLibraryLoader.h"
#include "core/FlashSequencer.h"

#include <cstring>
#include <vector>

using namespace qb2xxemu;

namespace {

constexpr uint32_t DIRECTION = 0x302580;
constexpr uint32_t DATA = 0x302584;
constexpr uint32_t DATA_START = 0x302588;
constexpr uint32_t CODES = 0x30258C;
constexpr uint32_t PARAM = 0x30259C;
constexpr uint32_t COUNT = 0x3025A0;
constexpr uint32_t WINDOW = 0x3025A4;
constexpr uint32_t START = 0x3025E8;

// Packs up to 25 five-bit codes into the 128-bit code list.
void writeCodes(Memory& m, const std::vector<unsigned>& codes)
{
    uint32_t words[4] = {};
    for (size_t i = 0; i < codes.size(); ++i)
        for (unsigned b = 0; b < 5; ++b)
            if (codes[i] >> b & 1) {
                const unsigned bit = 5 * static_cast<unsigned>(i) + b;
                words[bit / 32] |= 1u << (bit % 32);
            }
    for (int i = 0; i < 4; ++i)
        m.store32(CODES + 4 * i, words[i]);
}

// The coprocessor's own 32-bit write of REG_FLASHSEQ_START.
void startFromCoprocessor(TestCoprocessor& c)
{
    c.cop->setTop(START);
    c.cop->setDataIndex(1);
    c.cop->setDataStackEntry(1, 0);
    coproasm::AluFields write;
    write.store = 4;
    c.cop->execute(c.alu(write));
}

// Steps until a window is published (REG_FLASHSEQ_START reads 1), then takes
// it the way the firmware does: a coprocessor read clears the flag.
bool nextWindow(TestCoprocessor& c, std::vector<uint8_t>& window, int budget = 1000)
{
    for (int i = 0; i < budget; ++i) {
        if (c.memory().load32(START) == 1) {
            window.assign(c.memory().ram() + WINDOW, c.memory().ram() + WINDOW + 64);
            c.memory().coprocessorRead32(START);
            return true;
        }
        c.cop->step();
    }
    return false;
}

// A flash whose pins follow a script: on every clock-low write it answers
// the next nibble of a counter, and it records the nibbles driven at each
// rising edge.
class ScriptedFlash : public FlashDevice
{
public:
    uint8_t transferSpi4(uint8_t signals) override
    {
        ++calls;
        lastSignals = signals;
        if (signals & 0x10)
            return 0;
        if (signals & 0x20) {
            driven.push_back(signals & 0xF);
            return counter & 0xF;
        }
        return counter++ & 0xF;
    }
    uint8_t* data() override { return nullptr; }
    std::size_t size() override { return 0; }
    unsigned counter = 0;
    int calls = 0;
    uint8_t lastSignals = 0;
    std::vector<uint8_t> driven;
};

struct SequencerChip : TestCoprocessor
{
    SequencerChip()
    {
        // Spin in place while the sequencer runs beside the processor.
        load("begin again");
    }
    ~SequencerChip() { memory().setFlash(nullptr); }
};

} // namespace

TEST(FlashSequencer, QuadReadFromOurFlashDevice)
{
    FlashLibraryLoader loader(FLASHDEV_DIR);
    QB2XXEMU_FlashParameters p = {};
    const char16_t name[] = u"flashdev";
    for (int i = 0; name[i]; ++i)
        p.deviceType[i] = name[i];
    p.sizeBytes = 0x800000;
    QB2XXEMU_Flash* flash = loader.create(11, &p);
    ASSERT_NE(flash, nullptr);
    ExternalFlashDevice device(flash);
    for (uint32_t i = 0; i < 256; ++i)
        device.data()[0x12300 + i] = static_cast<uint8_t>(i ^ 0x5A);

    SequencerChip c;
    Memory& m = c.memory();
    m.setFlash(&device);
    // 0xEB on IO0 (one bit a code), the address from the parameter, two
    // mode nibbles, four dummy clocks, then clocks with the lines released.
    writeCodes(m, {1, 1, 1, 0, 1, 0, 1, 1, 24, 23, 22, 21, 20, 19, 0, 0, 31, 31, 31, 31, 31, 31, 31, 31, 31});
    m.store32(PARAM, 0x12300);
    m.store32(COUNT, 3);
    EXPECT_EQ(m.load32(DATA_START), 22u); // the reset value fits this list
    startFromCoprocessor(c);
    ASSERT_TRUE(c.cop->flashSequencer()->isActive());

    for (int w = 0; w < 3; ++w) {
        std::vector<uint8_t> window;
        ASSERT_TRUE(nextWindow(c, window)) << "window " << w;
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(window[i], static_cast<uint8_t>((64 * w + i) ^ 0x5A)) << "window " << w << " byte " << i;
    }
    EXPECT_FALSE(c.cop->flashSequencer()->isActive());
    EXPECT_EQ(m.load32(DATA) & 0xF, 0u);
    EXPECT_EQ(m.load32(DIRECTION), 0x11u);
    flash->functions->destroy(flash);
}

TEST(FlashSequencer, WindowStartsAtTheDataStartStep)
{
    SequencerChip c;
    ScriptedFlash flash;
    Memory& m = c.memory();
    m.setFlash(&flash);
    writeCodes(m, std::vector<unsigned>(25, 31));
    m.store32(DATA_START, 9);
    m.store32(COUNT, 1);
    startFromCoprocessor(c);
    std::vector<uint8_t> window;
    ASSERT_TRUE(nextWindow(c, window));
    // Step s latches the answer to its clock; step s + 1 reads it. Steps 9
    // and 10 read the nibbles latched at steps 8 and 9: 7 and 8.
    EXPECT_EQ(window[0], 0x78);
    EXPECT_EQ(window[1], 0x9A);
    EXPECT_EQ(window[63], 0x56); // nibbles of steps 135 and 136: 0x85, 0x86
}

TEST(FlashSequencer, CodesDriveTheParameterMostSignificantNibbleFirst)
{
    SequencerChip c;
    ScriptedFlash flash;
    Memory& m = c.memory();
    m.setFlash(&flash);
    writeCodes(m, {24, 23, 22, 21, 20, 19, 0xB, 27, 18});
    m.store32(PARAM, 0x00ABCDEF);
    m.store32(COUNT, 1);
    startFromCoprocessor(c); // the starting instruction steps it once
    for (int i = 0; i < 7; ++i)
        c.cop->step();
    EXPECT_EQ(flash.driven, (std::vector<uint8_t>{0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0xB, 0xB}));
    EXPECT_EQ(m.load32(DIRECTION), 0x1Fu);

    // Code 18 turns the lines to IO0 only but neither clocks nor drives data.
    const int calls = flash.calls;
    c.cop->step();
    EXPECT_EQ(flash.calls, calls);
    EXPECT_EQ(m.load32(DIRECTION), 0x11u);
}

TEST(FlashSequencer, StartAndStopRules)
{
    SequencerChip c;
    Memory& m = c.memory();
    FlashSequencer* seq = c.cop->flashSequencer();
    writeCodes(m, std::vector<unsigned>(25, 5));
    m.store32(COUNT, 1);

    // A host write of the start register starts nothing.
    m.hostWrite32(START, 1);
    EXPECT_FALSE(seq->isActive());

    // A count of 0 means nothing to read: idle at once, not 2^32 windows,
    // and a flash left selected by the firmware is deselected.
    ScriptedFlash flash;
    m.setFlash(&flash);
    m.coprocessorWrite32(DIRECTION, 0x1F);
    m.coprocessorWrite32(DATA, 0);
    ASSERT_EQ(flash.lastSignals & 0x10, 0);
    m.store32(COUNT, 0);
    startFromCoprocessor(c);
    EXPECT_FALSE(seq->isActive());
    EXPECT_EQ(m.load32(START), 0u);
    EXPECT_EQ(flash.lastSignals & 0x10, 0x10);
    EXPECT_EQ(m.load32(DIRECTION), 0x11u);
    m.setFlash(nullptr);

    // Without a flash the data register reads back what was driven.
    m.store32(COUNT, 1);
    startFromCoprocessor(c);
    EXPECT_TRUE(seq->isActive());
    std::vector<uint8_t> window;
    ASSERT_TRUE(nextWindow(c, window));
    EXPECT_EQ(window[0], 0x55);
    EXPECT_EQ(window[63], 0x55);
    EXPECT_FALSE(seq->isActive());
    EXPECT_EQ(m.load32(DIRECTION), 0x11u);

    // The published flag reads 1 once through the coprocessor's read path,
    // then 0.
    m.store32(START, 1);
    c.cop->setTop(START);
    coproasm::AluFields read;
    read.store = 7;
    c.cop->execute(c.alu(read));
    EXPECT_EQ(c.cop->latch(), 1u);
    c.cop->execute(c.alu(read));
    EXPECT_EQ(c.cop->latch(), 0u);
}

TEST(FlashSequencer, RunsOfManyInstructionsStepItAsSingleStepsDo)
{
    // Firmware that starts the sequencer, then counts down beside it, over
    // and over: a run of many instructions must step it after exactly the
    // same instructions as single steps do, starting with the one that
    // starts it.
    const char* const program = R"(
        begin
            0 [0x3025E8] !
            100 begin dup while 1- repeat drop
        again
    )";
    SequencerChip batched, single;
    ScriptedFlash batchedFlash, singleFlash;
    for (SequencerChip* c : {&batched, &single}) {
        Memory& m = c->memory();
        m.setFlash(c == &batched ? &batchedFlash : &singleFlash);
        writeCodes(m, {24, 23, 22, 21, 20, 19, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31});
        m.store32(PARAM, 0x123456);
        m.store32(COUNT, 1);
        c->load(program);
    }
    for (uint64_t run : {1, 3, 40, 255, 256, 257, 1000, 5000}) {
        EXPECT_EQ(batched.cop->runInstructions(run), run);
        for (uint64_t i = 0; i < run; ++i)
            single.cop->step();
        ASSERT_EQ(batched.cop->pc(), single.cop->pc()) << "after a run of " << run;
        EXPECT_EQ(batched.cop->top(), single.cop->top());
        EXPECT_EQ(batched.cop->flashSequencer()->isActive(), single.cop->flashSequencer()->isActive());
        EXPECT_EQ(batchedFlash.calls, singleFlash.calls);
        EXPECT_EQ(batchedFlash.driven, singleFlash.driven);
        EXPECT_EQ(batched.memory().load32(START), single.memory().load32(START));
        EXPECT_EQ(0, std::memcmp(batched.memory().ram() + WINDOW, single.memory().ram() + WINDOW, 64));
    }
    EXPECT_GT(singleFlash.calls, 0);
    EXPECT_EQ(batched.cop->instructionCount(), single.cop->instructionCount());
}
