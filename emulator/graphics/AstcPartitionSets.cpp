/*
 * Computes which partition each texel belongs to and stores the answer for every pattern of a
 * footprint. PartitionPattern hashes the seed once into small multipliers, and select() evaluates
 * up to four linear functions of the position and picks the largest. The constructor runs this for
 * all counts and indices, so partitions() is only an address calculation at decode time. The
 * returned pointers refer to storage that is not resized later and last as long as the object.
 */
#include "graphics/AstcPartitionSets.h"

#include <cstddef>

namespace qb2xxemu {

namespace {

uint32_t hash52(uint32_t p)
{
    p ^= p >> 15;
    p *= 0xEEDE0891u;
    p ^= p >> 5;
    p += p << 16;
    p ^= p >> 7;
    p ^= p >> 3;
    p ^= p << 6;
    p ^= p >> 17;
    return p;
}

} // namespace

namespace {

// The per-seed part of the partition-selection function: the hash and the
// twelve shifted seeds; select() is then a few multiplies per texel.
struct PartitionPattern
{
    uint32_t rnum;
    uint8_t s[13];
    int count;

    PartitionPattern(int seed, int partitionCount)
        : count(partitionCount)
    {
        // Gives each partition count its own run of seeds. The step is a multiple of 1024, so the
        // low seed bits tested below are still those of the index.
        seed += (partitionCount - 1) * 1024;
        rnum = hash52(uint32_t(seed));
        s[0] = 0;
        s[1] = rnum & 0xF;
        s[2] = (rnum >> 4) & 0xF;
        s[3] = (rnum >> 8) & 0xF;
        s[4] = (rnum >> 12) & 0xF;
        s[5] = (rnum >> 16) & 0xF;
        s[6] = (rnum >> 20) & 0xF;
        s[7] = (rnum >> 24) & 0xF;
        s[8] = (rnum >> 28) & 0xF;
        s[9] = (rnum >> 18) & 0xF;
        s[10] = (rnum >> 22) & 0xF;
        s[11] = (rnum >> 26) & 0xF;
        // This nibble wraps around: bits 30 and 31 of the hash come first, then bits 0 and 1.
        s[12] = ((rnum >> 30) | (rnum << 2)) & 0xF;
        // The square of a nibble is at most 225, so it still fits a byte. After a shift by 5 that
        // becomes 7.
        for (int i = 1; i <= 12; ++i)
            s[i] = uint8_t(s[i] * s[i]);

        int sh1, sh2;
        // Odd and even entries get different shifts, which makes the pattern vary faster along
        // some directions than others. Index 3 with two partitions gives sh1 = 4 and sh2 = 5.
        if (seed & 1) {
            sh1 = (seed & 2) ? 4 : 5;
            sh2 = (partitionCount == 3) ? 6 : 5;
        } else {
            sh1 = (partitionCount == 3) ? 6 : 5;
            sh2 = (seed & 2) ? 4 : 5;
        }
        const int sh3 = (seed & 0x10) ? sh1 : sh2;
        for (int i = 1; i <= 8; ++i)
            s[i] = uint8_t(s[i] >> ((i & 1) ? sh1 : sh2));
        for (int i = 9; i <= 12; ++i)
            s[i] = uint8_t(s[i] >> sh3);
    }

    int select(int x, int y, int z) const
    {
        int a = s[1] * x + s[2] * y + s[11] * z + int(rnum >> 14);
        int b = s[3] * x + s[4] * y + s[12] * z + int(rnum >> 10);
        int c = s[5] * x + s[6] * y + s[9] * z + int(rnum >> 6);
        int d = s[7] * x + s[8] * y + s[10] * z + int(rnum >> 2);
        a &= 0x3F;
        b &= 0x3F;
        c &= 0x3F;
        d &= 0x3F;
        // Zeroing the functions of absent partitions keeps them from winning. The comparisons
        // below use >=, so a tie goes to the lower number; with two partitions, b wins only when
        // it exceeds a and is thus above zero.
        if (count <= 3)
            d = 0;
        if (count <= 2)
            c = 0;
        if (a >= b && a >= c && a >= d)
            return 0;
        if (b >= c && b >= d)
            return 1;
        if (c >= d)
            return 2;
        return 3;
    }
};

} // namespace

int AstcPartitionSets::selectPartition(int seed, int x, int y, int z, int count, bool smallBlock)
{
    if (smallBlock) {
        x <<= 1;
        y <<= 1;
        z <<= 1;
    }
    return PartitionPattern(seed, count).select(x, y, z);
}

AstcPartitionSets::AstcPartitionSets(int width, int height)
    : m_texels(width * height)
{
    // Footprints under 32 texels, such as 6x5, double their coordinates, while 6x6 does not.
    // selectPartition() expects its caller to make the same choice through smallBlock.
    const bool small = m_texels < 32;
    // The extra set at the end stays all zero and serves blocks with a single partition.
    m_sets.assign(size_t(3 * 1024 + 1) * m_texels, 0);
    for (int count = 2; count <= 4; ++count) {
        for (int index = 0; index < 1024; ++index) {
            uint8_t* set = &m_sets[(size_t(count - 2) * 1024 + index) * m_texels];
            const PartitionPattern pattern(index, count);
            const int scale = small ? 2 : 1;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    set[x + width * y] = uint8_t(pattern.select(scale * x, scale * y, 0));
        }
    }
}

const uint8_t* AstcPartitionSets::partitions(int count, int index) const
{
    if (count <= 1)
        return &m_sets[size_t(3 * 1024) * m_texels];
    // With three partitions and index 5 this is set 1024 + 5 = 1029.
    return &m_sets[(size_t(count - 2) * 1024 + (index & 1023)) * m_texels];
}

} // namespace qb2xxemu
