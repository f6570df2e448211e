#pragma once

#include <cstdint>
#include <vector>

namespace qb2xxemu {

// What the decoder needs to know about one footprint: for each of the 2048
// block modes its weight grid and whether the footprint permits it, and for
// each weight-grid size the infill of the grid weights to the texels.
class AstcFootprintTables
{
public:
    struct BlockMode
    {
        bool valid = false; // a legal 2D block mode at all
        bool permitted = false; // valid and its grid fits the footprint
        bool dualPlane = false;
        uint8_t gridWidth = 0;
        uint8_t gridHeight = 0;
        uint8_t weightRange = 0; // 0..11
        uint8_t weightBits = 0; // bits of the encoded weights
    };

    // For one texel: four grid weight indices and their factors (sum 16).
    struct Infill
    {
        uint8_t index[4];
        uint8_t factor[4];
    };

    AstcFootprintTables(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const BlockMode& blockMode(int mode) const { return m_modes[mode & 2047]; }
    // The infill of a grid of gridWidth x gridHeight; null when the grid
    // does not fit the footprint.
    const Infill* infill(int gridWidth, int gridHeight) const;

    // The grid and range of a block mode as the format lays them out,
    // before any footprint check; false for reserved encodings.
    static bool decodeBlockMode(int mode, BlockMode& out);

private:
    int m_width;
    int m_height;
    BlockMode m_modes[2048];
    std::vector<Infill> m_infill; // (gridWidth - 2) + 11 * (gridHeight - 2), each width*height texels
};

} // namespace qb2xxemu
