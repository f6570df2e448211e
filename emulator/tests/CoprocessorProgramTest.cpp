// Small assembled programs running on the coprocessor against chip memory.
#include "TestCoprocessor.h"

#include <cstring>

using namespace qb2xxemu;

namespace {

// Bit-serial CRC-32 with the reflected polynomial 0xEDB88320: starts from all ones, takes each
// byte least significant bit first and inverts at the end. It shares no code with the emulator's
// own CRC step, so agreement between the two means something.
uint32_t referenceCrc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// copy moves one 32-bit word per pass and keeps the count on the return stack while both addresses
// advance. The loop ends only when the count is exactly 0, so n must be a multiple of 4: 64 gives
// 16 passes. The three drops then remove src, dst and the spent count, and the program parks at
// done, where runTo can find it.
const char* const kCopyProgram = R"(
    jump main
    : copy ( src dst n -- )
        begin dup while
            >r over @ over ! 4+ swap 4+ swap r> 4 -
        repeat drop drop drop ;
    main: [0x1000] [0x2000] 64 copy
    done: jump done
)";

} // namespace

TEST(CoprocessorProgram, MemoryCopyLoop)
{
    // One source is assembled for all three generations; 0x800 uses a different instruction
    // encoding from the other two.
    for (int mode : {0x815, 0x810, 0x800}) {
        TestCoprocessor c(mode);
        for (uint32_t i = 0; i < 64; i += 4)
            c.memory().store32(0x1000 + i, 0xA0000000 + i * 0x01010101);
        coproasm::AssemblyResult p = c.load(kCopyProgram);
        ASSERT_TRUE(c.runTo(p, "done", 10000)) << std::hex << mode;
        for (uint32_t i = 0; i < 64; i += 4)
            EXPECT_EQ(c.memory().load32(0x2000 + i), 0xA0000000 + i * 0x01010101) << std::hex << mode << " " << i;
        EXPECT_EQ(c.memory().load32(0x2040), 0u);
        EXPECT_EQ(c.cop->dataIndex(), 0u) << "balanced stack";
        EXPECT_EQ(c.cop->returnIndex(), 0u);
    }
}

TEST(CoprocessorProgram, CrcOverABuffer)
{
    TestCoprocessor c;
    uint8_t buffer[256];
    for (int i = 0; i < 256; ++i)
        buffer[i] = static_cast<uint8_t>(i * 7 + 3);
    std::memcpy(c.memory().ram() + 0x4000, buffer, sizeof buffer);
    // The braced instruction primes the latch with the first word without touching the CRC. Each
    // crc-step then folds the latched word into REG_COPRO_CRC while latching the next, so reads
    // run one word ahead: the 64th step folds the word at 0x40FC and latches the one at 0x4100,
    // which is never folded.
    coproasm::AssemblyResult p = c.load(R"(
        .equ REG_COPRO_CRC 0x302178
        jump main
        \ The CRC step consumes the latch read by the instruction before it.
        : crc-words ( addr n -- )
            swap { top [T]->latch } 4+ swap
            begin dup while
                swap crc-step swap 1-
            repeat drop drop ;
        main: -1 REG_COPRO_CRC ! [0x4000] 64 crc-words
        done: jump done
    )");
    ASSERT_TRUE(c.runTo(p, "done", 10000));
    // The register holds the running value without the final inversion, which referenceCrc32 has
    // already applied.
    EXPECT_EQ(~c.memory().load32(0x302178), referenceCrc32(buffer, sizeof buffer));
}

TEST(CoprocessorProgram, LoopThatRaisesAnInterrupt)
{
    struct Case
    {
        int mode;
        const char* raise;
        uint32_t flags;
    };
    for (const Case& k : {Case{0x815, "1 [0x3020A4] !", 0x3020A8}, Case{0x800, "1 [0x102494] c!", 0x102498}}) {
        TestCoprocessor c(k.mode);
        c.memory().hostWrite32(c.map().REG_INTERRUPT_ENABLE, 1);
        std::string source = std::string("10 begin dup while 1- repeat drop ") + k.raise + "\ndone: jump done";
        coproasm::AssemblyResult p = c.load(source);
        ASSERT_TRUE(c.runTo(p, "done", 1000));
        // The order matters: load32 leaves the flags set, while the first hostRead32 returns 0x20
        // (the raised 1 shifted left by 5) and clears them for the second.
        EXPECT_EQ(c.memory().load32(k.flags) & 0x20, 0x20u) << std::hex << k.mode;
        EXPECT_EQ(c.memory().hostRead32(k.flags) & 0x20, 0x20u);
        EXPECT_EQ(c.memory().hostRead32(k.flags), 0u) << "a host read clears the flags";
    }
}

TEST(CoprocessorProgram, WritesDisplayListWordsAndRequestsASwap)
{
    TestCoprocessor c;
    // Each dl, stores at RAM_DL plus the current offset, then advances the offset by 4, so three
    // words end at 12. The program polls REG_LIST_SWAP until it reads 0, so done is reached only
    // after the request has been taken.
    coproasm::AssemblyResult p = c.load(R"(
        .equ RAM_DL 0x300000
        .equ REG_COPRO_LIST_OFFSET 0x302100
        .equ REG_LIST_SWAP 0x302054
        jump main
        : dl, ( word -- )
            REG_COPRO_LIST_OFFSET @ RAM_DL + !
            REG_COPRO_LIST_OFFSET @ 4+ REG_COPRO_LIST_OFFSET ! ;
        main:
            [0x308008] @ drop                  \ the command this list answers
            [0x02FF0000] dl, [0x1F000001] dl, 0 dl,
            2 REG_LIST_SWAP !
            begin REG_LIST_SWAP @ 0 = until
        done: jump done
    )");
    const uint32_t swapsBefore = c.memory().swapCount();
    ASSERT_TRUE(c.runTo(p, "done", 1000));
    EXPECT_EQ(c.memory().swapCount(), swapsBefore + 1);
    const uint32_t* shown = c.memory().displayList();
    EXPECT_EQ(shown[0], 0x02FF0000u);
    EXPECT_EQ(shown[1], 0x1F000001u);
    EXPECT_EQ(shown[2], 0u);
    EXPECT_EQ(c.memory().load32(0x302100), 12u);
    EXPECT_EQ(c.memory().coprocessorWrites()[0], 2);
    EXPECT_EQ(c.memory().coprocessorWrites()[2], 2);
}
