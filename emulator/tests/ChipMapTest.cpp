/*
 * Checks the address maps of the three generations and the memory contents a chip has right after
 * creation. Tables list expected addresses and reset values, and the tests walk them against
 * ChipMap and newly built chips. Other tests load ROM and OTP images from temporary files of
 * various lengths, or from a missing one, and use addresses beyond the 4 MiB space. The chip-id
 * word ties the file tests together: it comes from the end of the OTP area where there is one, and
 * in the first generation it covers the start of the ROM.
 */
#include "TestChip.h"

#include "core/BuiltinImages.h"
#include "core/ChipMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace qb2xxemu;

namespace {

struct AddressRow
{
    Generation generation;
    const char* name;
    // A pointer to member lets one loop read a different register for each row. The generations
    // share one map type, so a register that a generation lacks holds ABSENT instead of an
    // address, and rows can test for that.
    uint32_t ChipMap::*field;
    uint32_t address;
};

// The addresses written out apart from the map, so that a slip in either shows.
const AddressRow kAddresses[] = {
    {Generation::Third, "RAM_G", &ChipMap::RAM_G, 0x000000},
    {Generation::Third, "CHIP_ID_WORD", &ChipMap::CHIP_ID_WORD, 0x0C0000},
    {Generation::Third, "ROM_AREA", &ChipMap::ROM_AREA, 0x200000},
    {Generation::Third, "ROM_FONT_TABLE_ADDRESS", &ChipMap::ROM_FONT_TABLE_ADDRESS, 0x2FFFFC},
    {Generation::Third, "RAM_DL", &ChipMap::RAM_DL, 0x300000},
    {Generation::Third, "RAM_COMMAND", &ChipMap::RAM_COMMAND, 0x308000},
    {Generation::Third, "OTP_AREA", &ChipMap::OTP_AREA, 0x30B000},
    {Generation::Third, "RAM_LINE_CAPTURE", &ChipMap::RAM_LINE_CAPTURE, 0x3C2000},
    {Generation::Third, "REG_LIST_SWAP", &ChipMap::REG_LIST_SWAP, 0x302054},
    {Generation::Third, "REG_INTERRUPT_FLAGS", &ChipMap::REG_INTERRUPT_FLAGS, 0x3020A8},
    {Generation::Third, "REG_TOUCH_POINT3_POSITION", &ChipMap::REG_TOUCH_POINT3_POSITION, 0x302190},
    {Generation::Third, "REG_RING_APPEND", &ChipMap::REG_RING_APPEND, 0x302578},
    {Generation::Third, "REG_FLASH_SPI_DATA", &ChipMap::REG_FLASH_SPI_DATA, 0x302584},
    {Generation::Third, "REG_FLASHSEQ_START", &ChipMap::REG_FLASHSEQ_START, 0x3025E8},
    {Generation::Third, "REG_MEDIA_WRITE_OFFSET", &ChipMap::REG_MEDIA_WRITE_OFFSET, 0x309018},
    {Generation::Second, "REG_RING_APPEND", &ChipMap::REG_RING_APPEND, 0x302578},
    {Generation::Second, "REG_FLASH_SPI_DATA", &ChipMap::REG_FLASH_SPI_DATA, ChipMap::ABSENT},
    {Generation::Second, "REG_SAMPLE_HOLD", &ChipMap::REG_SAMPLE_HOLD, ChipMap::ABSENT},
    {Generation::First, "ROM_AREA", &ChipMap::ROM_AREA, 0x0C0000},
    {Generation::First, "RAM_DL", &ChipMap::RAM_DL, 0x100000},
    {Generation::First, "RAM_PALETTE", &ChipMap::RAM_PALETTE, 0x102000},
    {Generation::First, "RAM_COMMAND", &ChipMap::RAM_COMMAND, 0x108000},
    {Generation::First, "RAM_LINE_CAPTURE", &ChipMap::RAM_LINE_CAPTURE, 0x1C2000},
    {Generation::First, "ROM_FONT_TABLE_ADDRESS", &ChipMap::ROM_FONT_TABLE_ADDRESS, 0x0FFFFC},
    {Generation::First, "REG_IDENT", &ChipMap::REG_IDENT, 0x102400},
    {Generation::First, "REG_COPRO_RESET", &ChipMap::REG_COPRO_RESET, 0x10241C},
    {Generation::First, "REG_PIXEL_CLOCK_DIVISOR", &ChipMap::REG_PIXEL_CLOCK_DIVISOR, 0x10246C},
    {Generation::First, "REG_COPRO_INT_RAISE", &ChipMap::REG_COPRO_INT_RAISE, 0x102494},
    {Generation::First, "REG_SNAPSHOT_BUSY", &ChipMap::REG_SNAPSHOT_BUSY, 0x1024D8},
    {Generation::First, "REG_RING_READ_OFFSET", &ChipMap::REG_RING_READ_OFFSET, 0x1024E4},
    {Generation::First, "REG_TOUCH_MATRIX_F", &ChipMap::REG_TOUCH_MATRIX_F, 0x102530},
    {Generation::First, "REG_TOUCH_POINT4_X", &ChipMap::REG_TOUCH_POINT4_X, 0x102538},
    {Generation::First, "REG_TOUCH_POINT3_POSITION", &ChipMap::REG_TOUCH_POINT3_POSITION, 0x102578},
    {Generation::First, "REG_SNAPSHOT_FORMAT", &ChipMap::REG_SNAPSHOT_FORMAT, ChipMap::ABSENT},
    {Generation::First, "REG_TOUCH_TAG_RESULT_1", &ChipMap::REG_TOUCH_TAG_RESULT_1, ChipMap::ABSENT},
    {Generation::First, "REG_RING_APPEND", &ChipMap::REG_RING_APPEND, ChipMap::ABSENT},
    {Generation::First, "OTP_AREA", &ChipMap::OTP_AREA, ChipMap::ABSENT},
};

// Addresses are plain numbers, not ChipMap fields, so an error in the map can't hide a misplaced
// reset value.
struct ResetRow
{
    int mode;
    uint32_t address;
    uint32_t value;
};

// Reset values after creation, by chip address.
const ResetRow kResetValues[] = {
    {0x815, 0x302000, 0x7C},
    {0x815, 0x30200C, 48000000},
    {0x815, 0x30201C, 32},
    {0x815, 0x302028, 0xFFFFFFFF},
    {0x815, 0x30202C, 548},
    {0x815, 0x302034, 480},
    {0x815, 0x302040, 292},
    {0x815, 0x302048, 272},
    {0x815, 0x30205C, 0x1B6},
    {0x815, 0x302070, 0},
    {0x815, 0x3020A0, 1},
    {0x815, 0x3020B0, 255},
    {0x815, 0x3020C0, 8000},
    {0x815, 0x3020D4, 128},
    {0x815, 0x302108, 1},
    {0x815, 0x30210C, 9000},
    {0x815, 0x302118, 0xFFFF},
    {0x815, 0x30211C, 0xFFFFFFFF},
    {0x815, 0x302120, 0x7FFF},
    {0x815, 0x302124, 0x80008000},
    {0x815, 0x302150, 0x10000},
    {0x815, 0x302160, 0x10000},
    {0x815, 0x302168, 897},
    {0x815, 0x302558, 256},
    {0x815, 0x30257C, 1},
    {0x815, 0x302588, 22},
    {0x815, 0x309028, 1},
    {0x815, 0x0C0000, 0x00011508},
    {0x816, 0x0C0000, 0x00011608},
    {0x810, 0x30200C, 60000000},
    {0x810, 0x30210C, 6000},
    {0x810, 0x30201C, 0},
    {0x810, 0x302168, 0},
    {0x810, 0x30257C, 0},
    {0x810, 0x309028, 0},
    {0x810, 0x302558, 256},
    {0x810, 0x0C0000, 0x00011008},
    {0x813, 0x0C0000, 0x00011308},
    {0x800, 0x102400, 0x7C},
    {0x800, 0x10240C, 48000000},
    {0x800, 0x102424, 0xFFFFFFFF},
    {0x800, 0x1024F8, 6000},
    {0x800, 0x10250C, 0x7FFF},
    {0x800, 0x102510, 0x80008000},
    {0x800, 0x0C0000, 0x00010008},
    {0x801, 0x0C0000, 0x00010108},
    {0, 0x0C0000, 0x00010008},
};

// Writing replaces an existing file of the same name, so leftovers of an earlier run don't matter.
// The stream closes when the function returns, which hands over the buffered bytes before the
// caller opens the path.
std::string writeTempFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint8_t> pattern(std::size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    // Byte i is seed + 7i + 1 modulo 256, so seed 3 gives 4, 11, 18. The step of 7 is odd, so 256
    // bytes pass before a value repeats, and a slightly shifted copy would show.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + 1);
    return bytes;
}

} // namespace

TEST(ChipMapTest, addressesPerGeneration)
{
    for (const AddressRow& row : kAddresses) {
        const ChipMap& map = ChipMap::forGeneration(row.generation);
        EXPECT_EQ(map.*row.field, row.address) << row.name << " of generation " << static_cast<int>(row.generation);
    }
}

TEST(ChipMapTest, modesSelectGenerations)
{
    // A rejected row's generation is only a filler; the loop compares it just for accepted modes.
    const struct
    {
        int mode;
        bool accepted;
        Generation generation;
    } rows[] = {
        {0, true, Generation::First},
        {0x800, true, Generation::First},
        {0x801, true, Generation::First},
        {0x810, true, Generation::Second},
        {0x813, true, Generation::Second},
        {0x814, false, Generation::First},
        {0x815, true, Generation::Third},
        {0x816, true, Generation::Third},
        {0x817, false, Generation::First},
        {-1, false, Generation::First},
    };
    for (const auto& row : rows) {
        // Starting from First means that a Second or Third row passes only if the call writes its
        // result.
        Generation generation = Generation::First;
        EXPECT_EQ(ChipMap::generationForMode(row.mode, generation), row.accepted) << std::hex << row.mode;
        if (row.accepted) {
            EXPECT_EQ(generation, row.generation) << std::hex << row.mode;
        }
    }
}

TEST(ChipMapTest, resetValuesPerMode)
{
    for (const ResetRow& row : kResetValues) {
        // A new chip for each row keeps the values those of creation and lets neighbouring rows
        // use different modes.
        TestChip chip(row.mode);
        EXPECT_EQ(chip.word(row.address), row.value)
            << "mode 0x" << std::hex << row.mode << " address 0x" << row.address;
    }
}

TEST(ChipMapTest, chipIdBytesAfterReset)
{
    TestChip chip(0x815);
    // The word 0x00011508 is stored low byte first, so the mode's 0x15 is the second byte.
    const uint8_t* id = chip.memory->ram() + 0x0C0000;
    EXPECT_EQ(id[0], 0x08);
    EXPECT_EQ(id[1], 0x15);
    EXPECT_EQ(id[2], 0x01);
    EXPECT_EQ(id[3], 0x00);
}

TEST(ChipMapTest, builtinRomPointsAtItsFontTable)
{
    for (int mode : {0x800, 0x810, 0x815}) {
        TestChip chip(mode);
        const ChipMap& map = chip.map();
        const uint32_t table = chip.word(map.ROM_FONT_TABLE_ADDRESS);
        EXPECT_GE(table, map.ROM_AREA) << std::hex << mode;
        // Sixteen blocks of 148 bytes take 2368 bytes and must end before the word that holds the
        // pointer, or the two would overlap.
        EXPECT_LE(table + 16 * 148, map.ROM_FONT_TABLE_ADDRESS) << std::hex << mode;
    }
}

TEST(ChipMapTest, romFileShortAndMissing)
{
    const std::vector<uint8_t> bytes = pattern(100, 3);
    const std::string shortFile = writeTempFile("rom100.bin", bytes);
    {
        TestChip chip(0x815, shortFile);
        const uint8_t* rom = chip.memory->ram() + 0x200000;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), rom));
        // The file fills only the first 100 bytes of the ROM; the rest of the area, up to
        // 0x2FFFFF, has to read zero.
        for (uint32_t a = 0x200000 + 100; a <= 0x2FFFFF; ++a)
            ASSERT_EQ(chip.memory->load8(a), 0) << std::hex << a;
    }
    {
        // A first-generation ROM gets the chip-id word over its first word.
        TestChip chip(0x801, shortFile);
        // In this generation the ROM starts at the chip-id address, so the file's first four bytes
        // are lost under the id and its contents show from byte 4 on.
        EXPECT_EQ(chip.word(0x0C0000), 0x00010108u);
        EXPECT_EQ(chip.memory->load8(0x0C0004), bytes[4]);
        EXPECT_EQ(chip.memory->load8(0x0C0000 + 100), 0);
    }
    {
        std::vector<std::string> logged;
        // Memory is built by hand here because the warning comes from loading the file, so the log
        // callback must be set before the constructor runs. The lock and thread states are
        // declared before Memory and so outlive it.
        System system;
        system.setLogCallback([&](int type, const char* message) {
            EXPECT_EQ(type, LOG_WARNING);
            logged.push_back(message);
        });
        std::mutex lock;
        ThreadState mcu, copro;
        const std::string missing = ::testing::TempDir() + "no-such-rom.bin";
        Memory memory(system, 0x815, lock, mcu, copro, missing);
        for (uint32_t a = 0x200000; a <= 0x2FFFFF; a += 4)
            ASSERT_EQ(memory.load32(a), 0u) << std::hex << a;
        // The load gives one warning in all, the many reads above add none, and the text has to
        // name the path.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(missing), std::string::npos);
    }
}

TEST(ChipMapTest, otpFileGivesTheChipId)
{
    std::vector<uint8_t> otp = pattern(2048, 9);
    // These are the last four of the 2048 bytes, low byte first, and give the word 0x12345678.
    otp[0x7FC] = 0x78;
    otp[0x7FD] = 0x56;
    otp[0x7FE] = 0x34;
    otp[0x7FF] = 0x12;
    const std::string full = writeTempFile("otp2048.bin", otp);
    std::vector<uint8_t> longer = otp;
    // The tail is 0xEE, so a copy that ran past 2048 bytes would show at 0x30B800, the first
    // address after the area.
    longer.resize(4096, 0xEE);
    const std::string tooLong = writeTempFile("otp4096.bin", longer);
    const std::string shortFile = writeTempFile("otp16.bin", pattern(16, 1));

    for (const std::string& path : {full, tooLong}) {
        TestChip chip(0x810, std::string(), path);
        EXPECT_TRUE(std::equal(otp.begin(), otp.end(), chip.memory->ram() + 0x30B000));
        EXPECT_EQ(chip.word(0x0C0000), 0x12345678u);
        EXPECT_EQ(chip.memory->load8(0x30B800), 0) << "nothing past the OTP area";
    }
    {
        // A file replaces the built-in image as a whole: the area reads zero after the sixteenth
        // byte, and the id is 0 instead of the mode's 0x00011508.
        TestChip chip(0x815, std::string(), shortFile);
        const std::vector<uint8_t> head = pattern(16, 1);
        EXPECT_TRUE(std::equal(head.begin(), head.end(), chip.memory->ram() + 0x30B000));
        EXPECT_EQ(chip.memory->load8(0x30B010), 0);
        EXPECT_EQ(chip.word(0x0C0000), 0u) << "a short OTP file has no chip-id word";
    }
}

TEST(ChipMapTest, outOfRangeAddresses)
{
    TestChip chip;
    Memory& memory = *chip.memory;
    // Dropped writes must not count as changes either, so the count is compared again after the
    // loop.
    const uint32_t before = memory.changeCount();
    // The first address is one past the end. A word at 0xFFFFFFFF would spread over addresses 0 to
    // 2 if the sum wrapped in 32 bits, which is why words 0 and 4 are read afterwards.
    for (uint32_t address : {0x400000u, 0x400004u, 0x7FFFFFFCu, 0xFFFFFFFCu, 0xFFFFFFFFu}) {
        memory.hostWrite32(address, 0xDEADBEEF);
        memory.coprocessorWrite32(address, 0xDEADBEEF);
        memory.coprocessorWrite16(address, 0xBEEF);
        memory.coprocessorWrite8(address, 0xEF);
        memory.store32(address, 0xDEADBEEF);
        EXPECT_EQ(memory.hostRead32(address), 0u) << std::hex << address;
        EXPECT_EQ(memory.coprocessorRead32(address), 0u);
        EXPECT_EQ(memory.coprocessorRead16(address), 0u);
        EXPECT_EQ(memory.coprocessorRead8(address), 0u);
        EXPECT_EQ(memory.load32(address), 0u);
    }
    EXPECT_EQ(memory.changeCount(), before);
    // Nothing wrapped around to the bottom of the address space.
    EXPECT_EQ(memory.load32(0), 0u);
    EXPECT_EQ(memory.load32(4), 0u);

    // A word straddling the end keeps the bytes inside and reads 0 beyond.
    memory.hostWrite32(0x3FFFFE, 0x44332211);
    EXPECT_EQ(memory.load8(0x3FFFFE), 0x11);
    EXPECT_EQ(memory.load8(0x3FFFFF), 0x22);
    // Of 0x44332211, the low bytes 0x11 and 0x22 fit into the last two addresses; 0x33 and 0x44
    // are dropped, so the upper half reads zero.
    EXPECT_EQ(memory.hostRead32(0x3FFFFE), 0x2211u);
}
