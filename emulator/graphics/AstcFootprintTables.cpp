/*
 * Works out, once per footprint, which weight grid each 11-bit block mode describes and how a grid
 * is stretched over the texels. The constructor runs decodeBlockMode() over all modes, marks those
 * whose grid fits, then fills one infill table for each grid size up to the footprint. Block
 * decoding relies on the permitted flag, while texel interpolation reads the infill entries
 * through the pointer from infill(). Nothing changes after construction, so that pointer holds as
 * long as the object lives.
 */
#include "graphics/AstcFootprintTables.h"

#include "graphics/AstcIntegerSequence.h"

#include <cstddef>

namespace qb2xxemu {

namespace {
constexpr int kMaxGrid = 12;
constexpr int kGridSizes = kMaxGrid - 1; // 2..12
} // namespace

bool AstcFootprintTables::decodeBlockMode(int mode, BlockMode& out)
{
    // Clears the result first, so a reserved mode leaves valid false. A mode turned down by the
    // later size checks keeps its grid but is not valid either.
    out = BlockMode();
    auto bit = [mode](int n) { return (mode >> n) & 1; };
    int r = 0, w = 0, h = 0;
    int highPrecision = bit(9);
    int dual = bit(10);
    if ((mode & 3) != 0) {
        // In both layouts the accepted values of r are 2 to 7, which is why 2 is subtracted
        // further down. Mode 0x42 gives r = 4, a 4x4 grid, range 2 and 32 weight bits.
        r = ((mode & 3) << 1) | bit(4);
        int a = (mode >> 5) & 3;
        int bb = (mode >> 7) & 3;
        switch ((mode >> 2) & 3) {
        case 0:
            w = bb + 4;
            h = a + 2;
            break;
        case 1:
            w = bb + 8;
            h = a + 2;
            break;
        case 2:
            w = a + 2;
            h = bb + 8;
            break;
        default:
            if (bit(8) == 0) {
                w = a + 2;
                h = bit(7) + 6;
            } else {
                w = bit(7) + 2;
                h = a + 2;
            }
            break;
        }
    } else {
        r = (((mode >> 2) & 3) << 1) | bit(4);
        if (((mode >> 2) & 3) == 0)
            return false; // reserved
        int a = (mode >> 5) & 3;
        switch ((mode >> 7) & 3) {
        case 0:
            w = 12;
            h = a + 2;
            break;
        case 1:
            w = a + 2;
            h = 12;
            break;
        case 2:
            // Here bits 9 and 10 hold the grid height, so the precision and dual-plane flags read
            // from them earlier must be dropped.
            w = a + 6;
            h = ((mode >> 9) & 3) + 6;
            highPrecision = 0;
            dual = 0;
            break;
        default:
            switch ((mode >> 5) & 3) {
            case 0:
                w = 6;
                h = 10;
                break;
            case 1:
                w = 10;
                h = 6;
                break;
            default:
                return false; // void extent or reserved
            }
            break;
        }
    }
    out.gridWidth = uint8_t(w);
    out.gridHeight = uint8_t(h);
    out.dualPlane = dual != 0;
    out.weightRange = uint8_t((r - 2) + 6 * highPrecision);
    int count = w * h * (dual ? 2 : 1);
    // This limit is also what lets the decoder use weight arrays of 64 entries.
    if (count > 64)
        return false;
    // The format accepts 24 to 96 bits of weights. The upper bound also keeps the bit positions
    // below the weights from going negative in the decoder.
    int bits = AstcIntegerSequence::bitCount(out.weightRange, count);
    if (bits < 24 || bits > 96)
        return false;
    out.weightBits = uint8_t(bits);
    out.valid = true;
    return true;
}

AstcFootprintTables::AstcFootprintTables(int width, int height)
    : m_width(width)
    , m_height(height)
{
    for (int mode = 0; mode < 2048; ++mode) {
        BlockMode& m = m_modes[mode];
        if (decodeBlockMode(mode, m))
            m.permitted = m.gridWidth <= width && m.gridHeight <= height;
    }

    const int texels = width * height;
    m_infill.assign(size_t(kGridSizes) * kGridSizes * texels, Infill{{0, 0, 0, 0}, {0, 0, 0, 0}});
    // Scales texel positions to about 0..1024 across the footprint. The division requires a width
    // and height of at least 2.
    const int ds = (1024 + width / 2) / (width - 1);
    const int dt = (1024 + height / 2) / (height - 1);
    for (int gh = 2; gh <= height && gh <= kMaxGrid; ++gh) {
        for (int gw = 2; gw <= width && gw <= kMaxGrid; ++gw) {
            Infill* table = &m_infill[size_t((gw - 2) + kGridSizes * (gh - 2)) * texels];
            for (int t = 0; t < height; ++t) {
                for (int s = 0; s < width; ++s) {
                    int cs = ds * s;
                    int ct = dt * t;
                    // Grid position in sixteenths. For width 6 and a grid 4 wide, ds is 205 and
                    // texel 1 gives (205 * 3 + 32) >> 6 = 10, so it lies 10/16 of the way from
                    // point 0 to point 1.
                    int gs = (cs * (gw - 1) + 32) >> 6;
                    int gt = (ct * (gh - 1) + 32) >> 6;
                    int js = gs >> 4, fs = gs & 0xF;
                    int jt = gt >> 4, ft = gt & 0xF;
                    // Only this product is rounded and the other factors are derived from it, so
                    // the four sum to exactly 16. With fs = 10 and ft = 8 they are w11 = 5, w10 =
                    // 3, w01 = 5 and w00 = 3.
                    int w11 = (fs * ft + 8) >> 4;
                    int w10 = ft - w11;
                    int w01 = fs - w11;
                    int w00 = 16 - fs - ft + w11;
                    int v0 = js + jt * gw;
                    Infill& e = table[s + width * t];
                    const int idx[4] = {v0, v0 + 1, v0 + gw, v0 + gw + 1};
                    const int fac[4] = {w00, w01, w10, w11};
                    for (int k = 0; k < 4; ++k) {
                        // A factor of 0 may name a grid point past the edge.
                        bool inside = idx[k] < gw * gh;
                        e.index[k] = uint8_t(inside ? idx[k] : 0);
                        e.factor[k] = uint8_t(inside ? fac[k] : 0);
                    }
                }
            }
        }
    }
}

const AstcFootprintTables::Infill* AstcFootprintTables::infill(int gridWidth, int gridHeight) const
{
    if (gridWidth < 2 || gridHeight < 2 || gridWidth > m_width || gridHeight > m_height || gridWidth > kMaxGrid
        || gridHeight > kMaxGrid)
        return nullptr;
    // The stride must match the constructor's: eleven grid widths per grid height, whatever the
    // footprint.
    return &m_infill[size_t((gridWidth - 2) + kGridSizes * (gridHeight - 2)) * (m_width * m_height)];
}

} // namespace qb2xxemu
