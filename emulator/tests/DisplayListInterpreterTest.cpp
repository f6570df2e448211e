/*
 * Runs short display lists through an emulated chip and compares pixels, registers and logged
 * messages with values worked out by hand. The fixture loads a list into the chip, renders it into
 * a frame stored row by row, and leaves registers, debug settings and the log in place for the
 * next render of the same test. The list is run again for each line, which is why an error is
 * expected once per line of the frame. Other chips are built locally where a test needs another
 * generation.
 */
#include "DisplayListEncoder.h"
#include "GraphicsChip.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

constexpr uint32_t Black = 0xFF000000;

class InterpreterTest : public ::testing::Test
{
protected:
    // The default frame is 32 by 8: pixel (x, y) is at 32 * y + x, and an error met on each line
    // is counted 8 times.
    std::vector<uint32_t> render(const std::vector<uint32_t>& list, uint32_t w = 32, uint32_t h = 8)
    {
        chip.setList(list);
        return chip.render(w, h);
    }
    uint32_t reg(uint32_t address) { return chip.memory.load32(address); }
    const ChipMap& map() { return chip.memory.map(); }

    // GoogleTest builds a new fixture for each test, so nothing carries over between tests. Within
    // a test, settings last until they are changed.
    GraphicsChip chip;
};

TEST_F(InterpreterTest, EmptyListGivesOpaqueBlackStencilZeroTag255)
{
    chip.memory.store32(map().REG_TAG_PROBE_X, 5);
    chip.memory.store32(map().REG_TAG_PROBE_Y, 3);
    const auto frame = render({D::end()});
    for (uint32_t p : frame)
        ASSERT_EQ(p, Black);
    EXPECT_EQ(reg(map().REG_TAG_PROBE_RESULT), 255u);
    // Mode 3 shows the stencil as opaque grey, so black means 0. Mode 2 below does the same with
    // the tag, where 255 gives white.
    chip.processor->setDebugMode(3);
    for (uint32_t p : render({D::end()}))
        ASSERT_EQ(p, Black);
    chip.processor->setDebugMode(2);
    for (uint32_t p : render({D::end()}))
        ASSERT_EQ(p, 0xFFFFFFFFu);
    EXPECT_EQ(chip.errors(), 0);
}

// With a clear as the first word the pixels end with alpha 0, the default clear alpha, and not
// with the opaque black that rows otherwise start from.
TEST_F(InterpreterTest, LeadingClearKeepsTheRowAndClearsToTheClearColour)
{
    auto frame = render({D::clearRgb(0x102030), D::clear(true, true, true), D::end()});
    for (uint32_t p : frame)
        ASSERT_EQ(p, 0x00102030u);
    frame = render({D::clear(true, true, true), D::end()});
    for (uint32_t p : frame)
        ASSERT_EQ(p, 0x00000000u);
    // A clear in a scissor keeps the rest of the row as the buffer held it.
    chip.setList({D::clipOrigin(2, 1), D::clipExtent(3, 2), D::clear(true, false, false), D::end()});
    // The fill value differs from both black and the clear colour, so a pixel that was never
    // written would show. The scissor covers columns 2 to 4 of rows 1 and 2, and the checks sit on
    // its corners and just outside it.
    std::vector<uint32_t> buffer(32 * 8, 0x12345678);
    chip.processor->process(buffer.data(), false, false, false, 32, 8, 0, 1);
    EXPECT_EQ(buffer[0], Black); // the first word is no clear: rows start black
    EXPECT_EQ(buffer[32 * 1 + 2], 0u);
    EXPECT_EQ(buffer[32 * 2 + 4], 0u);
    EXPECT_EQ(buffer[32 * 2 + 5], Black);
    EXPECT_EQ(buffer[32 * 3 + 2], Black);
}

// Masked bits keep what they held. The clear colour is 0x80FFFFFF, but only red and alpha are
// written over opaque black, which leaves 0x80FF0000. Stencil 0xFF through mask 0x0F gives 0x0F,
// and a tag mask of 0 leaves the initial 255.
TEST_F(InterpreterTest, ClearHonoursWriteMasks)
{
    const auto frame = render({D::clearRgb(0xFFFFFF), D::clearAlpha(0x80), D::colorMask(true, false, false, true),
        D::clear(true, false, false), D::clearStencil(0xFF), D::stencilMask(0x0F), D::clear(false, true, false),
        D::end()});
    EXPECT_EQ(frame[0], 0x80FF0000u);
    chip.processor->setDebugMode(3);
    EXPECT_EQ(
        render({D::clearStencil(0xFF), D::stencilMask(0x0F), D::clear(false, true, false), D::end()})[0], 0xFF0F0F0Fu);
    chip.processor->setDebugMode(2);
    EXPECT_EQ(render({D::clearTag(7), D::tagMask(0), D::clear(false, false, true), D::end()})[0], 0xFFFFFFFFu);
    EXPECT_EQ(render({D::clearTag(7), D::clear(false, false, true), D::end()})[0], 0xFF070707u);
}

TEST_F(InterpreterTest, FlowErrorsAreLoggedOncePerLine)
{
    // The jump targets itself, so the line would never finish unless the loop were detected.
    render({D::jump(0)});
    EXPECT_EQ(chip.count("JUMP loop"), 8);

    chip.log.clear();
    auto frame = render({D::call(0)});
    EXPECT_EQ(chip.count("Invalid CALL() in display list"), 8);
    EXPECT_EQ(frame[0], Black);

    chip.log.clear();
    // A return with no call behind it is logged and then passed over: the clear after it still
    // runs and gives blue with alpha 0.
    frame = render({D::ret(), D::clearRgb(0x0000FF), D::clear(true, false, false), D::end()});
    EXPECT_EQ(chip.count("Invalid RETURN() in display list"), 8);
    EXPECT_EQ(frame[0], 0x000000FFu);

    chip.log.clear();
    // Targets beyond the list end the line quietly. The log is checked after both renders, so
    // neither may add a message.
    render({D::jump(5000)});
    render({D::call(2048)});
    EXPECT_TRUE(chip.log.empty());

    // Entry 49 is at index 5, behind five valid words, and the message carries that index. The
    // total of 8 errors shows that entries 6 to 9 add none of their own.
    render({D::cmd(1), D::cmd(1), D::cmd(1), D::cmd(1), D::cmd(1), D::cmd(49), D::cmd(45), D::cmd(48),
        D::cmd(0x3F) | 0xC0000000, D::end()});
    EXPECT_EQ(chip.count("5: Invalid display list entry 49"), 8);
    EXPECT_EQ(chip.errors(), 8);
}

// The same opcode can be valid in one generation and refused in another: the second takes 45 but
// not 46, the first already refuses 39. Both frames have two lines, hence two messages. The clear
// ahead of the bad entry keeps its effect.
TEST_F(InterpreterTest, OpcodeRangesPerGeneration)
{
    GraphicsChip second(GraphicsChip::Mode2);
    second.setList({D::cmd(45), D::cmd(46), D::end()});
    second.render(16, 2);
    EXPECT_EQ(second.count("1: Invalid display list entry 46"), 2);
    EXPECT_EQ(second.errors(), 2);

    GraphicsChip first(GraphicsChip::Mode1);
    first.setList({D::clear(true, true, true), D::cmd(39), D::end()});
    const auto frame = first.render(16, 2);
    EXPECT_EQ(first.count("1: Invalid display list entry 39"), 2);
    EXPECT_EQ(frame[0], 0u);
}

TEST_F(InterpreterTest, StateStack)
{
    // A pop without a push restores the defaults: the scissor is gone.
    auto frame = render({D::clipOrigin(0, 0), D::clipExtent(1, 1), D::pop(), D::clear(true, false, false), D::end()});
    EXPECT_EQ(frame[32 * 7 + 31], 0u);
    // A primitive begun inside a push/pop pair stays begun.
    frame = render(
        {D::clear(true, false, false), D::push(), D::begin(D::Points), D::pop(), D::vertexInt(10, 3), D::end()});
    EXPECT_EQ(frame[32 * 3 + 10], 0xFFFFFFFFu);
    // Colours are restored by the pop.
    frame = render({D::clear(true, false, false), D::rgb(0xFF0000), D::push(), D::rgb(0x00FF00), D::pop(),
        D::begin(D::Points), D::vertexInt(10, 3), D::end()});
    EXPECT_EQ(frame[32 * 3 + 10], 0xFFFF0000u);
}

// Of 300 pushes 256 fit, and the other 44 are refused on each of the two lines. Refused pushes
// store nothing, so 256 pops lead back to the first saved state, with blue. The red set after the
// pushes must not show.
TEST_F(InterpreterTest, StateStackHasAFixedDepth)
{
    std::vector<uint32_t> list;
    list.push_back(D::clear(true, false, false));
    list.push_back(D::rgb(0x0000FF));
    for (int i = 0; i < 300; ++i)
        list.push_back(D::push());
    list.push_back(D::rgb(0xFF0000));
    for (int i = 0; i < 256; ++i)
        list.push_back(D::pop());
    list.push_back(D::begin(D::Points));
    list.push_back(D::vertexInt(4, 1));
    // Points stay active through this pop, so the next vertex still draws, now in the default
    // white.
    list.push_back(D::pop()); // the stack is empty again: defaults
    list.push_back(D::vertexInt(8, 1));
    list.push_back(D::end());
    const auto frame = render(list, 16, 2);
    EXPECT_EQ(chip.count("Invalid STATE_PUSH() in display list"), 2 * 44);
    EXPECT_EQ(frame[16 + 4], 0xFF0000FFu);
    EXPECT_EQ(frame[16 + 8], 0xFFFFFFFFu);
}

TEST_F(InterpreterTest, DebugLimiter)
{
    std::vector<uint32_t> list(10, D::clearRgb(0x010101));
    list[9] = D::end();
    // The limiter counts entries while the index is that of the last one run, so 3 entries end at
    // index 2. A limit of 100 exceeds the 10 entries, and the index stops at the end word, 9.
    chip.processor->setDebugLimiter(3);
    render(list);
    EXPECT_TRUE(chip.processor->getDebugLimiterEffective());
    EXPECT_EQ(chip.processor->getDebugLimiterIndex(), 2);
    chip.processor->setDebugLimiter(100);
    render(list);
    EXPECT_FALSE(chip.processor->getDebugLimiterEffective());
    EXPECT_EQ(chip.processor->getDebugLimiterIndex(), 9);
    // Three entries per line: the clear at index 3 never runs.
    chip.processor->setDebugLimiter(3);
    // The first word is no clear, so the row starts black and stays so when the clear is cut off.
    // Had it run, the pixel would be 0x000000FF.
    const auto frame = render({D::clearRgb(0xFF), D::tag(1), D::tag(2), D::clear(true, true, true), D::end()});
    EXPECT_EQ(frame[0], Black);
    chip.processor->setDebugLimiter(0);
    render(list);
    EXPECT_EQ(chip.processor->getDebugLimiterIndex(), 0);
}

TEST_F(InterpreterTest, DebugViewsAndDimming)
{
    chip.processor->setDebugMode(1);
    chip.processor->setDebugMultiplier(2);
    // Alpha 0x90 doubled spills into the next byte.
    auto frame = render({D::clearAlpha(0x90), D::clear(true, false, false), D::end()});
    // The doubled value is neither clamped nor masked: 0x120 is combined into three overlapping
    // places, which gives 0xFF212120.
    const uint32_t v = 0x120;
    EXPECT_EQ(frame[0], 0xFF000000u | (v << 16) | (v << 8) | v);

    chip.processor->setDebugMode(0);
    chip.processor->enablePwmDimming(true);
    // A duty of 128 is full brightness, so 64 halves each byte, alpha included: 255 * 64 / 128
    // rounds down to 127, or 0x7F.
    chip.memory.store32(map().REG_BACKLIGHT_DUTY, 64);
    frame = render({D::clearRgb(0xFFFFFF), D::clearAlpha(0xFF), D::clear(true, false, false), D::end()});
    EXPECT_EQ(frame[0], 0x7F7F7F7Fu);
    chip.memory.store32(map().REG_BACKLIGHT_DUTY, 128);
    frame = render({D::clearRgb(0xFFFFFF), D::clearAlpha(0xFF), D::clear(true, false, false), D::end()});
    EXPECT_EQ(frame[0], 0xFFFFFFFFu);
    // A debug mode outside 0..3 switches dimming off and changes nothing.
    chip.memory.store32(map().REG_BACKLIGHT_DUTY, 0);
    chip.processor->setDebugMode(9);
    frame = render({D::clearRgb(0xFFFFFF), D::clearAlpha(0xFF), D::clear(true, false, false), D::end()});
    EXPECT_EQ(frame[0], 0xFFFFFFFFu);
}

TEST_F(InterpreterTest, MirroredUpsideDownAndExchangedAxes)
{
    // With radius 0 the fragment arrives with alpha 0, and blend(1, 0) stores it unweighted. The
    // pixel is therefore 0x00FFFFFF, which still differs from the cleared 0.
    chip.setList({D::clear(true, false, false), D::begin(D::Points), D::pointRadius(0), D::blend(1, 0),
        D::vertexInt(2, 1), D::end()});
    // In an 8 by 4 frame the point (2, 1) moves to column 7 - 2 = 5 when mirrored, to row 3 - 1 =
    // 2 when upside down, and to column 1 of row 2 when the axes are exchanged.
    auto frame = chip.render(8, 4, false, true, false);
    EXPECT_EQ(frame[8 * 1 + 5] >> 24, 0u);
    EXPECT_EQ(frame[8 * 1 + 5], 0x00FFFFFFu);
    frame = chip.render(8, 4, false, false, true);
    EXPECT_EQ(frame[8 * 2 + 2], 0x00FFFFFFu);
    frame = chip.render(8, 4, true, false, false);
    EXPECT_EQ(frame[8 * 2 + 1], 0x00FFFFFFu);

    // With exchanged axes, "right of" the line fills below it.
    chip.setList(
        {D::clear(true, false, false), D::begin(D::EdgeRight), D::vertexInt(3, 0), D::vertexInt(3, 8), D::end()});
    frame = chip.render(8, 8, true);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(frame[8 * y + x] != 0, y >= 3) << x << "," << y;
}

TEST_F(InterpreterTest, VertexPrecisionAndOffsets)
{
    // Draws one single-pixel point after the given prefix and returns the index of the first
    // non-zero pixel, or -1 if nothing was drawn. Frames are 16 wide, so the result is 16 * y + x.
    auto at = [&](std::vector<uint32_t> prefix, uint32_t vertex) {
        std::vector<uint32_t> list = {D::clear(true, false, false), D::pointRadius(0), D::blend(1, 0)};
        list.insert(list.end(), prefix.begin(), prefix.end());
        list.push_back(D::begin(D::Points));
        list.push_back(vertex);
        list.push_back(D::end());
        const auto frame = render(list, 16, 8);
        for (size_t i = 0; i < frame.size(); ++i)
            if (frame[i] != 0)
                return int(i);
        return -1;
    };
    // Vertices are in sixteenths of a pixel by default, so 48 and 32 mean (3, 2). Precision 0
    // makes the same field count whole pixels. Offsets stay in sixteenths even for vertexInt: 16
    // and 32 move the point by 1 and 2 pixels.
    EXPECT_EQ(at({}, D::vertex(16 * 3, 16 * 2)), 16 * 2 + 3);
    EXPECT_EQ(at({D::precision(0)}, D::vertex(3, 2)), 16 * 2 + 3);
    EXPECT_EQ(at({D::offsetX(16), D::offsetY(32)}, D::vertexInt(3, 2)), 16 * 4 + 4);
    EXPECT_EQ(at({D::offsetX(-16)}, D::vertex(16 * 3, 16 * 2)), 16 * 2 + 2);
    // Bits 31:30 = 11: nothing happens, nothing is logged.
    EXPECT_EQ(at({0xC0FFFFFF}, D::vertexInt(3, 2)), 16 * 2 + 3);
    EXPECT_EQ(chip.errors(), 0);
}

TEST_F(InterpreterTest, MacroWords)
{
    chip.memory.store32(map().REG_DL_MACRO_0, D::clearRgb(0x00FF00));
    // This macro register holds a macro word itself. Such nesting is refused, and the message
    // names index 2, the place of the calling word in the list.
    chip.memory.store32(map().REG_DL_MACRO_1, D::macro(1));
    const auto frame = render({D::macro(0), D::clear(true, false, false), D::macro(1), D::end()});
    EXPECT_EQ(frame[0], 0x0000FF00u);
    EXPECT_EQ(chip.count("2: Invalid display list entry 37"), 8);
}

TEST_F(InterpreterTest, TagProbeAndTouchTag)
{
    // The rectangle spans (4, 2) to (8, 5). The probe at (6, 3) and the touch at (7, 4), packed
    // with x in the upper half, both lie inside and so read tag 42.
    const std::vector<uint32_t> list
        = {D::tag(42), D::begin(D::Rectangles), D::lineWidth(16), D::vertexInt(4, 2), D::vertexInt(8, 5), D::end()};
    chip.memory.store32(map().REG_TAG_PROBE_X, 6);
    chip.memory.store32(map().REG_TAG_PROBE_Y, 3);
    // Single-point mode: touched while the pressure is within the threshold.
    chip.memory.store32(map().REG_TOUCH_PRESSURE, 100);
    chip.memory.store32(map().REG_TOUCH_PRESSURE_THRESHOLD, 200);
    chip.memory.store32(map().REG_TOUCH_SCREEN_POSITION, (7u << 16) | 4);
    render(list);
    EXPECT_EQ(reg(map().REG_TAG_PROBE_RESULT), 42u);
    EXPECT_EQ(reg(map().REG_TOUCH_TAG_POSITION), (7u << 16) | 4);
    EXPECT_EQ(reg(map().REG_TOUCH_TAG_RESULT), 42u);

    // Zeroed first, so that the 42 of the previous render cannot be taken for a new result.
    chip.memory.store32(map().REG_TOUCH_TAG_RESULT, 0);
    chip.memory.store32(map().REG_TOUCH_PRESSURE, 300);
    render(list);
    EXPECT_EQ(reg(map().REG_TOUCH_TAG_RESULT), 0u);
    // A probe beyond the line is not looked up.
    chip.memory.store32(map().REG_TAG_PROBE_X, 32);
    // 32 is the first column past the line, and the 5 must survive as a sign that the result
    // register was not written.
    chip.memory.store32(map().REG_TAG_PROBE_RESULT, 5);
    render(list);
    EXPECT_EQ(reg(map().REG_TAG_PROBE_RESULT), 5u);
}

TEST_F(InterpreterTest, TraceListsEntriesInTheOrderTheyRan)
{
    chip.setList({D::clear(true, true, true), D::blend(2, 4), D::alpha(0x80), D::begin(D::Rectangles),
        D::vertexInt(2, 2), D::vertexInt(10, 10), D::vertexInt(4, 4), D::vertexInt(12, 12), D::end()});
    // Results are list indices. A rectangle is recorded under its second vertex, the one that
    // completes it: 5 and 7 for the two that overlap at (6, 6). The optional last argument caps
    // how many entries come back.
    EXPECT_EQ(chip.trace(6, 6, 32), (std::vector<int32_t>{0, 5, 7}));
    EXPECT_EQ(chip.trace(6, 6, 32, 1), (std::vector<int32_t>{0}));
    EXPECT_EQ(chip.trace(2, 8, 32), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(chip.trace(30, 30, 32), (std::vector<int32_t>{0}));
    // A point records its vertex once; an edge fill records where the
    // stencil test passes, even with every channel masked, and nothing
    // where the alpha test fails.
    chip.setList({D::begin(D::Points), D::vertexInt(10, 10), D::end()});
    EXPECT_EQ(chip.trace(10, 10, 32), (std::vector<int32_t>{1}));
    // Index 3 completes the edge from (4, 0) to (4, 20), and the trace point lies to its right.
    // The vertex at index 5 completes the same edge backwards, but alphaTest(0, 0) rejects its
    // fragments, so it is missing from the result.
    chip.setList({D::colorMask(false, false, false, false), D::begin(D::EdgeRight), D::vertexInt(4, 0),
        D::vertexInt(4, 20), D::alphaTest(0, 0), D::vertexInt(4, 0), D::end()});
    EXPECT_EQ(chip.trace(6, 6, 32), (std::vector<int32_t>{3}));

    // The traced line's buffers are private: the trace renders nothing visible.
    std::vector<int32_t> none(4, -1);
    // Passed in as the room in the buffer and read back as the number of entries found. The list
    // still loaded fills only from column 4 on, so column 0 has none.
    int32_t size = 4;
    chip.processor->processTrace(none.data(), &size, 0, 0, 4096);
    EXPECT_EQ(size, 0);
}

TEST_F(InterpreterTest, FirstGenerationLinesAreAtMost512Pixels)
{
    GraphicsChip first(GraphicsChip::Mode1);
    first.setList({D::clear(true, false, false), D::end()});
    // 600 columns are too many for this generation, and the fill value must still be there
    // afterwards. At exactly 512 the last column is drawn.
    std::vector<uint32_t> frame(600 * 2, 0x11111111);
    first.processor->process(frame.data(), false, false, false, 600, 2, 0, 1);
    EXPECT_EQ(frame[0], 0x11111111u);
    frame = first.render(512, 2);
    EXPECT_EQ(frame[511], 0u);
}

} // namespace
} // namespace qb2xxemu::test
