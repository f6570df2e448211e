/*
 * Drives the emulated chip's SPI interface one byte at a time and checks both the bytes it answers
 * and the memory words it leaves behind. A transaction runs from cs(true) through transfer() calls
 * to cs(false), and its first three bytes carry the direction and the address. A table covers
 * cases that one transaction on a fresh chip can show. The separate tests look at memory in the
 * middle of a burst, at repeated select edges, at bursts near the limits of the ring and of the
 * address space, and at random traffic.
 */
#include "TestChip.h"
#include "FuzzKnobs.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace qb2xxemu;

namespace {

// One table row: memory is prepared directly, one transaction goes over SPI, then memory is read
// back directly, so only the middle step depends on the SPI path.
struct SpiCase
{
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> before; // words stored first
    std::vector<uint8_t> sent; // bytes of one transaction
    // Left empty when the answers are not compared.
    std::vector<uint8_t> returned; // every byte the chip answered
    std::vector<std::pair<uint32_t, uint32_t>> after; // words after deselect
};

const std::vector<SpiCase>& spiCases()
{
    // The top two bits of the first byte choose the action: 00 reads, 10 writes, 01 and 11 are
    // ignored. The other 22 bits are the address, high byte first, so 0xB0 0x25 0x78 writes at
    // 0x302578. Data goes low byte first: 0x11 0x22 0x33 0x44 is the word 0x44332211. A read
    // answers 0 for the three address bytes and the dummy byte, hence the four leading zeros.
    static const std::vector<SpiCase> cases = {
        {"read REG_IDENT: three address bytes, a dummy byte, then data", {}, {0x30, 0x20, 0x00, 0x00, 0, 0, 0, 0},
            {0, 0, 0, 0, 0x7C, 0x00, 0x00, 0x00}, {}},
        {"read across words from an unaligned address", {{0x100, 0x44332211}, {0x104, 0x88776655}},
            {0x00, 0x01, 0x01, 0x00, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0x22, 0x33, 0x44, 0x55, 0x66}, {}},
        {"read of REG_INTERRUPT_FLAGS clears them", {{0x3020A8, 0x21}}, {0x30, 0x20, 0xA8, 0x00, 0, 0, 0, 0},
            {0, 0, 0, 0, 0x21, 0, 0, 0}, {{0x3020A8, 0}}},
        {"reads past the end of the address space give 0", {{0x3FFFFC, 0xDDCCBBAA}},
            {0x3F, 0xFF, 0xFE, 0x00, 0, 0, 0, 0}, {0, 0, 0, 0, 0xCC, 0xDD, 0x00, 0x00}, {}},
        {"write of two words to RAM_G", {}, {0x80, 0x10, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
            {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {{0x1000, 0x44332211}, {0x1004, 0x88776655}}},
        {"write burst on REG_RING_APPEND appends every word", {{0x3020FC, 0x20}},
            {0xB0, 0x25, 0x78, 1, 0, 0, 0, 2, 0, 0, 0}, {}, {{0x308020, 1}, {0x308024, 2}, {0x3020FC, 0x28}}},
        {"unaligned burst: completed from memory on both ends", {{0x000000, 0xDDCCBBAA}, {0x000004, 0x44332211}},
            {0x80, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04}, {}, {{0x000000, 0x0201BBAA}, {0x000004, 0x44330403}}},
        {"a burst that began in RAM_COMMAND wraps inside the ring", {}, {0xB0, 0x8F, 0xFC, 1, 2, 3, 4, 5, 6, 7, 8}, {},
            {{0x308FFC, 0x04030201}, {0x308000, 0x08070605}, {0x309000, 0}}},
        {"a burst that walks onto REG_RING_APPEND stays on it", {{0x3020FC, 0x10}},
            {0xB0, 0x25, 0x74, 9, 9, 9, 9, 1, 0, 0, 0, 2, 0, 0, 0}, {},
            {{0x302574, 0x09090909}, {0x308010, 1}, {0x308014, 2}, {0x3020FC, 0x18}, {0x30257C, 1}}},
        {"partial word on REG_RING_APPEND is completed and appended", {{0x302578, 0xAABBCCDD}},
            {0xB0, 0x25, 0x78, 1, 2}, {}, {{0x308000, 0xAABB0201}, {0x3020FC, 4}}},
        {"first byte 0x40 ignores the transaction", {}, {0x40, 0x10, 0x00, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0, 0, 0},
            {{0x001000, 0}, {0x000000, 0}}},
        {"first byte 0xC0 ignores the transaction", {{0x3020A8, 3}}, {0xF0, 0x20, 0xA8, 0, 0, 0, 0},
            {0, 0, 0, 0, 0, 0, 0}, {{0x3020A8, 3}}},
        {"a write that runs past the end is dropped there", {{0x3FFFFC, 0x11111111}},
            {0xBF, 0xFF, 0xFE, 0xAA, 0xBB, 0xCC, 0xDD}, {}, {{0x3FFFFC, 0xBBAA1111}}},
    };
    return cases;
}

} // namespace

TEST(SpiInterfaceTest, transactions)
{
    for (const SpiCase& row : spiCases()) {
        SCOPED_TRACE(row.name);
        // A new chip for each row keeps registers and ring contents of one row out of the next.
        TestChip chip;
        for (const auto& [address, value] : row.before)
            chip.memory->store32(address, value);
        std::vector<uint8_t> answers;
        chip.spi->cs(true);
        for (uint8_t byte : row.sent)
            answers.push_back(chip.spi->transfer(byte));
        // Deselecting comes before the checks because an unfinished word is completed from memory
        // by then: bytes 1 and 2 over 0xAABBCCDD give 0xAABB0201.
        chip.spi->cs(false);
        if (!row.returned.empty()) {
            EXPECT_EQ(answers, row.returned);
        }
        for (const auto& [address, value] : row.after)
            EXPECT_EQ(chip.word(address), value) << "at 0x" << std::hex << address;
    }
}

TEST(SpiInterfaceTest, unalignedFirstWordIsWrittenWhenItFills)
{
    TestChip chip;
    chip.memory->store32(0, 0xDDCCBBAA);
    chip.spi->cs(true);
    // Writing starts at address 2, so the first data byte belongs in bits 16 to 23 and one more
    // byte fills the word.
    for (uint8_t byte : {0x80, 0x00, 0x02, 0x01})
        chip.spi->transfer(byte);
    EXPECT_EQ(chip.word(0), 0xDDCCBBAAu) << "nothing is written before the word is full";
    chip.spi->transfer(0x02);
    // The low half 0xBBAA comes from memory, the high half from the two bytes sent, and chip
    // select is still active at this point.
    EXPECT_EQ(chip.word(0), 0x0201BBAAu);
    chip.spi->cs(false);
}

TEST(SpiInterfaceTest, chipSelectEdges)
{
    TestChip chip;
    // Bytes sent while deselected are answered with 0 and must not count as a header, or the
    // transaction below would start at the wrong byte.
    EXPECT_EQ(chip.spi->transfer(0x80), 0) << "not selected";
    EXPECT_EQ(chip.spi->transfer(0x00), 0);

    // A repeated select leaves the started transaction untouched.
    chip.spi->cs(true);
    for (uint8_t byte : {0x80, 0x10, 0x00, 0x11})
        chip.spi->transfer(byte);
    chip.spi->cs(true);
    // These three bytes finish the word begun with 0x11. Had the second select restarted the
    // transaction, 0x22 would be taken as a new header and the word would never be written.
    for (uint8_t byte : {0x22, 0x33, 0x44})
        chip.spi->transfer(byte);
    EXPECT_EQ(chip.word(0x1000), 0x44332211u);
    chip.spi->cs(false);
    chip.spi->cs(false);

    // Deselect in the middle of the address bytes writes nothing.
    const uint32_t changes = chip.memory->changeCount();
    chip.spi->cs(true);
    chip.spi->transfer(0x80);
    chip.spi->transfer(0x10);
    chip.spi->cs(false);
    // The change count catches a store at any address, which comparing single words could not.
    EXPECT_EQ(chip.memory->changeCount(), changes);

    // The next transaction starts afresh with its header.
    chip.spi->cs(true);
    for (uint8_t byte : {0x00, 0x10, 0x00, 0x00})
        chip.spi->transfer(byte);
    // The fourth byte was the dummy, so this transfer answers the low byte of the 0x44332211
    // written earlier.
    EXPECT_EQ(chip.spi->transfer(0), 0x11);
    chip.spi->cs(false);
}

TEST(SpiInterfaceTest, burstFromBelowTheRingRunsOnPastIt)
{
    TestChip chip;
    chip.spi->cs(true);
    for (uint8_t byte : {0xB0, 0x7F, 0xFC})
        chip.spi->transfer(byte);
    // 0x307FFC up to and including 0x309003: 0x1008 bytes; the last two
    // words differ from the rest, so a wrong wrap would show in the ring.
    for (uint32_t i = 0; i < 0x1008; ++i)
        chip.spi->transfer(i < 0x1000 ? 0x11 : 0x22);
    chip.spi->cs(false);
    // Byte i goes to 0x307FFC + i, so the 0x22 bytes start at 0x308FFC. If the burst wrapped like
    // one that began inside the ring, the word meant for 0x309000 would land here as 0x22222222.
    EXPECT_EQ(chip.word(0x308000), 0x11111111u);
    EXPECT_EQ(chip.word(0x308FFC), 0x22222222u);
    EXPECT_EQ(chip.word(0x309000), 0x22222222u);
}

TEST(SpiInterfaceTest, partialWordAtTheEndOfTheAddressSpaceIsCompletedWithZeros)
{
    TestChip chip;
    chip.memory->store32(0x3FFFFC, 0x11111111);
    chip.spi->cs(true);
    // Two bytes fill the last word, the third lies past the end.
    for (uint8_t byte : {0xBF, 0xFF, 0xFE, 0xAA, 0xBB, 0xCC})
        chip.spi->transfer(byte);
    chip.spi->cs(false);
    EXPECT_EQ(chip.word(0x3FFFFC), 0xBBAA1111u);
    // Address 0 must stay untouched: the byte past 0x3FFFFF may not wrap round to the start.
    EXPECT_EQ(chip.word(0), 0u);
}

// The coprocessor waits on the ring's write offset while a host streams
// commands onto REG_RING_APPEND: in one long burst the offset moves before
// the burst ends, never ahead of the words it covers and at most a lot
// behind them; at the end it covers every word.
TEST(SpiInterfaceTest, longRingAppendBurstIsSeenWhileItLasts)
{
    TestChip chip;
    const uint32_t writeOffset = 0x3020FC;
    // Three words more than two whole lots, so that the final check also covers a remainder
    // smaller than a lot.
    const uint32_t words = 2 * Memory::RING_APPEND_LOT + 3;
    chip.spi->cs(true);
    for (uint8_t byte : {0xB0, 0x25, 0x78})
        chip.spi->transfer(byte);
    for (uint32_t i = 0; i < words; ++i) {
        // Each word is its index plus one, low byte first, so no word is 0 and a ring slot left at
        // zero would show.
        for (uint32_t b = 0; b < 4; ++b)
            chip.spi->transfer(static_cast<uint8_t>((i + 1) >> (8 * b)));
        const uint32_t stored = 4 * (i + 1);
        const uint32_t seen = chip.word(writeOffset);
        // This check has to come first: the subtraction below is unsigned and would wrap if the
        // offset were ahead of the stored bytes.
        ASSERT_LE(seen, stored) << "after word " << i;
        ASSERT_LE(stored - seen, 4 * Memory::RING_APPEND_LOT) << "after word " << i;
    }
    chip.spi->cs(false);
    // The offset is compared without wrapping, which holds only while the burst is shorter than
    // the ring's 0x1000 bytes.
    EXPECT_EQ(chip.word(writeOffset), 4 * words);
    EXPECT_EQ(chip.word(0x302578), words) << "REG_RING_APPEND holds the last word";
    for (uint32_t i = 0; i < words; ++i)
        EXPECT_EQ(chip.word(0x308000 + 4 * i), i + 1) << "ring word " << i;
}

TEST(SpiInterfaceTest, arbitraryHostTrafficNeverBreaksTheChip)
{
    TestChip chip;
    std::vector<int> sleeps;
    chip.system.setSleepCallback([&](int ms) { sleeps.push_back(ms); });
    chip.memory->setPollingBoost(true);
    // QB2XXEMU_FUZZ_ITERATIONS (transactions) and QB2XXEMU_FUZZ_SEED.
    std::mt19937 random(fuzzknobs::seed("QB2XXEMU", 12345));
    const int transactions = fuzzknobs::iterations("QB2XXEMU", 20000);
    for (int transaction = 0; transaction < transactions; ++transaction) {
        chip.spi->cs(true);
        // Lengths of 0 to 23 bytes give empty transactions, headers cut short and bursts of
        // several words.
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            chip.spi->transfer(static_cast<uint8_t>(random()));
        // About one transaction in five gets a repeated select before its end.
        if (random() % 5 == 0)
            chip.spi->cs(true);
        chip.spi->cs(false);
    }
    // The chip still stores and answers.
    chip.spi->cs(true);
    for (uint8_t byte : {0x80, 0x00, 0x40, 0x12, 0x34, 0x56, 0x78})
        chip.spi->transfer(byte);
    chip.spi->cs(false);
    chip.spi->cs(true);
    for (uint8_t byte : {0x00, 0x00, 0x40, 0x00})
        chip.spi->transfer(byte);
    // The random traffic has no expected results of its own; this write and read back at address
    // 0x40 shows that the interface still finds its header.
    EXPECT_EQ(chip.spi->transfer(0), 0x12);
    EXPECT_EQ(chip.spi->transfer(0), 0x34);
    chip.spi->cs(false);
}
