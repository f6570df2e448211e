#pragma once

#include <cstdint>
#include <vector>

namespace qb2xxemu {

// The partition of every texel of one footprint for two, three and four
// partitions and each of the 1024 partition indices, plus the trivial
// single-partition set.
class AstcPartitionSets
{
public:
    AstcPartitionSets(int width, int height);

    // Partition of each texel (x + width * y); count 1..4, index 0..1023.
    const uint8_t* partitions(int count, int index) const;

    // The format's partition-selection function for one texel.
    static int selectPartition(int seed, int x, int y, int z, int count, bool smallBlock);

private:
    int m_texels;
    std::vector<uint8_t> m_sets; // [count - 2][index][texel], then the single set
};

} // namespace qb2xxemu
