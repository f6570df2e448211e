// The program assembled by the build (coproasm_assemble) equals the same
// source assembled here.
#include "Assembler.h"
#include "coproasm_sample.h"

#include <gtest/gtest.h>

using namespace coproasm;

TEST(BuildStep, GeneratedArrayMatchesTheAssembler)
{
    // Generation, include folder and constant must equal those the build step uses, or the two
    // images differ.
    AssemblyOptions options;
    options.generation = 2;
    options.includeDirs = {COPROASM_SAMPLE_INCLUDE};
    options.defines = {{"SAMPLE_VALUE", 0x12345678}};
    AssemblyResult r = Assembler(options).assembleFile(COPROASM_SAMPLE_SOURCE);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front().text());
    // The array covers the whole program memory, including unused words, so the loop below stays
    // inside it.
    ASSERT_EQ(coproasm_sample_words, 16384u);
    EXPECT_EQ(coproasm_sample_used, r.usedWords);
    for (size_t i = 0; i < r.image.size(); ++i)
        ASSERT_EQ(coproasm_sample[i], r.image[i]) << i;
    // Keeps two nearly empty images from passing as a match.
    EXPECT_GT(r.usedWords, 10u);
}
