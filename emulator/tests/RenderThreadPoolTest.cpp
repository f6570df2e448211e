/*
 * Compares frames drawn by several threads with frames drawn by one, using random display lists
 * and a few fixed ones. Both processors work on the memory of the same GraphicsChip, so a list set
 * once is read by both. Besides the pixels, the tests check that the bitmap handle table of each
 * worker ends up equal to the processor's own table. The worker count is one less than the thread
 * count, so a single-threaded processor has no workers.
 */
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"
#include "FuzzKnobs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace qb2xxemu;
using D = qb2xxemu::test::DisplayListEncoder;
using qb2xxemu::test::GraphicsChip;

namespace {

// Random lists that draw: every primitive kind, state entries, bitmap
// handle entries, saved states, calls and jumps, macro words.
class RandomList
{
public:
    // The same seed and the same sequence of calls repeat the same words, so a failing seed can be
    // run again.
    explicit RandomList(uint32_t seed)
        : rng(seed)
    { }

    uint32_t below(uint32_t n) { return uint32_t(rng()) % n; }

    // length only bounds the arguments of calls and jumps. They run from 0 to length + 1, and so
    // can go beyond the closing end word at index length.
    uint32_t word(uint32_t length)
    {
        switch (below(16)) {
        case 0:
        case 1:
        case 2:
            // In sixteenths of a pixel: x runs from -10 to just under 70 and y from -10 to just
            // under 40, so shapes also cross the left, top and bottom edges of the 80 x 37 frame.
            return D::vertex(int32_t(below(16 * 80)) - 160, int32_t(below(16 * 50)) - 160);
        case 3:
        case 4:
            return D::vertexInt(below(80), below(50), below(32), below(128));
        case 5:
            return D::begin(1 + below(9));
        case 6:
            return D::rgb(uint32_t(rng()));
        case 7:
            return D::alpha(below(256));
        case 8:
            return D::cmd(1 + below(47), uint32_t(rng())); // any state or bitmap entry
        case 9:
            return below(2) ? D::push() : D::pop();
        case 10:
            return D::call(below(length + 2));
        case 11:
            return below(6) ? D::ret() : D::jump(below(length + 2));
        case 12:
            return D::clear(below(2), below(2), below(2));
        case 13:
            return D::macro(below(2));
        case 14:
            return D::handle(below(32));
        default:
            return D::lineWidth(below(200));
        }
    }

    std::vector<uint32_t> list()
    {
        // From 4 to 123 random words, plus the end word.
        const uint32_t length = 4 + below(120);
        std::vector<uint32_t> words(length);
        for (uint32_t& w : words)
            w = word(length);
        words.push_back(D::end());
        return words;
    }

    std::mt19937 rng;
};

// With no workers the loop checks nothing, so a caller must be sure that the pool has some.
void expectWorkerTablesEqual(GraphicsProcessor& processor)
{
    const RenderThreadPool& pool = processor.threadPool();
    for (uint32_t i = 0; i < pool.workerCount(); ++i)
        EXPECT_TRUE(pool.table(i) == processor.bitmapHandles()) << "worker " << i;
}

std::vector<uint32_t> renderWith(
    GraphicsProcessor& processor, uint32_t w, uint32_t h, uint32_t firstLine, uint32_t lineStep)
{
    // The fill pattern stays on lines that are not drawn, so comparing two frames also finds
    // writes to lines outside the field.
    std::vector<uint32_t> frame(size_t(w) * h, 0xDEADBEEF);
    processor.process(frame.data(), false, false, false, w, h, firstLine, lineStep);
    return frame;
}

} // namespace

TEST(RenderThreads, MultithreadedFramesEqualSingleThreadedFrames)
{
    for (int mode : {GraphicsChip::Mode3, GraphicsChip::Mode2, GraphicsChip::Mode1}) {
        GraphicsChip chip(mode);
        GraphicsProcessor& single = *chip.processor;
        // Declared after chip, whose system and memory it uses, and therefore destroyed before it.
        GraphicsProcessor multi(&chip.system, &chip.memory, nullptr, false);
        multi.setProcessorCount(4);
        multi.enableMultithread(true);
        ASSERT_EQ(multi.threadPool().workerCount(), 3u);
        // QB2XXEMU_FUZZ_ITERATIONS and QB2XXEMU_FUZZ_SEED: more lists, others.
        const uint32_t firstSeed = fuzzknobs::seed("QB2XXEMU", 1);
        const uint32_t count = uint32_t(fuzzknobs::iterations("QB2XXEMU", 30));
        // Comparing with != rather than < keeps the loop right when firstSeed + count wraps past
        // 32 bits.
        for (uint32_t seed = firstSeed; seed != firstSeed + count; ++seed) {
            // Adding the mode gives each chip its own lists for the same seed.
            RandomList random(seed * 104729u + uint32_t(mode));
            chip.setList(random.list());
            // The macro registers hold random commands too, because the list may contain macro
            // words that run them.
            chip.memory.store32(chip.memory.map().REG_DL_MACRO_0, random.word(8));
            chip.memory.store32(chip.memory.map().REG_DL_MACRO_1, random.word(8));
            // Whole frames, and fields of either parity.
            const uint32_t step = 1 + seed % 2;
            const uint32_t first = step == 2 ? seed % 4 / 2 : 0;
            const auto expected = renderWith(single, 80, 37, first, step);
            const auto actual = renderWith(multi, 80, 37, first, step);
            ASSERT_EQ(actual, expected) << "mode " << std::hex << mode << " seed " << std::dec << seed;
            ASSERT_TRUE(multi.bitmapHandles() == single.bitmapHandles()) << "seed " << seed;
            expectWorkerTablesEqual(multi);
        }
    }
}

// Sixteen threads share ten lines, so at least six have nothing to draw, yet their handle tables
// must still follow the list.
TEST(RenderThreads, MoreThreadsThanLinesStillCompleteTheFrame)
{
    GraphicsChip chip;
    chip.setList({D::handle(5), D::bitmapAddress(0x1234), D::clearRgb(0x445566), D::clear(true, true, true),
        D::rgb(0xFF00FF), D::begin(D::Points), D::pointRadius(40), D::vertexInt(5, 5), D::end()});
    GraphicsProcessor multi(&chip.system, &chip.memory, nullptr, false);
    multi.setProcessorCount(16);
    multi.enableMultithread(true);
    const auto expected = renderWith(*chip.processor, 12, 10, 0, 1);
    EXPECT_EQ(renderWith(multi, 12, 10, 0, 1), expected);
    // Threads without a line resolved their tables instead.
    EXPECT_EQ(multi.bitmapHandles()[5].source, 0x1234u);
    expectWorkerTablesEqual(multi);
}

TEST(RenderThreads, AFieldOnFourThreadsDrawsOnlyItsLines)
{
    GraphicsChip chip;
    chip.setList({D::clearRgb(0x0000FF), D::clearAlpha(255), D::clear(true, true, true), D::end()});
    chip.processor->setProcessorCount(4);
    chip.processor->enableMultithread(true);
    const auto frame = renderWith(*chip.processor, 16, 40, 1, 2);
    for (uint32_t y = 0; y < 40; ++y)
        EXPECT_EQ(frame[y * 16 + 3], y % 2 ? 0xFF0000FFu : 0xDEADBEEFu) << y;
}

TEST(RenderThreads, ThreadCountFollowsTheProcessorsAndReductions)
{
    GraphicsChip chip;
    GraphicsProcessor& g = *chip.processor;
    EXPECT_EQ(g.threadCount(), 1);
    EXPECT_EQ(g.threadPool().workerCount(), 0u);

    g.setProcessorCount(8);
    g.enableMultithread(true);
    EXPECT_EQ(g.threadCount(), 8);
    EXPECT_EQ(g.threadPool().workerCount(), 7u);
    g.reduceThreads(2);
    EXPECT_EQ(g.threadCount(), 6);
    EXPECT_EQ(g.threadPool().workerCount(), 5u);
    // Each thread count is announced once; going down to 6 must not repeat the message for 8.
    EXPECT_EQ(chip.count("Graphics processor threads: 8"), 1);
    EXPECT_EQ(chip.count("Graphics processor threads: 6"), 1);

    g.enableMultithread(false);
    EXPECT_EQ(g.threadCount(), 1);
    EXPECT_EQ(g.threadPool().workerCount(), 0u);

    g.setProcessorCount(3);
    g.enableMultithread(true);
    // One remaining thread means no pool at all, the same state as with multithreading off.
    g.reduceThreads(2); // 3 - 2 is below 2
    EXPECT_EQ(g.threadCount(), 1);
    EXPECT_EQ(g.threadPool().workerCount(), 0u);
}

TEST(RenderThreads, HandlesOfAListShownWithoutRenderingReachEveryWorker)
{
    GraphicsChip chip;
    GraphicsProcessor& g = *chip.processor;
    g.setProcessorCount(4);
    g.enableMultithread(true);
    chip.setList({D::handle(3), D::bitmapAddress(0x4000), D::bitmapFormat(1, 4, 32), D::end()});
    // No frame is rendered here, so this call alone must carry the handles to the workers.
    g.updateBitmapHandles();
    EXPECT_EQ(g.bitmapHandles()[3].source, 0x4000u);
    EXPECT_EQ(g.bitmapHandles()[3].layoutStride, 4u);
    expectWorkerTablesEqual(g);
}
