/*
 * Drives the touch unit of an emulated chip and checks both the register words it stores and the
 * values a host read returns. Those two differ on purpose: the stored screen word takes a new
 * position at once, while host reads glide towards it and may carry a small random offset. The
 * fixture therefore replaces the clock and the random source, so a test moves time by changing a
 * field. Most tests press or release a point, then compare registers and the memory's change
 * count.
 */
#include "TestChip.h"

#include <gtest/gtest.h>

#include <climits>

using namespace qb2xxemu;

namespace {

// Some addresses serve both modes. In five-point mode RAW holds point 1 and PRESSURE holds the y
// of point 4, while SCREEN holds point 0 in either mode.
constexpr uint32_t SCREEN = 0x302124, RAW = 0x30211C, PRESSURE = 0x302120, POINT2 = 0x30218C, POINT3 = 0x302190,
                   POINT4_X = 0x30216C, EXTENDED = 0x302108, MATRIX_A = 0x302150, TAG = 0x30212C, TAG_2 = 0x30213C;

// A chip whose touch runs on a clock and a random source the test drives.
class TouchTest : public ::testing::Test
{
protected:
    explicit TouchTest(int mode = 0x815)
        : chip(mode)
    {
        // The callback reads the field at each call, so assigning now moves the chip's time
        // without setting the clock again.
        touch().setClock([this] { return now; });
        // A fixed sequence that never draws the rare -1 offset (which comes
        // only with a draw divisible by 2000).
        touch().setRandom([this] { return 1 + (draws++ % 1999); });
    }

    Touch& touch() { return *chip.touch; }
    Memory& memory() { return *chip.memory; }
    uint32_t word(uint32_t address) { return chip.word(address); }
    // Writing 0 selects five points and writing 1 goes back to one. It goes through a host write,
    // as a program on the bus would do it.
    void fivePointMode() { memory().hostWrite32(EXTENDED, 0); }

    int64_t now = 0;
    uint32_t draws = 0;
    // Declared after now and draws, so the chip is destroyed before the fields that its callbacks
    // read.
    TestChip chip;
};

class FirstGenerationTouchTest : public TouchTest
{
protected:
    FirstGenerationTouchTest()
        : TouchTest(0x800)
    { }
};

} // namespace

TEST_F(TouchTest, releasedAfterCreation)
{
    EXPECT_FALSE(touch().isMultiTouch());
    EXPECT_EQ(word(PRESSURE), 0x7FFFu);
    EXPECT_EQ(word(RAW), 0xFFFFFFFFu);
    // Released means 0x8000 in each half, which is -32768 as a signed 16-bit coordinate. The host
    // and coprocessor read paths must both return it.
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x80008000u);
    EXPECT_EQ(memory().coprocessorRead32(SCREEN), 0x80008000u);
}

TEST_F(TouchTest, singlePointReportsPointZeroWithPressure)
{
    const uint32_t changes = memory().changeCount();
    touch().set(0, 100, 50, 2000);
    // x fills the upper half and y the lower: 100 is 0x64 and 50 is 0x32.
    EXPECT_EQ(word(RAW), 0x00640032u);
    EXPECT_EQ(word(PRESSURE), 2000u);
    EXPECT_EQ(word(SCREEN), 0x00640032u);
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x00640032u);
    // One press counts as one change although it writes three registers.
    EXPECT_EQ(memory().changeCount() - changes, 1u);

    // Other points write no register but still count a change.
    touch().set(3, 7, 8, 9);
    EXPECT_EQ(word(POINT3), 0u);
    EXPECT_EQ(word(SCREEN), 0x00640032u);
    EXPECT_EQ(memory().changeCount() - changes, 2u);

    // The tag is made non-zero first, so that the release can be seen to clear it.
    memory().store32(TAG, 42);
    touch().release(0);
    EXPECT_EQ(word(PRESSURE), 0x7FFFu);
    EXPECT_EQ(word(RAW), 0xFFFFFFFFu);
    EXPECT_EQ(word(SCREEN), 0x80008000u);
    EXPECT_EQ(word(TAG), 0u);
    EXPECT_EQ(memory().changeCount() - changes, 3u);

    // Releasing a released point changes nothing.
    touch().release(0);
    EXPECT_EQ(memory().changeCount() - changes, 3u);
}

TEST_F(TouchTest, negativeCoordinatesPackTheirLowBits)
{
    touch().set(0, -1, -2, 0);
    // -1 keeps 0xFFFF and -2 keeps 0xFFFE. The y of -2 also keeps this word apart from the
    // all-ones value of a released point.
    EXPECT_EQ(word(RAW), 0xFFFFFFFEu);
    EXPECT_EQ(word(SCREEN), 0xFFFFFFFEu);
}

TEST_F(TouchTest, pressAtTimeZeroIsAPress)
{
    // Guards the premise of the test: a press stamped with time 0 must not be taken for no press
    // at all.
    ASSERT_EQ(now, 0);
    touch().set(0, 10, 20, 100);
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x000A0014u);
    now = 5;
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x000A0014u);
}

TEST_F(TouchTest, clockBeyondThirtyTwoBits)
{
    // The clock counts microseconds: 2^33 of them are about 8590 seconds. A time cut to 32 bits
    // would read 0 here.
    now = int64_t(1) << 33; // about 2.4 hours
    touch().setFrameTime(16000);
    touch().set(0, 10, 20, 100);
    // One second is far more than the frame time of 16000, so any glide must be over when the
    // position is checked.
    now += 1000000;
    for (int i = 0; i < 100; ++i)
        memory().hostRead32(SCREEN);
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x000A0014u);
    touch().set(0, 30, 40, 100);
    now += 1000000;
    for (int i = 0; i < 100; ++i)
        memory().hostRead32(SCREEN);
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x001E0028u);
}

TEST_F(TouchTest, transformAppliesToReportedPositions)
{
    touch().setTransformEnabled(true);
    // 0x20000 is 2.0 in 16.16, so x goes from 100 to 200 (0xC8). The other coefficients keep their
    // initial values, which leave y at 50.
    memory().store32(MATRIX_A, 0x20000);
    touch().set(0, 100, 50, 0);
    EXPECT_EQ(word(SCREEN) >> 16, 200u);
    EXPECT_EQ(word(RAW), 0x00640032u) << "the raw register keeps the position before the transform";
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x00C80032u);

    // A full matrix with negative entries and an offset, in 16.16.
    memory().store32(MATRIX_A, 0xFFFF0000); // -1
    memory().store32(0x302154, 0x8000); // +0.5 y
    memory().store32(0x302158, 0x000A0000); // +10
    memory().store32(0x30215C, 0);
    memory().store32(0x302160, 0x30000); // 3 y
    memory().store32(0x302164, 0xFFFF8000); // -0.5
    touch().set(0, 4, 6, 0);
    // x' = -4 + 3 + 10 = 9; y' = 18 - 0.5 = 17.5, floored to 17.
    EXPECT_EQ(word(SCREEN), 0x00090011u);

    // The matrix stays in memory, so the plain position below shows that the switch alone decides
    // whether it is used.
    touch().setTransformEnabled(false);
    touch().set(0, 4, 6, 0);
    EXPECT_EQ(word(SCREEN), 0x00040006u);
}

TEST_F(TouchTest, transformOfExtremeValuesKeepsTheLowBitsOfTheExactSum)
{
    // Coefficients and coordinates at their limits, where the 64-bit sum of
    // the products overflows; the position keeps bits 16..31 of the exact
    // sum shifted right by 16.
    struct Case
    {
        int32_t a, b, c;
        int x, y;
    };
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    const Case cases[] = {
        {lo, lo, lo, INT_MIN, INT_MIN},
        {lo, lo, hi, INT_MIN, INT_MIN},
        {hi, hi, hi, INT_MIN, INT_MIN},
        {lo, hi, lo, INT_MAX, INT_MIN},
        {0x20000, 0, 0x10000, 100, 0},
    };
    touch().setTransformEnabled(true);
    for (const Case& t : cases) {
        memory().store32(MATRIX_A, static_cast<uint32_t>(t.a));
        memory().store32(0x302154, static_cast<uint32_t>(t.b));
        memory().store32(0x302158, static_cast<uint32_t>(t.c));
        memory().store32(0x30215C, 0);
        memory().store32(0x302160, 0);
        memory().store32(0x302164, 0);
        touch().set(0, t.x, t.y, 0);
        // 128 bits hold the exact sum, so the expected value does not depend on how a 64-bit sum
        // wraps.
        const __int128 sum = static_cast<__int128>(t.a) * t.x + static_cast<__int128>(t.b) * t.y + t.c;
        const uint32_t expected = static_cast<uint32_t>(static_cast<uint64_t>(sum >> 16)) & 0xFFFF;
        EXPECT_EQ(word(SCREEN) >> 16, expected) << t.a << " " << t.b << " " << t.c << " " << t.x << " " << t.y;
    }
}

TEST_F(TouchTest, movedPointGlidesOverOneFrameTime)
{
    touch().setFrameTime(10000);
    touch().set(0, 0, 0, 0);
    now = 1000;
    touch().set(0, 1000, 500, 0);
    EXPECT_EQ(word(SCREEN), 0x03E801F4u) << "the register holds the target at once";

    int previous = 0;
    bool between = false;
    // 400 steps of 100 cover 40000, four frame times, which leaves ample room to arrive.
    for (int step = 0; step < 400; ++step) {
        now += 100;
        const uint32_t position = memory().hostRead32(SCREEN);
        const int x = static_cast<int>(position >> 16);
        const int y = static_cast<int>(position & 0xFFFF);
        ASSERT_GE(x, previous) << "never moves back";
        ASSERT_LE(x, 1000);
        // The target is (1000, 500), so on the straight line y is half of x, rounded down.
        ASSERT_EQ(y, x / 2) << "moves along the line";
        between = between || (x > 0 && x < 1000);
        previous = x;
    }
    EXPECT_TRUE(between) << "passes positions between the two";
    EXPECT_EQ(previous, 1000) << "arrives";
}

TEST_F(TouchTest, zeroFrameTimeJumpsToTheTarget)
{
    touch().setFrameTime(0);
    touch().set(0, 0, 0, 0);
    now = 1000;
    // With no frame time there is nothing to glide over: the first host read must give 300 (0x12C)
    // and 200 (0xC8).
    touch().set(0, 300, 200, 0);
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x012C00C8u);
}

TEST_F(TouchTest, rareRandomOffset)
{
    touch().setRandom([] { return 2000u; }); // 2000 mod 2000 = 0: the -1 offset
    touch().set(0, 10, 20, 0);
    // The offset takes one from both coordinates: 10 becomes 9 and 20 becomes 19 (0x13).
    EXPECT_EQ(memory().hostRead32(SCREEN), 0x00090013u);
}

TEST_F(TouchTest, fivePointMode)
{
    fivePointMode();
    EXPECT_TRUE(touch().isMultiTouch());
    const uint32_t changes = memory().changeCount();

    // Point 4 has two rows because its x and y live in separate registers.
    const struct
    {
        int idx;
        int x, y;
        uint32_t address;
        uint32_t value;
    } rows[] = {
        {0, 1, 2, SCREEN, 0x00010002},
        {1, 3, 4, RAW, 0x00030004},
        {2, 5, 6, POINT2, 0x00050006},
        {3, 7, 8, POINT3, 0x00070008},
        {4, 9, 10, POINT4_X, 9},
        {4, 9, 10, PRESSURE, 10},
    };
    // All points are set before any is checked, so a write that spilled into another point's
    // register would show. The pressure 12345 must appear nowhere, since PRESSURE now holds a
    // coordinate.
    for (const auto& row : rows)
        touch().set(row.idx, row.x, row.y, 12345);
    for (const auto& row : rows)
        EXPECT_EQ(word(row.address), row.value) << "point " << row.idx;
    // Six calls make six changes, even though the last one repeats point 4 at the same position.
    EXPECT_EQ(memory().changeCount() - changes, 6u);

    memory().store32(TAG_2, 77);
    touch().release(2);
    EXPECT_EQ(word(POINT2), 0x80008000u);
    EXPECT_EQ(word(TAG_2), 0u);
    touch().release(4);
    // Each of point 4's registers holds one coordinate, so the released mark is a single 0x8000.
    EXPECT_EQ(word(POINT4_X), 0x8000u);
    EXPECT_EQ(word(PRESSURE), 0x8000u);

    // Back to single-point mode: every point is released.
    memory().hostWrite32(EXTENDED, 1);
    EXPECT_FALSE(touch().isMultiTouch());
    EXPECT_EQ(word(POINT3), 0u);
    EXPECT_EQ(word(POINT4_X), 0u);
    EXPECT_EQ(word(SCREEN), 0x80008000u);
    EXPECT_EQ(word(RAW), 0xFFFFFFFFu);
    EXPECT_EQ(word(PRESSURE), 0x7FFFu);
}

TEST_F(TouchTest, indicesOutsideTheFivePointsAreIgnored)
{
    fivePointMode();
    const uint32_t changes = memory().changeCount();
    // The copy spans all touch registers used above, so a stray write for a bad index is caught
    // even if it is not counted as a change.
    std::vector<uint8_t> before(memory().ram() + 0x302000, memory().ram() + 0x302600);
    // The last index is the smallest int, written as a difference because 2147483648 does not fit
    // an int.
    for (int idx : {-1, 5, 100, -2147483647 - 1}) {
        touch().set(idx, 1, 2, 3);
        touch().release(idx);
    }
    EXPECT_EQ(memory().changeCount(), changes);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), memory().ram() + 0x302000));
}

TEST_F(FirstGenerationTouchTest, singlePointOnlyAtItsOwnAddresses)
{
    // The write that would select five points must have no effect in this mode, so the registers
    // below keep their single-point meaning.
    memory().hostWrite32(0x1024F4, 0);
    EXPECT_FALSE(touch().isMultiTouch()) << "mode 0x800 has no five-point mode";
    touch().set(0, 100, 50, 2000);
    EXPECT_EQ(word(0x102508), 0x00640032u);
    EXPECT_EQ(word(0x10250C), 2000u);
    EXPECT_EQ(memory().hostRead32(0x102510), 0x00640032u);
    touch().release(0);
    EXPECT_EQ(word(0x102510), 0x80008000u);
}

TEST(FirstGenerationFivePointTest, offeredInMode0x801)
{
    TestChip chip(0x801);
    chip.memory->hostWrite32(0x1024F4, 0);
    EXPECT_TRUE(chip.touch->isMultiTouch());
    chip.touch->set(2, 5, 6, 0);
    // Reads the stored word, which holds the target at once, so this test needs no controlled
    // clock or random source.
    EXPECT_EQ(chip.word(0x102574), 0x00050006u);
}
