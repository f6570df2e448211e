/*
 * Sends single fragments, runs and rows of them through FragmentPipeline on a one-line canvas,
 * then compares the colour, stencil and tag left in memory with values worked out by hand or by a
 * plain reference calculation. A test changes canvas.state first and then calls run, which seeds
 * pixel 0 and applies one fragment to it. The fragment meets the alpha test, then the stencil test
 * with its operation, then the tag write and the blend. State stays set between runs of one test,
 * so each step builds on the settings before it. Messages about invalid settings arrive through
 * the system's callback and collect in log.
 */
#include "LineCanvas.h"

#include "core/System.h"
#include "graphics/FragmentPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qb2xxemu::test {
namespace {

class FragmentPipelineTest : public ::testing::Test
{
protected:
    // The context takes the address of system, so system has to stay declared before it: members
    // are built in declaration order. The log callback captures this, which ties it to the life of
    // the fixture.
    FragmentPipelineTest()
        : context(&system)
    {
        system.setLogCallback([this](int, const char* message) { log.push_back(message); });
        canvas.state.context = &context;
    }

    // Runs one fragment at column 0 over the given line contents.
    void run(uint32_t source, uint32_t dest = 0xFF000000, uint8_t stencil = 0)
    {
        canvas.color[0] = dest;
        canvas.stencil[0] = stencil;
        // Seeding the tag with 255 shows whether a fragment wrote it: the tests that check tags
        // set another value, so 255 afterwards means the fragment stopped early.
        canvas.tag[0] = 255;
        const LineTarget line = canvas.line(0);
        // A new pipeline is built for each fragment, so settings changed between two runs take
        // effect even if the pipeline prepares something from the state when it is built.
        FragmentPipeline(canvas.state, line).apply<false>(0, source);
    }

    System system;
    RenderContext context;
    LineCanvas canvas;
    std::vector<std::string> log;
};

TEST_F(FragmentPipelineTest, BlendProductIsRoundedDownDivisionBy255)
{
    // All 65536 pairs are tried, since a fast replacement for the division may be off by one for
    // just a few of them. For example 128 * 127 = 16256, and 16256 / 255 gives 63, not 64.
    for (uint32_t c = 0; c < 256; ++c)
        for (uint32_t f = 0; f < 256; ++f)
            ASSERT_EQ(FragmentPipeline::product(c, f), c * f / 255) << c << "*" << f;
}

TEST_F(FragmentPipelineTest, FourChannelBlendIsTheProductOfEachChannel)
{
    // The multiplication by 0x01010101 puts the same value into all four bytes, so a carry or a
    // lost bit between neighbouring channels shows up as a difference.
    for (uint32_t c = 0; c < 256; ++c)
        for (uint32_t f = 0; f < 256; ++f)
            ASSERT_EQ(FragmentPipeline::blend(c * 0x01010101u, 0, f, 0), FragmentPipeline::product(c, f) * 0x01010101u)
                << c << "*" << f;
    std::mt19937 random(42);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t s = random(), d = random(), fs = random() & 255, fd = random() & 255;
        uint32_t expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Each product is rounded down before the two are added, and the sum is then capped at
            // 255. Rounding the sum once instead could give a result one higher.
            const uint32_t sum
                = FragmentPipeline::product((s >> shift) & 255, fs) + FragmentPipeline::product((d >> shift) & 255, fd);
            expected |= std::min(sum, 255u) << shift;
        }
        ASSERT_EQ(FragmentPipeline::blend(s, d, fs, fd), expected)
            << std::hex << s << " " << d << " " << fs << " " << fd;
    }
}

// Runs and rows of fragments give what the same fragments give one by one,
// left to right, for any state: the defaults with opaque, transparent and
// translucent colours, and random tests, operations, factors and masks.
TEST_F(FragmentPipelineTest, RunsAndRowsEqualFragmentByFragment)
{
    std::mt19937 random(7);
    const auto any = [&] { return uint32_t(random()); };
    LineCanvas byFragment;
    byFragment.state.context = &context;
    constexpr int64_t width = LineCanvas::Width;
    for (int round = 0; round < 400; ++round) {
        GraphicsState state = GraphicsState::defaults(GenerationRules::of(Generation::Third), width, false, &context);
        // Odd rounds draw a random state and even rounds keep the defaults. Together with the
        // choice by round % 4 below, both applyRun and applyRow meet both kinds of state.
        if (round % 2) {
            state.alphaFunc = any() & 7;
            state.alphaRef = uint8_t(any());
            state.stencilFunc = any() & 7;
            state.stencilRef = uint8_t(any());
            state.stencilMask = uint8_t(any());
            // The remainder by 6 keeps operations and factors at 0 to 5, the valid codes.
            state.stencilPassOp = any() % 6;
            state.stencilFailOp = any() % 6;
            state.stencilWriteMask = uint8_t(any());
            state.blendSrc = any() % 6;
            state.blendDst = any() % 6;
            state.colorWriteMask = any() % 2 ? 0xFFFFFFFF : any();
        }
        state.tagWriteEnable = uint8_t(any() & 1);
        state.tag = uint8_t(any());
        std::vector<uint32_t> colours(width);
        // The third alpha is drawn once a round, so a row mixes clear, opaque and one translucent
        // level, and neighbouring pixels often change between them.
        const uint32_t alphas[] = {0, 255, any() & 255};
        for (uint32_t& c : colours)
            c = (any() & 0x00FFFFFF) | (alphas[any() % 3] << 24);
        // The end is exclusive and may equal first, which makes an empty run, or width, which
        // reaches the last column.
        const int64_t first = any() % width, end = first + any() % (width - first + 1);
        for (int64_t i = 0; i < width; ++i) {
            // Both canvases start from the same random contents and are compared over their whole
            // width, so a write outside first to end is caught as well.
            canvas.color[size_t(i)] = byFragment.color[size_t(i)] = any();
            canvas.stencil[size_t(i)] = byFragment.stencil[size_t(i)] = uint8_t(any());
            canvas.tag[size_t(i)] = byFragment.tag[size_t(i)] = uint8_t(any());
        }
        canvas.state = byFragment.state = state;
        const LineTarget line = canvas.line(0), reference = byFragment.line(0);
        FragmentPipeline pipeline(canvas.state, line), one(byFragment.state, reference);
        if (round % 4 < 2) {
            pipeline.applyRun<false>(first, end, colours[0]);
            for (int64_t i = first; i < end; ++i)
                one.apply<false>(int32_t(i), colours[0]);
        } else {
            pipeline.applyRow<false>(first, colours.data(), end - first);
            // The colour row starts at the first fragment, not at column 0, hence the index i -
            // first.
            for (int64_t i = first; i < end; ++i)
                one.apply<false>(int32_t(i), colours[size_t(i - first)]);
        }
        ASSERT_EQ(canvas.color, byFragment.color) << "round " << round;
        ASSERT_EQ(canvas.stencil, byFragment.stencil) << "round " << round;
        ASSERT_EQ(canvas.tag, byFragment.tag) << "round " << round;
    }
}

TEST_F(FragmentPipelineTest, DefaultBlendOfHalfAlphaRedOnOpaqueBlack)
{
    // Factor 2 is the source alpha, 128, and factor 4 is 255 minus it, 127. Alpha becomes 128 *
    // 128 / 255 + 255 * 127 / 255 = 64 + 127 = 191, and red 255 * 128 / 255 + 0 = 128.
    canvas.state.blendSrc = 2;
    canvas.state.blendDst = 4;
    run(0x80FF0000, 0xFF000000);
    EXPECT_EQ(canvas.color[0], 0xBF800000u); // alpha 191, red 128
}

struct BlendCase
{
    // The two factor codes, then the colour write mask, whose set bits are the ones replaced in
    // the target.
    uint32_t src, dst, mask;
    uint32_t fragment, target, expected;
};

TEST_F(FragmentPipelineTest, BlendFactorsAndWriteMask)
{
    // In the second row red is 0xF0 + 0x20, which stops at 0xFF and does not carry into alpha.
    // Factors 3 and 5 take the alpha already in the target: 128, and 255 - 128 = 127.
    const std::vector<BlendCase> cases = {
        {1, 0, 0xFFFFFFFF, 0x40123456, 0xFFFFFFFF, 0x40123456}, // copy, alpha included
        {1, 1, 0xFFFFFFFF, 0x80F01020, 0x80203040, 0xFFFF4060}, // add and saturate
        {2, 4, 0x00FFFFFF, 0x80FF0000, 0x11000000, 0x11800000}, // alpha kept
        {3, 5, 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000, 0xBF808080}, // 128·1 + 128·127/255
        {0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0x12345678, 0x12345678},
        {1, 0, 0x000000FF, 0xFFFFFFFF, 0x12345678, 0x123456FF},
    };
    for (const BlendCase& c : cases) {
        canvas.state.blendSrc = c.src;
        canvas.state.blendDst = c.dst;
        canvas.state.colorWriteMask = c.mask;
        run(c.fragment, c.target);
        EXPECT_EQ(canvas.color[0], c.expected) << std::hex << c.fragment << " over " << c.target;
    }
    EXPECT_TRUE(log.empty());
}

struct StencilCase
{
    uint32_t op;
    uint8_t ref, mask, writeMask, stored, expected;
};

TEST_F(FragmentPipelineTest, StencilOperationsThroughTheWriteMask)
{
    // The result is (stored & ~writeMask) | (new & writeMask). In the third row 0x2F + 1 = 0x30,
    // of which only the low nibble 0 is written, giving 0x20. In the fourth the reference 0x35 is
    // stored without the test mask: its high nibble 3 joins the stored A. A masked reference,
    // 0x05, would have left 0x0A.
    const std::vector<StencilCase> cases = {
        {3, 0, 255, 255, 255, 0}, // step up wraps
        {4, 0, 255, 255, 0, 255}, // step down wraps
        {3, 0, 255, 0x0F, 0x2F, 0x20}, // only the low bits take part
        {2, 0x35, 0x0F, 0xF0, 0x0A, 0x3A},
        {0, 0, 255, 255, 0x77, 0},
        {5, 0, 255, 255, 0x0F, 0xF0},
        {1, 9, 255, 255, 0x44, 0x44},
    };
    for (const StencilCase& c : cases) {
        canvas.state.stencilPassOp = c.op;
        canvas.state.stencilRef = c.ref;
        canvas.state.stencilMask = c.mask;
        canvas.state.stencilWriteMask = c.writeMask;
        run(0xFFFFFFFF, 0xFF000000, c.stored);
        EXPECT_EQ(int(canvas.stencil[0]), int(c.expected)) << "op " << c.op;
    }
}

TEST_F(FragmentPipelineTest, FailedTestsStopTheFragment)
{
    canvas.state.blendSrc = 1;
    canvas.state.blendDst = 0;
    canvas.state.tag = 5;
    // Alpha test CMP_NONE: nothing at all, not even the stencil fail op.
    canvas.state.alphaFunc = 0;
    // Operation 0 would clear the stencil, so the 0x42 that remains shows that it did not run.
    canvas.state.stencilFailOp = 0;
    run(0xFFFFFFFF, 0x11111111, 0x42);
    EXPECT_EQ(canvas.color[0], 0x11111111u);
    EXPECT_EQ(canvas.stencil[0], 0x42);
    EXPECT_EQ(canvas.tag[0], 255);
    // Stencil test CMP_NONE: the fail op runs, no colour and no tag.
    canvas.state.alphaFunc = 7;
    canvas.state.stencilFunc = 0;
    canvas.state.stencilFailOp = 3;
    run(0xFFFFFFFF, 0x11111111, 0x42);
    EXPECT_EQ(canvas.color[0], 0x11111111u);
    EXPECT_EQ(canvas.stencil[0], 0x43);
    EXPECT_EQ(canvas.tag[0], 255);
    // CMP_BELOW passes where the stored value is below the reference.
    canvas.state.stencilFunc = 1;
    // Stored 4 passes because 4 < 5, and stored 6 fails. With the operands exchanged both results
    // would be reversed.
    canvas.state.stencilRef = 5;
    canvas.state.stencilFailOp = 1;
    run(0xFFFFFFFF, 0, 4);
    EXPECT_EQ(canvas.tag[0], 5);
    run(0xFFFFFFFF, 0, 6);
    EXPECT_EQ(canvas.tag[0], 255);
    // Alpha test compares the fragment alpha on the left.
    canvas.state.stencilFunc = 7;
    // The comparison is strict: 0x81 passes against 0x80, and the equal value 0x80 fails.
    canvas.state.alphaFunc = 3; // above
    canvas.state.alphaRef = 0x80;
    run(0x81FFFFFF, 0);
    EXPECT_EQ(canvas.tag[0], 5);
    run(0x80FFFFFF, 0);
    EXPECT_EQ(canvas.tag[0], 255);
}

TEST_F(FragmentPipelineTest, AlphaZeroFragmentStillTagsAndStencils)
{
    canvas.state.tag = 8;
    canvas.state.stencilPassOp = 3;
    // With source factor 1 the colour is added even though its alpha is 0, so alpha 0 alone is no
    // reason to skip the blend.
    canvas.state.blendSrc = 1;
    canvas.state.blendDst = 1;
    run(0x00102030, 0xFF000000, 0);
    EXPECT_EQ(canvas.tag[0], 8);
    EXPECT_EQ(canvas.stencil[0], 1);
    EXPECT_EQ(canvas.color[0], 0xFF102030u);
}

TEST_F(FragmentPipelineTest, InvalidSettingsAreLoggedPerFragment)
{
    // Each invalid factor reports for itself, so one fragment logs two messages, and both factors
    // then act as 255.
    canvas.state.blendSrc = 6;
    canvas.state.blendDst = 7;
    run(0x80FF0000, 0xFF000000);
    EXPECT_EQ(canvas.color[0], 0xFFFF0000u); // both sides use 255
    EXPECT_EQ(log, (std::vector<std::string>{"Invalid blend func", "Invalid blend func"}));
    log.clear();
    canvas.state.blendSrc = 2;
    canvas.state.blendDst = 4;
    canvas.state.stencilPassOp = 6;
    canvas.state.tag = 3;
    run(0xFFFFFFFF, 0, 0x21);
    EXPECT_EQ(canvas.stencil[0], 0x21);
    EXPECT_EQ(canvas.tag[0], 3); // the fragment goes on
    // A second fragment with the same bad operation logs again: a message is not held back because
    // it was given before.
    run(0xFFFFFFFF, 0, 0x21);
    EXPECT_EQ(log, (std::vector<std::string>{"Invalid stencil op", "Invalid stencil op"}));
}

TEST_F(FragmentPipelineTest, TraceRecordsWrittenFragmentsUpToTheCapacity)
{
    int32_t result[2] = {-1, -1};
    // On entry size holds the capacity of result. Beginning the trace sets it to 0, and from then
    // on it counts the recorded entries.
    int32_t size = 2;
    context.beginTrace(result, &size, 0);
    EXPECT_EQ(size, 0);
    const LineTarget line = canvas.line(0);
    FragmentPipeline pipeline(canvas.state, line);
    // The index set here is what gets stored for the next fragment that matches the traced
    // position, so it has to be set before apply.
    context.setTraceIndex(4);
    pipeline.apply<true>(0, 0xFFFFFFFF);
    pipeline.apply<true>(1, 0xFFFFFFFF); // another column
    context.setTraceIndex(9);
    pipeline.apply<true>(0, 0xFFFFFFFF);
    context.setTraceIndex(11);
    pipeline.apply<true>(0, 0xFFFFFFFF); // beyond the capacity
    EXPECT_EQ(size, 2);
    EXPECT_EQ(result[0], 4);
    EXPECT_EQ(result[1], 9);
    context.endTrace();
    pipeline.apply<true>(0, 0xFFFFFFFF);
    EXPECT_EQ(size, 2);
}

} // namespace
} // namespace qb2xxemu::test
