#include "DisplayListEncoder.h"
#include "FuzzKnobs.h"
#include "GraphicsChip.h"
#include "SeededDraws.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

// Random display lists: every opcode with random fields, vertices of both
// forms anywhere, deep calls, jumps and returns, macro words. Rendering
// them at several sizes and orientations must finish, must not write
// outside the frame, and must leave the chip memory outside the registers
// it reports to untouched. QB2XXEMU_FUZZ_ITERATIONS (lists per chip mode)
// and QB2XXEMU_FUZZ_SEED (the first list's seed) run it longer or otherwise.
class GraphicsFuzz : public SeededDraws
{
public:
    explicit GraphicsFuzz(uint32_t seed)
        : SeededDraws(seed)
    { }

    uint32_t word(uint32_t length)
    {
        switch (below(12)) {
        case 0:
        case 1:
            return D::vertex(int32_t(any()), int32_t(any()));
        case 2:
            return D::vertexInt(below(512), below(512), below(32), below(128));
        case 3:
            return D::call(below(8) == 0 ? any() : below(length + 8));
        case 4:
            return D::jump(below(8) == 0 ? any() : below(length + 8));
        case 5:
            return D::begin(below(16));
        case 6:
            return below(4) == 0 ? D::end() : D::ret();
        case 7:
            return D::macro(below(2));
        case 8:
            return 0xC0000000u | (any() & 0x3FFFFFFF);
        default:
            return D::cmd(below(64), any());
        }
    }

    std::vector<uint32_t> list()
    {
        const uint32_t length = 1 + below(below(4) == 0 ? 2048 : 64);
        std::vector<uint32_t> words(length);
        for (uint32_t& w : words)
            w = word(length);
        return words;
    }
};

struct Size
{
    uint32_t w, h;
};

TEST(GraphicsFuzz, RandomListsFinishAndStayInsideTheirBuffers)
{
    const Size sizes[] = {{1, 1}, {64, 12}, {480, 2}, {2048, 2}, {7, 40}};
    const uint32_t Guard = 0x5A5A5A5A;
    for (int mode : {GraphicsChip::Mode3, GraphicsChip::Mode2, GraphicsChip::Mode1}) {
        GraphicsChip chip(mode);
        const ChipMap& map = chip.memory.map();
        // Nothing of chip memory may change but the registers the
        // interpreter reports to.
        const std::vector<uint32_t> watched = {map.RAM_G, map.RAM_G + 0x1000, map.ROM_AREA + 16};
        const uint32_t first = fuzzknobs::seed("QB2XXEMU", 1);
        const uint32_t count = uint32_t(fuzzknobs::iterations("QB2XXEMU", 60));
        for (uint32_t seed = first; seed != first + count; ++seed) {
            GraphicsFuzz fuzz(seed * 7919u + uint32_t(mode));
            chip.setList(fuzz.list());
            chip.memory.store32(map.REG_DL_MACRO_0, fuzz.word(64));
            chip.memory.store32(map.REG_DL_MACRO_1, fuzz.word(64));
            chip.processor->setDebugMode(int(fuzz.below(5)));
            chip.processor->setDebugLimiter(fuzz.below(4) == 0 ? int(fuzz.below(100)) : 0);
            chip.processor->enablePwmDimming(fuzz.below(2) == 0);
            std::vector<uint32_t> before;
            for (uint32_t a : watched)
                before.push_back(chip.memory.load32(a));

            const Size size = sizes[seed % 5];
            if (size.w > GenerationRules::of(chip.memory.generation()).maxLineLength)
                continue;
            std::vector<uint32_t> buffer(size_t(size.w) * size.h + 64, Guard);
            const bool swapXY = fuzz.below(2) == 0, mirrored = fuzz.below(2) == 0, upsideDown = fuzz.below(2) == 0;
            chip.processor->process(buffer.data() + 32, upsideDown, mirrored, swapXY, size.w, size.h, 0, 1);
            for (int i = 0; i < 32; ++i) {
                ASSERT_EQ(buffer[size_t(i)], Guard) << "seed " << seed;
                ASSERT_EQ(buffer[buffer.size() - 1 - size_t(i)], Guard) << "seed " << seed;
            }
            const auto traced = chip.trace(fuzz.below(size.w), fuzz.below(size.h), size.w, 16);
            ASSERT_LE(traced.size(), 16u);
            for (int32_t index : traced)
                ASSERT_TRUE(index >= 0 && index < 2048) << index;

            for (size_t i = 0; i < watched.size(); ++i)
                ASSERT_EQ(chip.memory.load32(watched[i]), before[i]) << "seed " << seed;
            chip.log.clear();
        }
    }
}

TEST(GraphicsFuzz, WorstCaseListsEndEveryLine)
{
    GraphicsChip chip;
    // A call chain as deep as allowed ending in a jump back to its start,
    // pushes in a loop and macro words that name macro words.
    std::vector<uint32_t> list(2048);
    for (uint32_t i = 0; i < 2047; ++i)
        list[i] = (i % 3 == 0) ? D::push() : (i % 3 == 1) ? D::macro(0) : D::call(i + 1);
    list[2047] = D::jump(0);
    chip.memory.store32(chip.memory.map().REG_DL_MACRO_0, D::macro(1));
    chip.memory.store32(chip.memory.map().REG_DL_MACRO_1, D::macro(0));
    chip.setList(list);
    const auto frame = chip.render(64, 3);
    EXPECT_EQ(frame.size(), 64u * 3u);
    EXPECT_GT(chip.errors(), 0);
}

} // namespace
} // namespace qb2xxemu::test
