#pragma once

#include <cstdint>

namespace qb2xxemu {

class AstcFootprintTables;
class AstcPartitionSets;

// The process-wide ASTC tables: the colour range table and, per footprint,
// the footprint tables and partition sets. They are built once, under a
// process-wide lock, and only read afterwards; nothing frees them.
class AstcTables
{
public:
    enum {
        FootprintCount = 14
    };
    // The fourteen 2D footprints in the order of the format codes.
    static constexpr uint8_t FootprintWidths[FootprintCount] = {4, 5, 5, 6, 6, 8, 8, 8, 10, 10, 10, 10, 12, 12};
    static constexpr uint8_t FootprintHeights[FootprintCount] = {4, 4, 5, 5, 6, 5, 6, 8, 5, 6, 8, 10, 10, 12};

    // Builds every table once per process; later calls return at once.
    static void initAstcTables();

    // The highest endpoint range whose encoding of 2 * pairs values fits in
    // bits, or -1 when none does (pairs 1..16, bits 0..127).
    static int colorRange(int pairs, int bits);

    // Tables of a footprint (width x height, depth 1). Builds all tables on
    // first use, so a caller never sees a missing slot.
    static const AstcFootprintTables* lookupAstcFootprint(int width, int height);
    static const AstcPartitionSets* lookupAstcPartitions(int width, int height);

    static int footprintWidth(int index) { return FootprintWidths[index]; }
    static int footprintHeight(int index) { return FootprintHeights[index]; }
};

} // namespace qb2xxemu
