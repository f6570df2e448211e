/*
 * Checks the emulated chip memory as its host and its coprocessor see it: what a read returns,
 * what a write leaves behind, and when the change and swap counters move. A table of cases drives
 * most register rules, each row on a fresh TestChip. State is arranged with store32, which neither
 * counts nor triggers anything, before the access under test goes through the hostRead32,
 * hostWrite32 or coprocessor calls. Later tests cover the flash lines, the exchange of display
 * lists, access from two threads, sound triggers and the waits added for repeated polls. Handlers
 * that capture test locals are removed before those locals die.
 */
#include "TestChip.h"

#include "core/FlashDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace qb2xxemu;

namespace {

// A flash device that records the lines it is given and answers with fixed
// data lines.
class RecordingFlash : public FlashDevice
{
public:
    // Keeps one entry per call, so a test can tell from the vector's length whether a register
    // write reached the flash at all, and from the entry which lines it saw.
    uint8_t transferSpi4(uint8_t signals) override
    {
        received.push_back(signals);
        return answer;
    }
    // The double has no contents, so it serves only tests that look at the transferred lines.
    uint8_t* data() override { return nullptr; }
    std::size_t size() override { return 0; }

    std::vector<uint8_t> received;
    uint8_t answer = 0x0A;
};

// One table row. The runner takes both counters before act and compares them after it, so the
// deltas cover everything act does, including any preparation made with counting writes.
struct PathCase
{
    const char* name;
    // Selects the chip generation and with it the address map: the rows use 0x800 for the first,
    // 0x810 for the second and 0x815 for the third.
    int mode;
    std::function<void(TestChip&)> act;
    // Address and value pairs read back once act has returned. An empty list means that the
    // expectations inside act and the two deltas are the whole check.
    std::vector<std::pair<uint32_t, uint32_t>> words; // expected afterwards
    int changes; // change-counter delta
    int swaps; // swap-count delta
};

// Addresses of the third generation unless a case says otherwise.
const std::vector<PathCase>& pathCases()
{
    // Each row gives name, mode, action, words, change delta and swap delta. Expectations inside
    // an action are non-fatal, so the words and counters are still checked after one fails.
    static const std::vector<PathCase> cases = {
        // Host reads.
        {"host read of REG_INTERRUPT_FLAGS returns and clears", 0x815,
            [](TestChip& c) {
                // The first read returns 0x25 and clears the register, so the second finds 0.
                // Neither read counts as a change.
                c.memory->store32(0x3020A8, 0x25);
                EXPECT_EQ(c.memory->hostRead32(0x3020A8), 0x25u);
                EXPECT_EQ(c.memory->hostRead32(0x3020A8), 0u);
            },
            {{0x3020A8, 0}}, 0, 0},
        {"first generation REG_INTERRUPT_FLAGS at its own address", 0x800,
            [](TestChip& c) {
                c.memory->store32(0x102498, 7);
                EXPECT_EQ(c.memory->hostRead32(0x102498), 7u);
                EXPECT_EQ(c.memory->hostRead32(0x102498), 0u);
            },
            {}, 0, 0},
        {"REG_RING_FREE_SPACE with equal offsets", 0x815,
            [](TestChip& c) {
                // The free space is the read offset minus the write offset minus 4, within 12
                // bits. Equal offsets give -4, which wraps to 0xFFC: an empty ring still keeps one
                // word back, so that a full ring can't look empty.
                c.memory->store32(0x3020F8, 0x40);
                c.memory->store32(0x3020FC, 0x40);
                EXPECT_EQ(c.memory->hostRead32(0x302574), 0xFFCu);
            },
            {}, 0, 0},
        {"REG_RING_FREE_SPACE after 16 bytes written", 0x815,
            [](TestChip& c) {
                // The read offset is still 0, so 0 - 0x10 - 4 = -0x14, which wraps to 0xFEC.
                c.memory->store32(0x3020FC, 0x10);
                EXPECT_EQ(c.memory->hostRead32(0x302574), 0xFECu);
            },
            {}, 0, 0},
        {"REG_RING_FREE_SPACE across the ring's end", 0x815,
            [](TestChip& c) {
                // Here the reader is ahead of the writer, and 0x10 - 0 - 4 leaves 0xC without
                // wrapping.
                c.memory->store32(0x3020F8, 0x10);
                c.memory->store32(0x3020FC, 0x0);
                EXPECT_EQ(c.memory->hostRead32(0x302574), 0xCu);
            },
            {}, 0, 0},
        {"first generation has no computed free space", 0x800,
            [](TestChip& c) { EXPECT_EQ(c.memory->hostRead32(0x302574), 0u); }, {}, 0, 0},
        {"REG_TOUCH_SCREEN_POSITION reads the released point", 0x815,
            [](TestChip& c) {
                // The stored point must not come back: with no touch under way, the read gives
                // 0x8000 in both halves whatever the memory holds.
                c.memory->store32(0x302124, 0x00640032);
                EXPECT_EQ(c.memory->hostRead32(0x302124), 0x80008000u);
            },
            {}, 0, 0},

        // Host writes and change counting.
        {"host write in RAM_G counts a change", 0x815, [](TestChip& c) { c.memory->hostWrite32(0x1000, 5); },
            {{0x1000, 5}}, 1, 0},
        {"host write in RAM_COMMAND does not count", 0x815, [](TestChip& c) { c.memory->hostWrite32(0x308010, 5); },
            {{0x308010, 5}}, 0, 0},
        {"first generation stops counting at its RAM_COMMAND", 0x800,
            [](TestChip& c) {
                // The two writes sit on either side of the boundary. 0x107FFC is the last word
                // below RAM_COMMAND and counts, 0x108000 is its first word and doesn't, so the
                // delta is 1.
                c.memory->hostWrite32(0x107FFC, 1);
                c.memory->hostWrite32(0x108000, 2);
            },
            {{0x107FFC, 1}, {0x108000, 2}}, 1, 0},
        {"unaligned host write stores four bytes without register behaviour", 0x815,
            [](TestChip& c) { c.memory->hostWrite32(0x300001, 0x11223344); },
            {{0x300000, 0x22334400}, {0x300004, 0x11}}, 1, 0},
        {"unaligned write over REG_LIST_SWAP does not swap", 0x815,
            [](TestChip& c) { c.memory->hostWrite32(0x302053, 0x00000100); }, {{0x302054, 1}}, 1, 0},
        {"REG_RING_WRITE_OFFSET keeps 12 bits and does not count", 0x815,
            [](TestChip& c) { c.memory->hostWrite32(0x3020FC, 0x1234); }, {{0x3020FC, 0x234}}, 0, 0},
        {"REG_RING_READ_OFFSET keeps 12 bits", 0x815, [](TestChip& c) { c.memory->hostWrite32(0x3020F8, 0xFFFFF); },
            {{0x3020F8, 0xFFF}}, 1, 0},
        {"REG_COPRO_LIST_OFFSET keeps 13 bits", 0x815, [](TestChip& c) { c.memory->hostWrite32(0x302100, 0xFFFF); },
            {{0x302100, 0x1FFF}}, 1, 0},
        {"REG_COPRO_PATCH_MODE and its neighbour keep 2 bits", 0x815,
            [](TestChip& c) {
                // Only the low two bits survive: 7 becomes 3, and 0xFE becomes 2.
                c.memory->hostWrite32(0x3020F0, 7);
                c.memory->hostWrite32(0x3020F4, 0xFE);
            },
            {{0x3020F0, 3}, {0x3020F4, 2}}, 2, 0},
        {"first generation masks nothing", 0x800,
            [](TestChip& c) {
                // The same kind of oversized values that the third generation cuts to 12 or 13
                // bits must be stored whole here.
                c.memory->hostWrite32(0x1024E4, 0xFFFFF);
                c.memory->hostWrite32(0x1024EC, 0xFFFF);
            },
            {{0x1024E4, 0xFFFFF}, {0x1024EC, 0xFFFF}}, 2, 0},
        {"REG_RING_APPEND at the ring's last word wraps the offset", 0x815,
            [](TestChip& c) {
                // The word goes to RAM_COMMAND plus the old offset, 0x308000 + 0xFFC = 0x308FFC.
                // The offset then advances by 4 to 0x1000, which is 0 in 12 bits. The written word
                // also stays readable in the append register itself.
                c.memory->store32(0x3020FC, 0xFFC);
                c.memory->hostWrite32(0x302578, 0x12345678);
            },
            {{0x308FFC, 0x12345678}, {0x3020FC, 0}, {0x302578, 0x12345678}}, 0, 0},
        {"REG_LIST_SWAP 1 with the pixel clock stopped swaps at once", 0x815,
            [](TestChip& c) { c.memory->hostWrite32(0x302054, 1); }, {{0x302054, 0}}, 1, 1},
        {"REG_LIST_SWAP 2 with the pixel clock running waits for the frame", 0x815,
            [](TestChip& c) {
                // A nonzero divisor means that the pixel clock runs. The request then stays in the
                // register for the frame loop to find, and the swap count doesn't move.
                c.memory->store32(0x302070, 5);
                c.memory->hostWrite32(0x302054, 2);
            },
            {{0x302054, 2}}, 1, 0},
        {"REG_LIST_SWAP 3 is no swap request", 0x815, [](TestChip& c) { c.memory->hostWrite32(0x302054, 3); },
            {{0x302054, 3}}, 1, 0},
        {"stopping the pixel clock performs a pending swap", 0x815,
            [](TestChip& c) {
                // The pending request is placed with store32 because a counted write would add to
                // the change delta. Writing 0 to the divisor must then carry out the swap, as no
                // further frame would come to do it.
                c.memory->store32(0x302070, 5);
                c.memory->store32(0x302054, 2);
                c.memory->hostWrite32(0x302070, 0);
            },
            {{0x302054, 0}, {0x302070, 0}}, 1, 1},
        {"stopping the pixel clock without a request", 0x815,
            [](TestChip& c) {
                c.memory->store32(0x302070, 5);
                c.memory->hostWrite32(0x302070, 0);
            },
            {{0x302070, 0}}, 1, 0},
        {"first generation swaps through its own registers", 0x800,
            [](TestChip& c) { c.memory->hostWrite32(0x102450, 1); }, {{0x102450, 0}}, 1, 1},
        {"REG_SNAPSHOT_START bit 0 marks the snapshot busy and wakes the frame loop", 0x815,
            [](TestChip& c) {
                // Besides storing the 1, the write sets the busy register to all ones and leaves a
                // wake request, which consumeWake takes.
                c.memory->hostWrite32(0x302018, 1);
                EXPECT_TRUE(c.system.consumeWake());
            },
            {{0x3020E8, 0xFFFFFFFF}, {0x302018, 1}}, 1, 0},
        {"REG_SNAPSHOT_START without bit 0", 0x815,
            [](TestChip& c) {
                c.memory->hostWrite32(0x302018, 2);
                EXPECT_FALSE(c.system.consumeWake());
            },
            {{0x3020E8, 0}}, 1, 0},
        {"REG_COPRO_RESET bit 0 latches a reset seen once", 0x815,
            [](TestChip& c) {
                // The pulse is over before anyone looks, so the register alone would no longer
                // show it. The latch keeps it for the first consume call, and the second finds
                // nothing.
                c.memory->hostWrite32(0x302020, 1);
                c.memory->hostWrite32(0x302020, 0);
                EXPECT_TRUE(c.memory->consumeCoprocessorReset());
                EXPECT_FALSE(c.memory->consumeCoprocessorReset());
            },
            {}, 2, 0},
        {"REG_COPRO_RESET held reads as reset every time", 0x815,
            [](TestChip& c) {
                // Consuming clears only the latch. The register still holds 1, so the reset goes
                // on being reported until the host writes 0.
                c.memory->hostWrite32(0x302020, 1);
                EXPECT_TRUE(c.memory->consumeCoprocessorReset());
                EXPECT_TRUE(c.memory->consumeCoprocessorReset());
            },
            {}, 1, 0},
        {"REG_SYNTH_TRIGGER and REG_SAMPLE_TRIGGER bit 0 request a start", 0x815,
            [](TestChip& c) {
                // Bit 0 alone decides: 1 and 3 start a sound, 2 and 0 don't. That makes one start
                // per trigger out of two writes each, while all four writes count as changes.
                int synth = 0, sample = 0;
                c.memory->setSynthStartHandler([&] { ++synth; });
                c.memory->setSampleStartHandler([&] { ++sample; });
                c.memory->hostWrite32(0x30208C, 1);
                c.memory->hostWrite32(0x30208C, 2);
                c.memory->hostWrite32(0x3020CC, 3);
                c.memory->hostWrite32(0x3020CC, 0);
                EXPECT_EQ(synth, 1);
                EXPECT_EQ(sample, 1);
                c.memory->setSynthStartHandler(nullptr);
                c.memory->setSampleStartHandler(nullptr);
            },
            {{0x30208C, 2}, {0x3020CC, 0}}, 4, 0},
        {"single-point mode clears the other points' registers", 0x815,
            [](TestChip& c) {
                // Nonzero values are planted so that the clearing shows. The first point isn't
                // cleared but gets its released values, 0x80008000 and 0x7FFF.
                c.memory->store32(0x30218C, 5);
                c.memory->store32(0x302190, 6);
                c.memory->store32(0x30216C, 7);
                c.memory->hostWrite32(0x302108, 1);
            },
            {{0x30218C, 0}, {0x302190, 0}, {0x30216C, 0}, {0x302124, 0x80008000}, {0x302120, 0x7FFF}}, 1, 0},
        {"five-point mode releases every point", 0x815,
            [](TestChip& c) {
                // In this mode the further points also take released values instead of 0:
                // 0x80008000 where a register packs two coordinates, 0x8000 where it holds one.
                c.memory->store32(0x30218C, 5);
                c.memory->hostWrite32(0x302108, 0);
            },
            {{0x30218C, 0x80008000}, {0x30216C, 0x8000}, {0x302120, 0x8000}}, 1, 0},
        {"second generation has no flash interface", 0x810,
            [](TestChip& c) {
                // A device is attached on purpose, so the empty record shows that the generation
                // decides and not a lack of flash. It is detached before it goes out of scope,
                // because the memory was given its address.
                RecordingFlash flash;
                c.memory->setFlash(&flash);
                c.memory->hostWrite32(0x302584, 0x1F);
                c.memory->setFlash(nullptr);
                EXPECT_TRUE(flash.received.empty());
            },
            {{0x302584, 0x1F}}, 1, 0},
        {"flash data without a device is stored", 0x815, [](TestChip& c) { c.memory->hostWrite32(0x302584, 0x3F); },
            {{0x302584, 0x3F}}, 1, 0},

        // Coprocessor reads.
        {"REG_RENDER_STATUS toggles on coprocessor reads", 0x815,
            [](TestChip& c) {
                // The value flips between 0x800 and 0 with each coprocessor read, so the order of
                // these three reads matters.
                EXPECT_EQ(c.memory->coprocessorRead32(0x302560), 0x800u);
                EXPECT_EQ(c.memory->coprocessorRead32(0x302560), 0u);
                EXPECT_EQ(c.memory->coprocessorRead32(0x302560), 0x800u);
            },
            {}, 0, 0},
        {"REG_FLASHSEQ_START is read and cleared by the coprocessor", 0x815,
            [](TestChip& c) {
                // The host's read in between must leave the 1 in place. Only the coprocessor's
                // read takes it.
                c.memory->store32(0x3025E8, 1);
                EXPECT_EQ(c.memory->hostRead32(0x3025E8), 1u);
                EXPECT_EQ(c.memory->coprocessorRead32(0x3025E8), 1u);
                EXPECT_EQ(c.memory->coprocessorRead32(0x3025E8), 0u);
            },
            {}, 0, 0},
        {"command reads and display-list writes are linked", 0x815,
            [](TestChip& c) {
                // Reading the command word at 0x308010 sets the current index to 0x10 / 4 = 4. The
                // following display-list write at 0x300008 is word 2, so entry 2 records 4 and
                // keeps it after the index has moved on to 8.
                c.memory->coprocessorRead32(0x308010);
                EXPECT_EQ(c.memory->currentCommandIndex(), 4);
                c.memory->coprocessorWrite32(0x300008, 0x22000000);
                c.memory->coprocessorRead8(0x308021);
                EXPECT_EQ(c.memory->currentCommandIndex(), 4) << "unaligned narrow reads do not move it";
                c.memory->coprocessorRead16(0x308020);
                EXPECT_EQ(c.memory->currentCommandIndex(), 8);
                EXPECT_EQ(c.memory->coprocessorWrites()[2], 4);
            },
            {{0x300008, 0x22000000}}, 0, 0},

        // Coprocessor writes.
        {"coprocessor register writes that do not count", 0x815,
            [](TestChip& c) {
                // The running clock keeps the swap request pending, which would otherwise read
                // back as 0. The word write to 0x3020A4 is simply stored, unlike the byte write
                // tested further down.
                c.memory->store32(0x302070, 5);
                c.memory->coprocessorWrite32(0x302054, 2);
                c.memory->coprocessorWrite32(0x3020F8, 8);
                c.memory->coprocessorWrite32(0x302100, 4);
                c.memory->coprocessorWrite32(0x3020A4, 1);
                c.memory->coprocessorWrite32(0x3020A8, 0);
                c.memory->coprocessorWrite32(0x309014, 4);
            },
            {{0x302054, 2}, {0x3020F8, 8}, {0x302100, 4}, {0x3020A4, 1}, {0x309014, 4}}, 0, 0},
        {"other coprocessor writes count", 0x815,
            [](TestChip& c) {
                // One write each to a register, to RAM_G and to RAM_COMMAND. The last one counts
                // here, although a host write to the same area doesn't.
                c.memory->coprocessorWrite32(0x302074, 1);
                c.memory->coprocessorWrite32(0x1000, 1);
                c.memory->coprocessorWrite32(0x308000, 1);
            },
            {}, 3, 0},
        {"an 8-bit write of REG_COPRO_INT_RAISE raises interrupt flag 0x20", 0x815,
            [](TestChip& c) {
                // The nonzero byte adds 0x20 to the flag already set, 1 | 0x20 = 0x21, and isn't
                // stored: the raise register stays 0.
                c.memory->store32(0x3020A8, 1);
                c.memory->coprocessorWrite8(0x3020A4, 3);
            },
            {{0x3020A8, 0x21}, {0x3020A4, 0}}, 1, 0},
        {"an 8-bit write of 0 to REG_COPRO_INT_RAISE is stored", 0x815,
            [](TestChip& c) {
                // A zero byte raises nothing and replaces only the low byte, so 0x105 becomes
                // 0x100.
                c.memory->store32(0x3020A4, 0x105);
                c.memory->coprocessorWrite8(0x3020A4, 0);
            },
            {{0x3020A8, 0}, {0x3020A4, 0x100}}, 1, 0},
        {"narrow writes mask like their width", 0x815,
            [](TestChip& c) {
                // The masks match those for whole words, but the counting doesn't: all four writes
                // count, even those to the ring offsets. The last value, 0xFF, already fits into
                // 12 bits.
                c.memory->coprocessorWrite16(0x3020F8, 0xFFFF);
                c.memory->coprocessorWrite16(0x302100, 0xFFFF);
                c.memory->coprocessorWrite8(0x3020F0, 0xFF);
                c.memory->coprocessorWrite8(0x3020FC, 0xFF);
            },
            {{0x3020F8, 0xFFF}, {0x302100, 0x1FFF}, {0x3020F0, 3}, {0x3020FC, 0xFF}}, 4, 0},
        {"a narrow write of REG_RING_APPEND appends a whole word", 0x815,
            [](TestChip& c) {
                // The target is filled with ones to show that the upper half is overwritten as
                // well: 0xBEEF is widened to 0x0000BEEF, and the offset advances by 4, not by 2.
                c.memory->store32(0x308010, 0xFFFFFFFF);
                c.memory->store32(0x3020FC, 0x10);
                c.memory->coprocessorWrite16(0x302578, 0xBEEF);
            },
            {{0x308010, 0xBEEF}, {0x3020FC, 0x14}}, 1, 0},
        {"narrow display-list writes count and are not recorded", 0x815,
            [](TestChip& c) {
                // The command read sets the index to 0, so a recorded write would leave 0 in its
                // entry. Finding -1 therefore proves that nothing was recorded.
                c.memory->clearCoprocessorWrites();
                c.memory->coprocessorRead32(0x308000);
                c.memory->coprocessorWrite8(0x300004, 1);
                c.memory->coprocessorWrite16(0x300008, 1);
                EXPECT_EQ(c.memory->coprocessorWrites()[1], -1);
                EXPECT_EQ(c.memory->coprocessorWrites()[2], -1);
            },
            {{0x300004, 1}, {0x300008, 1}}, 2, 0},
        {"a coprocessor swap request with the clock stopped swaps", 0x815,
            [](TestChip& c) { c.memory->coprocessorWrite32(0x302054, 1); }, {{0x302054, 0}}, 0, 1},
    };
    return cases;
}

} // namespace

// Runs each table row on its own chip, so no register, latch or counter carries over and the rows
// may stand in any order.
TEST(MemoryTest, registerPaths)
{
    for (const PathCase& row : pathCases()) {
        SCOPED_TRACE(row.name);
        TestChip chip(row.mode);
        // Taken after construction, so that only what the action adds is measured. The unsigned
        // subtraction below would stay right even if a counter wrapped.
        const uint32_t changes = chip.memory->changeCount();
        const uint32_t swaps = chip.memory->swapCount();
        row.act(chip);
        for (const auto& [address, value] : row.words)
            EXPECT_EQ(chip.word(address), value) << "at 0x" << std::hex << address;
        EXPECT_EQ(chip.memory->changeCount() - changes, static_cast<uint32_t>(row.changes)) << "changes";
        EXPECT_EQ(chip.memory->swapCount() - swaps, static_cast<uint32_t>(row.swaps)) << "swaps";
    }
}

// Checks how a data write is merged with the direction and the earlier register value before it
// reaches the flash, and what is stored afterwards. In the second row the driven clock 0x20 joins
// the earlier data 0x05 to send 0x25, and the register then holds the flash's 0x0A.
TEST(MemoryTest, flashLines)
{
    const struct
    {
        const char* name;
        // A set bit is a line that the chip drives. Bit 4 covers select and clock together: in the
        // fourth row it is clear, so the written clock 0x20 isn't sent and select reads as high,
        // giving 0x10 | 0x06 = 0x16.
        uint32_t direction;
        // Supplies the data lines that the chip doesn't drive in what is sent.
        uint32_t previous;
        uint32_t written;
        uint8_t sent;
        // Lines driven by the chip keep the written value, as in the first row, where the answer
        // 0x0A leaves no trace. While deselected, the flash contributes nothing and the undriven
        // data reads 0.
        uint32_t stored;
    } rows[] = {
        {"chip drives everything, selected", 0x1F, 0, 0x03, 0x03, 0x03},
        {"chip drives select and clock, flash answers", 0x10, 0x05, 0x20, 0x25, 0x0A},
        {"chip deselects", 0x10, 0, 0x10, 0x10, 0x00},
        {"select not driven reads as deselected", 0x00, 0x06, 0x2F, 0x16, 0x00},
        {"two data lines driven", 0x13, 0x00, 0x0E, 0x02, 0x0A},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestChip chip(0x815);
        RecordingFlash flash;
        chip.memory->setFlash(&flash);
        chip.memory->store32(0x302580, row.direction);
        chip.memory->store32(0x302584, row.previous);
        chip.memory->hostWrite32(0x302584, row.written);
        // Exactly one transfer per register write, and fatal on failure because the next line
        // indexes the entry.
        ASSERT_EQ(flash.received.size(), 1u);
        EXPECT_EQ(flash.received[0], row.sent);
        EXPECT_EQ(chip.word(0x302584), row.stored);
        chip.memory->setFlash(nullptr);
    }
}

// The two lists trade places instead of being copied: after the second swap RAM_DL holds the first
// list again. Code that builds a new list can't rely on RAM_DL still having what it wrote last.
TEST(MemoryTest, swapExchangesFrontAndBack)
{
    TestChip chip;
    Memory& memory = *chip.memory;
    memory.hostWrite32(0x302070, 5); // keep register writes from swapping
    memory.store32(0x300000, 0x11111111);
    memory.swap();
    EXPECT_EQ(memory.displayList()[0], 0x11111111u);
    EXPECT_EQ(chip.word(0x300000), 0u) << "RAM_DL holds the list shown before";

    memory.store32(0x300000, 0x22222222);
    memory.swap();
    EXPECT_EQ(memory.displayList()[0], 0x22222222u);
    EXPECT_EQ(chip.word(0x300000), 0x11111111u);
    EXPECT_EQ(memory.swapCount(), 2u);
}

// The agents' threads against each other. Beside the values they check, these
// are the cases ThreadSanitizer watches: every access is one of the chip's
// own atomic ones, and a swap request publishes the list written before it.
TEST(MemoryTest, swapRequestPublishesTheListWrittenBeforeIt)
{
    TestChip chip;
    Memory& memory = *chip.memory;
    const ChipMap& m = chip.map();
    memory.hostWrite32(m.REG_PIXEL_CLOCK_DIVISOR, 5); // requests wait for the frame loop
    constexpr uint32_t Lists = 300;
    constexpr uint32_t Words = 256;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<uint32_t> swaps{0};
    // Plays the frame loop: it polls for a request of 2, swaps under the frame lock and only then
    // clears the request. Clearing it earlier would let the other thread write into a list that is
    // about to be shown.
    std::thread frameLoop([&] {
        while (!done.load()) {
            if (memory.swapRequest() != 2) {
                std::this_thread::yield();
                continue;
            }
            std::lock_guard<std::mutex> lock(chip.frameLock);
            memory.swap();
            memory.finishSwapRequest();
            // Reading goes on after the request is cleared. That is sound because the other thread
            // writes to the back list, and only this thread swaps.
            const uint32_t* shown = memory.displayList();
            for (uint32_t i = 1; i < Words; ++i)
                if (shown[i] != shown[0])
                    ++torn;
            ++swaps;
        }
    });
    // All words of list n hold n, so a shown list with two different values mixes two lists.
    // Waiting for the register to return to 0 keeps one request from overrunning the next.
    for (uint32_t n = 1; n <= Lists; ++n) {
        for (uint32_t i = 0; i < Words; ++i)
            memory.hostWrite32(m.RAM_DL + 4 * i, n);
        memory.hostWrite32(m.REG_LIST_SWAP, 2);
        while (memory.hostRead32(m.REG_LIST_SWAP) != 0)
            std::this_thread::yield();
    }
    // Set after the last request has been answered, so the loop can't leave with one pending. The
    // join must come before the counters are read, because the last increment follows the clearing
    // of the register.
    done = true;
    frameLoop.join();
    EXPECT_EQ(swaps.load(), Lists);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(memory.displayList()[0], Lists);
}

// One thread stores words across word boundaries while another reads and writes overlapping bytes.
// The guarantee tested is per byte: a word may mix two stores, but no byte may hold a value nobody
// wrote.
TEST(MemoryTest, unalignedWordsAreAsSafeAsAlignedOnes)
{
    TestChip chip;
    Memory& memory = *chip.memory;
    constexpr int Rounds = 20000;
    std::thread writer([&] {
        for (int i = 0; i < Rounds; ++i) {
            memory.store32(0x1001, i & 1 ? 0xAAAAAAAAu : 0x55555555u);
            memory.coprocessorWrite32(0x1008, static_cast<uint32_t>(i));
        }
    });
    int strange = 0;
    for (int i = 0; i < Rounds; ++i) {
        // Each byte is one a writer stored whole, or the initial 0.
        const uint64_t word = memory.coprocessorRead32(0x1000);
        const uint64_t unaligned = memory.load32(0x1002);
        // Covers 0x100A to 0x100D and so shares two bytes with the writer's word at 0x1008. A
        // store that rewrote the bytes beside its own would damage the other thread's data.
        memory.store32(0x100A, 0x12345678u); // across the word the writer writes
        // The shift by 8 drops byte 0x1000, and the second load follows at bit 24. Six bytes are
        // checked, which leaves out 0x1005, beyond the writer's store.
        const uint64_t bytes = (word >> 8) | (unaligned << 24); // bytes 0x1001-0x1003, 0x1002-0x1004
        for (int b = 0; b < 6; ++b) {
            const uint64_t byte = (bytes >> (8 * b)) & 0xFF;
            if (byte != 0 && byte != 0xAA && byte != 0x55)
                ++strange;
        }
    }
    writer.join();
    EXPECT_EQ(strange, 0);
    // The last round, 19999, is odd and so stores the 0xAA pattern. Bytes 0x100C and 0x100D belong
    // to this thread's store alone and must hold 0x1234, while the two shared bytes depend on
    // timing and aren't checked.
    EXPECT_EQ(memory.load32(0x1001), 0xAAAAAAAAu);
    EXPECT_EQ(memory.load16(0x100C), 0x1234u);
}

// The swap compares the new list with the shown one up to the end entry, or through all 2048 words
// if there is none. A call, jump or return before that counts as a change even when the words are
// equal.
TEST(MemoryTest, swapCountsAChangeOnlyForADifferentPicture)
{
    const uint32_t END = 0x00000000, COLOR = 0x04FF0000, CALL = 0x1D000010, JUMP = 0x1E000010, RETURN = 0x24000000,
                   CLEAR = 0x26000007;
    const struct
    {
        const char* name;
        std::vector<uint32_t> before;
        std::vector<uint32_t> after;
        uint32_t changes;
    } rows[] = {
        {"identical list ending with an end entry", {COLOR, CLEAR, END}, {COLOR, CLEAR, END}, 0},
        {"identical list with a call", {COLOR, CALL, END}, {COLOR, CALL, END}, 1},
        {"identical list with a jump", {JUMP, END}, {JUMP, END}, 1},
        {"identical list with a return", {COLOR, RETURN}, {COLOR, RETURN}, 1},
        {"a word differs", {COLOR, CLEAR, END}, {COLOR, CLEAR + 1, END}, 1},
        {"a difference after the end entry", {COLOR, END, 5}, {COLOR, END, 6}, 0},
        {"a full list of identical words", std::vector<uint32_t>(2048, COLOR), std::vector<uint32_t>(2048, COLOR), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestChip chip;
        Memory& memory = *chip.memory;
        for (std::size_t i = 0; i < row.before.size(); ++i)
            memory.store32(0x300000 + 4 * static_cast<uint32_t>(i), row.before[i]);
        memory.swap();
        for (std::size_t i = 0; i < row.after.size(); ++i)
            memory.store32(0x300000 + 4 * static_cast<uint32_t>(i), row.after[i]);
        // Taken between filling the list and swapping, so the delta belongs to the second swap
        // alone. The first swap only brings the earlier list to the front.
        const uint32_t changes = memory.changeCount();
        memory.swap();
        EXPECT_EQ(memory.changeCount() - changes, row.changes);
    }
}

// Covers both ways a register write can swap: a request while the clock is stopped, and stopping
// the clock while a request is pending. Each must call the updater once, with the frame lock held.
TEST(MemoryTest, swapByRegisterUpdatesBitmapHandlesUnderTheFrameLock)
{
    TestChip chip;
    int updates = 0;
    chip.memory->setBitmapHandleUpdater([&] {
        bool free = false;
        // The lock is tried from a second thread because calling try_lock on a std::mutex that the
        // calling thread already owns is undefined. The join makes the result visible before it is
        // read.
        std::thread probe([&] {
            free = chip.frameLock.try_lock();
            if (free)
                chip.frameLock.unlock();
        });
        probe.join();
        EXPECT_FALSE(free) << "the frame lock is held";
        ++updates;
    });
    chip.memory->hostWrite32(0x302054, 2);
    chip.memory->hostWrite32(0x302070, 5);
    chip.memory->hostWrite32(0x302054, 2);
    chip.memory->hostWrite32(0x302070, 0);
    EXPECT_EQ(updates, 2);
    chip.memory->setBitmapHandleUpdater(nullptr);
}

// The audio thread answers a sound start by writing the trigger register
// (busy, later 0). Here it answers at once, inside the start call: the
// register must then hold the answer, not the 1 that was written.
TEST(MemoryTest, soundTriggerAnswersAreNotOverwrittenByTheWrite)
{
    struct Case
    {
        const char* name;
        std::function<void(Memory&, uint32_t)> write;
    };
    const Case paths[] = {
        {"host", [](Memory& m, uint32_t a) { m.hostWrite32(a, 1); }},
        {"coprocessor word", [](Memory& m, uint32_t a) { m.coprocessorWrite32(a, 1); }},
        {"coprocessor byte", [](Memory& m, uint32_t a) { m.coprocessorWrite8(a, 1); }},
    };
    for (const Case& path : paths) {
        SCOPED_TRACE(path.name);
        TestChip chip;
        Memory& memory = *chip.memory;
        const uint32_t synth = chip.map().REG_SYNTH_TRIGGER;
        const uint32_t sample = chip.map().REG_SAMPLE_TRIGGER;
        int starts = 0;
        // Answers from inside the write call itself. Were the written 1 stored after the start, it
        // would replace this 0xFF and the check below would read 1.
        memory.setSynthStartHandler([&] {
            ++starts;
            memory.store8(synth, 0xFF);
        });
        memory.setSampleStartHandler([&] {
            ++starts;
            memory.store8(sample, 0);
        });
        path.write(memory, synth);
        EXPECT_EQ(chip.word(synth), 0xFFu) << "synthesizer";
        path.write(memory, sample);
        EXPECT_EQ(chip.word(sample), 0u) << "sample";
        EXPECT_EQ(starts, 2);
        memory.setSynthStartHandler(nullptr);
        memory.setSampleStartHandler(nullptr);
    }
}

// The last display-list word, 0x301FFC, is entry 0x1FFC / 4 = 2047 and records command index 1.
// After clearing, -1 marks an entry without a write, since 0 is a valid index.
TEST(MemoryTest, coprocessorWritesClearToMinusOne)
{
    TestChip chip;
    chip.memory->coprocessorRead32(0x308004);
    chip.memory->coprocessorWrite32(0x301FFC, 1);
    EXPECT_EQ(chip.memory->coprocessorWrites()[2047], 1);
    chip.memory->clearCoprocessorWrites();
    for (uint32_t i = 0; i < Memory::DISPLAY_LIST_WORDS; ++i)
        ASSERT_EQ(chip.memory->coprocessorWrites()[i], -1) << i;
}

// Stopping moves the ring's read offset up to the write offset, so 0x10 becomes 0x40 and the free
// space is the full 0xFFC. It drops the pending swap and brings 0x309014 level with 0x309018, so a
// host waiting on any of these sees the work as done.
TEST(MemoryTest, stopFixupShowsAnIdleChip)
{
    TestChip chip;
    Memory& memory = *chip.memory;
    memory.store32(0x3020F8, 0x10);
    memory.store32(0x3020FC, 0x40);
    memory.store32(0x302054, 2);
    memory.store32(0x309014, 3);
    memory.store32(0x309018, 9);
    memory.applyStopFixup();
    EXPECT_EQ(memory.hostRead32(0x3020F8), 0x40u);
    EXPECT_EQ(memory.hostRead32(0x302574), 0xFFCu);
    EXPECT_EQ(memory.hostRead32(0x302054), 0u);
    EXPECT_EQ(memory.hostRead32(0x309014), 9u);
}

class PollingBoostTest : public ::testing::Test
{
protected:
    PollingBoostTest()
    {
        // The callback records the requested milliseconds instead of sleeping, which makes the
        // host's waits countable and keeps these tests quick.
        chip.system.setSleepCallback([this](int ms) { sleeps.push_back(ms); });
        chip.memory->setPollingBoost(true);
    }

    void hostReads(uint32_t address, int count)
    {
        for (int i = 0; i < count; ++i)
            chip.memory->hostRead32(address);
    }

    TestChip chip;
    std::vector<int> sleeps;
};

// Eight polls in a row are free; the ninth and each later one asks for a 1 ms sleep until the
// register is written.
TEST_F(PollingBoostTest, ninthPollOfTheSwapRegisterWaits)
{
    hostReads(0x302054, 8);
    EXPECT_TRUE(sleeps.empty());
    hostReads(0x302054, 1);
    EXPECT_EQ(sleeps, std::vector<int>{1});
    hostReads(0x302054, 2);
    EXPECT_EQ(sleeps.size(), 3u) << "every further poll waits";

    chip.memory->coprocessorWrite32(0x302054, 0);
    hostReads(0x302054, 8);
    EXPECT_EQ(sleeps.size(), 3u) << "a write of the register starts the count afresh";
}

// The free space and the read offset feed one count: 5 + 4 = 9 polls give one sleep. A coprocessor
// write to either register starts it again.
TEST_F(PollingBoostTest, ringPollsShareOneCountResetByTheCoprocessor)
{
    hostReads(0x302574, 5);
    hostReads(0x3020F8, 4);
    EXPECT_EQ(sleeps.size(), 1u);
    chip.memory->coprocessorWrite32(0x3020F8, 0);
    hostReads(0x302574, 8);
    EXPECT_EQ(sleeps.size(), 1u);
    hostReads(0x302574, 1);
    EXPECT_EQ(sleeps.size(), 2u);
    chip.memory->coprocessorWrite32(0x302574, 0);
    hostReads(0x3020F8, 8);
    EXPECT_EQ(sleeps.size(), 2u);
}

TEST_F(PollingBoostTest, mediaPollsResetByTheCoprocessor)
{
    hostReads(0x309014, 9);
    EXPECT_EQ(sleeps.size(), 1u);
    chip.memory->coprocessorWrite32(0x309014, 0);
    hostReads(0x309014, 8);
    EXPECT_EQ(sleeps.size(), 1u);
}

TEST_F(PollingBoostTest, otherRepeatedReadsOnlyYield)
{
    hostReads(0x302000, 50);
    hostReads(0x3020A8, 50);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(PollingBoostTest, nothingWaitsWithTheBoostOff)
{
    chip.memory->setPollingBoost(false);
    hostReads(0x302054, 20);
    hostReads(0x302574, 20);
    EXPECT_TRUE(sleeps.empty());
}

// Eight polls use up the free ones, so the next three must sleep at least 1 ms each. Only a lower
// bound is checked, because a sleep may last longer than asked.
TEST_F(PollingBoostTest, coprocessorPollsOfTheRingWriteOffsetSleep)
{
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 8; ++i)
        chip.memory->coprocessorRead32(0x3020FC);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 3; ++i)
        chip.memory->coprocessorRead32(0x3020FC);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3));
    EXPECT_TRUE(sleeps.empty()) << "the coprocessor sleeps itself, never through the host's callback";
}

TEST_F(PollingBoostTest, ringAppendsStartTheCoprocessorsPollsOfTheWriteOffsetAfresh)
{
    // Eight polls find nothing new; the host's appends then move the offset,
    // and eight more polls, the first of which finds them, must not sleep
    // (each would sleep a millisecond were the count still running).
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 8; ++i)
        chip.memory->coprocessorRead32(0x3020FC);
    chip.spi->cs(true);
    // One host write transaction: 0xB0 is the write bit 0x80 with the address byte 0x30, so the
    // address is 0x302578. The words 1 and 2 follow, low byte first. Both go to the append
    // register, which moves the offset by 4 each time, to 8.
    for (uint8_t byte : {0xB0, 0x25, 0x78, 1, 0, 0, 0, 2, 0, 0, 0})
        chip.spi->transfer(byte);
    chip.spi->cs(false);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 8; ++i)
        chip.memory->coprocessorRead32(0x3020FC);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(8));
    EXPECT_EQ(chip.word(0x3020FC), 8u);
}
