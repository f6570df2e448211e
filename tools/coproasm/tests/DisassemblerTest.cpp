/*
 * Checks the text given for single instruction words, then proves that disassembled source is
 * complete by feeding it back to the assembler. The first test fixes the preferred spelling, such
 * as a built-in name in place of a braced form. The second accepts whatever spelling is used as
 * long as the same word returns at the same address.
 */
#include "Assembler.h"
#include "Disassembler.h"

#include <gtest/gtest.h>

using namespace coproasm;

TEST(Disassembler, NamesInstructionsAsTheAssemblerWritesThem)
{
    struct Case
    {
        Encoding encoding;
        uint16_t word;
        uint32_t address;
        const char* text;
    };
    // A jz word holds only part of its target, and the rest comes from its own address. 0xE010
    // therefore means 0x2010 at 0x2345 but 0x0010 at 0x0345.
    const std::vector<Case> cases = {
        {Encoding::Second, 0x8005, 0, "5"},
        {Encoding::Second, 0xBFFF, 0, "0x3FFF"},
        {Encoding::Second, 0x2ABC, 0, "jump 0x2ABC"},
        {Encoding::Second, 0x4010, 0, "call 0x0010"},
        {Encoding::Second, 0xE010, 0x2345, "jz 0x2010"},
        {Encoding::Second, 0xE010, 0x0345, "jz 0x0010"},
        {Encoding::Second, 0xC011, 0, "dup"},
        {Encoding::Second, 0xC08C, 0, "exit"},
        {Encoding::Second, 0xC28F, 0, "{ add ret r-1 d-1 }"},
        {Encoding::Second, 0xD070, 0, "crc-step"},
        {Encoding::Second, 0xC030, 0, "{ top s=3 }"},
        {Encoding::First, 0xFFFF, 0, "0x7FFF"},
        {Encoding::First, 0x2100, 0x1800, "jz 0x0100"},
        {Encoding::First, 0x6C00, 0, "@"},
        {Encoding::First, 0x7F00, 0, "{ op=31 }"},
        {Encoding::First, 0x6030, 0, "{ top R+1 }"},
        {Encoding::First, 0x6070, 0, "{ top s=7 }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Disassembler(c.encoding).instruction(c.word, c.address), c.text) << std::hex << c.word;
}

// Every 16-bit word of both encodings disassembles to source that
// assembles back to the same word at the same address.
TEST(Disassembler, EveryWordRoundTripsThroughTheAssembler)
{
    for (int generation : {1, 3}) {
        Encoding encoding = generation == 1 ? Encoding::First : Encoding::Second;
        const uint32_t size = programWords(encoding);
        AssemblyOptions options;
        options.generation = generation;
        Assembler assembler(options);
        Disassembler dis(encoding);
        // Program memory is smaller than the 65536 possible words, so they are tested in pieces
        // that fill it. With 0x4000 words that makes four rounds.
        for (uint32_t chunk = 0; chunk < 0x10000; chunk += size) {
            std::vector<uint16_t> words(size);
            for (uint32_t i = 0; i < size; ++i)
                words[i] = static_cast<uint16_t>(chunk + i);
            // Both sides start at address 0, so word i is decoded and assembled at address i,
            // which the jz targets depend on.
            AssemblyResult r = assembler.assembleText(dis.source(words, 0));
            ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front().text());
            for (uint32_t i = 0; i < size; ++i)
                ASSERT_EQ(r.image[i], words[i])
                    << "generation " << generation << " at " << i << ": " << dis.instruction(words[i], i);
        }
    }
}
