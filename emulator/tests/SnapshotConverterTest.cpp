#include "runtime/SnapshotConverter.h"

#include "TestChip.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qb2xxemu;

TEST(SnapshotConverter, SaturatedChannelsStaySaturatedInEveryDitherCell)
{
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(SnapshotConverter::toRgb565(0xFFFFFFFF, x, y), 0xFFFF);
            EXPECT_EQ(SnapshotConverter::toArgb4(0xFFFFFFFF, x, y), 0xFFFF);
            EXPECT_EQ(SnapshotConverter::toRgb565(0xFF000000, x, y), 0x0000);
            EXPECT_EQ(SnapshotConverter::toArgb4(0x00000000, x, y), 0x0000);
        }
    }
}

TEST(SnapshotConverter, DitherThresholdsFollowTheTables)
{
    // Channel 0x1A: (0x1A + t) >> 4 is 2 from t = 6 up. At x = 1, y = 1
    // (u = 1, v = 3): blue T16[1][3] = 7, green T16[1][1] = 4, red
    // T16[3][1] = 6, alpha T16[3][3] = 5.
    EXPECT_EQ(SnapshotConverter::toArgb4(0x1A1A1A1A, 1, 1), 0x1212);
    // 5-6-5 at x = 2, y = 1: blue T8[1][2] = 5 -> (0x1D + 5) >> 3 = 4; green
    // T4[1][0] = 2 -> (0x1E + 2) >> 2 = 8; red (v = 3) T8[3][2] = 4 -> 4.
    EXPECT_EQ(SnapshotConverter::toRgb565(0x001D1E1D, 2, 1), (4u << 11) | (8u << 5) | 4u);
}

TEST(SnapshotConverter, RowsLandLittleEndianFromTheCaptureStart)
{
    TestChip chip;
    const uint32_t capture = chip.map().RAM_LINE_CAPTURE;
    const std::vector<uint32_t> row = {0xFFFFFFFF, 0x00000000, 0xFFFFFFFF};

    SnapshotConverter::convertRow(SnapshotConverter::FORMAT_RGB565, row.data(), 3, 0, *chip.memory, capture);
    EXPECT_EQ(chip.memory->load16(capture), 0xFFFF);
    EXPECT_EQ(chip.memory->load16(capture + 2), 0x0000);
    EXPECT_EQ(chip.memory->load16(capture + 4), 0xFFFF);

    // A-R-G-B 4 goes in pairs; the odd pixel's partner is zero.
    chip.memory->store32(capture + 4, 0xDEADBEEF);
    SnapshotConverter::convertRow(SnapshotConverter::FORMAT_ARGB4, row.data(), 3, 0, *chip.memory, capture);
    EXPECT_EQ(chip.memory->load32(capture), 0x0000FFFFu);
    EXPECT_EQ(chip.memory->load32(capture + 4), 0x0000FFFFu);

    SnapshotConverter::convertRow(32, row.data(), 3, 0, *chip.memory, capture);
    EXPECT_EQ(chip.memory->load32(capture), 0xFFFFFFFFu);
    EXPECT_EQ(chip.memory->load32(capture + 4), 0u);
    EXPECT_EQ(chip.memory->load32(capture + 8), 0xFFFFFFFFu);
}
