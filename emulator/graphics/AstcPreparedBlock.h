#pragma once

#include "graphics/AstcFootprintTables.h"

#include <cstdint>

namespace qb2xxemu {

struct AstcBlockFields;

// A decoded block made ready to give the colour of any one of its texels:
// the endpoints of its partitions widened to 16 bits and its grid weights
// unquantised. Expanding a block is texel() for every texel; the bitmap
// fetch asks only for the texels a line needs.
class AstcPreparedBlock
{
public:
    // Fills the record from the fields of a block of the footprint.
    void prepare(int width, int height, const AstcBlockFields& fields);

    // Red, green, blue and alpha (0.0 .. 1.0) of texel index (x + width * y);
    // false for an error texel, whose channels are as the decoder leaves them.
    bool texel(int index, float rgba[4]) const;

private:
    enum class Kind {
        Error,
        Uniform,
        Ordinary
    };

    Kind m_kind = Kind::Error;
    float m_uniform[4] = {};
    int m_e0[4][4] = {};
    int m_e1[4][4] = {};
    bool m_hdr[4] = {};
    uint8_t m_grid1[64] = {};
    uint8_t m_grid2[64] = {};
    bool m_dualPlane = false;
    int m_plane2Component = 0;
    const AstcFootprintTables::Infill* m_infill = nullptr;
    const uint8_t* m_partitionOf = nullptr;
};

} // namespace qb2xxemu
