/*
 * Prepares a block once and then produces single texels on demand. prepare() sorts the block into
 * an error, one uniform colour or an ordinary block, and for the last resolves endpoints to 16
 * bits and weights to 0..64. texel() then only blends four grid weights and two endpoints, so
 * prepare() must come first, and the index must lie within the footprint given to it. Infill and
 * partition data are held as pointers into the shared footprint tables, which have to outlive
 * their use here.
 */
#include "graphics/AstcPreparedBlock.h"

#include "graphics/AstcBlockFields.h"
#include "graphics/AstcDecoder.h"
#include "graphics/AstcPartitionSets.h"
#include "graphics/AstcTables.h"
#include "graphics/AstcUnquantisation.h"

namespace qb2xxemu {

namespace {

bool isHdrMode(int mode)
{
    return mode == 2 || mode == 3 || mode == 7 || mode == 11 || mode == 14 || mode == 15;
}

struct Rgba8
{
    int c[4];
};

int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The signed offset and the widened base of a base+offset pair.
void bitTransferSigned(int& a, int& b)
{
    // The top bit of the offset moves into the base, so this must happen before a is shifted.
    // Offset 254 and base 100 become -1 and 178; the offset ends up in -32..31.
    b >>= 1;
    b |= a & 0x80;
    a >>= 1;
    a &= 0x3F;
    if (a & 0x20)
        a -= 0x40;
}

// Undoes an encoding that stores red and green relative to blue, by averaging each with blue.
Rgba8 blueContract(int r, int g, int b, int a)
{
    return Rgba8{{(r + b) >> 1, (g + b) >> 1, b, a}};
}

// The two endpoints of an LDR colour endpoint mode, 8 bits per channel.
void ldrEndpoints(int mode, const int* v, Rgba8& e0, Rgba8& e1)
{
    switch (mode) {
    case 0:
        e0 = Rgba8{{v[0], v[0], v[0], 255}};
        e1 = Rgba8{{v[1], v[1], v[1], 255}};
        break;
    case 1: {
        // The base borrows its top two bits from the second value, whose low six bits are the
        // offset. The values 200 and 74 give 50 | 64 = 114 and 114 + 10 = 124.
        int l0 = (v[0] >> 2) | (v[1] & 0xC0);
        int l1 = l0 + (v[1] & 0x3F);
        if (l1 > 255)
            l1 = 255;
        e0 = Rgba8{{l0, l0, l0, 255}};
        e1 = Rgba8{{l1, l1, l1, 255}};
        break;
    }
    case 4:
        e0 = Rgba8{{v[0], v[0], v[0], v[2]}};
        e1 = Rgba8{{v[1], v[1], v[1], v[3]}};
        break;
    case 5: {
        int v0 = v[0], v1 = v[1], v2 = v[2], v3 = v[3];
        bitTransferSigned(v1, v0);
        bitTransferSigned(v3, v2);
        e0 = Rgba8{{v0, v0, v0, v2}};
        int l = clamp255(v0 + v1), a = clamp255(v2 + v3);
        e1 = Rgba8{{l, l, l, a}};
        break;
    }
    case 6:
        // The first endpoint is the second one scaled by v[3] / 256, so 200 with a scale of 128
        // gives 100.
        e0 = Rgba8{{(v[0] * v[3]) >> 8, (v[1] * v[3]) >> 8, (v[2] * v[3]) >> 8, 255}};
        e1 = Rgba8{{v[0], v[1], v[2], 255}};
        break;
    case 8:
    case 12: {
        int a0 = mode == 12 ? v[6] : 255, a1 = mode == 12 ? v[7] : 255;
        // The order of the two sums carries one extra bit of information. If the second colour is
        // darker, the endpoints change places, alpha included, and are blue-contracted: (100, 90,
        // 40) and (60, 50, 20) become e0 = (40, 35, 20) and e1 = (70, 65, 40).
        if (v[1] + v[3] + v[5] >= v[0] + v[2] + v[4]) {
            e0 = Rgba8{{v[0], v[2], v[4], a0}};
            e1 = Rgba8{{v[1], v[3], v[5], a1}};
        } else {
            e0 = blueContract(v[1], v[3], v[5], a1);
            e1 = blueContract(v[0], v[2], v[4], a0);
        }
        break;
    }
    case 9:
    case 13: {
        int w[8];
        // Copies all eight entries whatever the mode, so the caller's array must have eight.
        for (int i = 0; i < 8; ++i)
            w[i] = v[i];
        bitTransferSigned(w[1], w[0]);
        bitTransferSigned(w[3], w[2]);
        bitTransferSigned(w[5], w[4]);
        int a0 = 255, a1 = 255;
        if (mode == 13) {
            bitTransferSigned(w[7], w[6]);
            a0 = w[6];
            a1 = w[6] + w[7];
        }
        // The sign of the summed colour offsets plays the part of the comparison in modes 8 and
        // 12. The alpha offset does not count.
        if (w[1] + w[3] + w[5] >= 0) {
            e0 = Rgba8{{w[0], w[2], w[4], a0}};
            e1 = Rgba8{{w[0] + w[1], w[2] + w[3], w[4] + w[5], a1}};
        } else {
            e0 = blueContract(w[0] + w[1], w[2] + w[3], w[4] + w[5], a1);
            e1 = blueContract(w[0], w[2], w[4], a0);
        }
        // Base plus offset can leave 0..255. Clamping comes last, so the contraction works on the
        // unclamped sums.
        for (int c = 0; c < 4; ++c) {
            e0.c[c] = clamp255(e0.c[c]);
            e1.c[c] = clamp255(e1.c[c]);
        }
        break;
    }
    case 10:
        e0 = Rgba8{{(v[0] * v[3]) >> 8, (v[1] * v[3]) >> 8, (v[2] * v[3]) >> 8, v[4]}};
        e1 = Rgba8{{v[0], v[1], v[2], v[5]}};
        break;
    default:
        e0 = Rgba8{{0, 0, 0, 0}};
        e1 = e0;
        break;
    }
}

} // namespace

void AstcPreparedBlock::prepare(int width, int height, const AstcBlockFields& f)
{
    // Starting as an error means that each early return below leaves a block whose texels are
    // black, transparent and flagged.
    m_kind = Kind::Error;
    for (float& c : m_uniform)
        c = 0.0f;
    if (f.errorFlag || f.blockMode == AstcBlockFields::VoidExtentFp16)
        return; // the HDR profile is needed for FP16 colour
    // The void-extent marks are negative and blockMode() masks its argument to 11 bits, so they
    // must be dealt with before that lookup.
    if (f.blockMode == AstcBlockFields::VoidExtentUnorm16) {
        m_kind = Kind::Uniform;
        for (int c = 0; c < 4; ++c)
            m_uniform[c] = AstcDecoder::unorm16ToFloat(uint32_t(f.voidExtentColor[c]));
        return;
    }

    const AstcFootprintTables* tables = AstcTables::lookupAstcFootprint(width, height);
    const AstcPartitionSets* sets = AstcTables::lookupAstcPartitions(width, height);
    if (!tables || !sets)
        return;
    const AstcFootprintTables::BlockMode& bm = tables->blockMode(f.blockMode);
    m_infill = tables->infill(bm.gridWidth, bm.gridHeight);
    if (!bm.permitted || !m_infill)
        return;
    m_kind = Kind::Ordinary;
    m_partitionOf = sets->partitions(f.partitionCount, f.partitionIndex);
    m_dualPlane = bm.dualPlane;
    m_plane2Component = f.plane2Component;

    // Endpoints per partition, 16 bits per channel.
    const uint8_t* unq = AstcUnquantisation::colorTable(f.endpointRange);
    // Clears the flags of a previous block, since the same object can be prepared again.
    for (int p = 0; p < 4; ++p)
        m_hdr[p] = false;
    for (int p = 0; p < f.partitionCount; ++p) {
        const int mode = f.endpointModes[p];
        if (isHdrMode(mode)) {
            m_hdr[p] = true;
            // Both endpoints at full scale make these texels 1.0 in all channels whatever their
            // weight, unlike the zeros of a wholly illegal block. Other partitions of the block
            // still decode normally.
            for (int c = 0; c < 4; ++c)
                m_e0[p][c] = m_e1[p][c] = 0xFFFF;
            continue;
        }
        int v[8] = {};
        const int n = 2 * ((mode >> 2) + 1);
        for (int i = 0; i < n; ++i)
            v[i] = unq[f.endpointValues[p][i] & 0xFF];
        Rgba8 a, b;
        ldrEndpoints(mode, v, a, b);
        for (int c = 0; c < 4; ++c) {
            // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 exactly.
            m_e0[p][c] = a.c[c] * 257;
            m_e1[p][c] = b.c[c] * 257;
        }
    }

    // Grid weights unquantised to 0..64.
    const int gridCount = bm.gridWidth * bm.gridHeight;
    const uint8_t* wunq = AstcUnquantisation::weightTable(bm.weightRange);
    for (int i = 0; i < gridCount; ++i) {
        // The widest weight range has 32 levels, so five bits cover every stored value.
        m_grid1[i] = wunq[f.plane1Weights[i] & 0x1F];
        m_grid2[i] = bm.dualPlane ? wunq[f.plane2Weights[i] & 0x1F] : 0;
    }
}

bool AstcPreparedBlock::texel(int index, float rgba[4]) const
{
    switch (m_kind) {
    case Kind::Error:
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
        return false;
    case Kind::Uniform:
        for (int c = 0; c < 4; ++c)
            rgba[c] = m_uniform[c];
        return true;
    case Kind::Ordinary:
        break;
    }
    // The texel's weight: the grid weights infilled, (sum + 8) >> 4.
    const AstcFootprintTables::Infill& in = m_infill[index];
    // The factors sum to 16, so the result stays within 0..64. Weights 0 and 64 with factors 6 and
    // 10 give (640 + 8) >> 4 = 40.
    const int w1 = (m_grid1[in.index[0]] * in.factor[0] + m_grid1[in.index[1]] * in.factor[1]
                       + m_grid1[in.index[2]] * in.factor[2] + m_grid1[in.index[3]] * in.factor[3] + 8)
        >> 4;
    int w2 = w1;
    if (m_dualPlane)
        w2 = (m_grid2[in.index[0]] * in.factor[0] + m_grid2[in.index[1]] * in.factor[1]
                 + m_grid2[in.index[2]] * in.factor[2] + m_grid2[in.index[3]] * in.factor[3] + 8)
            >> 4;
    const int p = m_partitionOf[index];
    for (int c = 0; c < 4; ++c) {
        // Only the one channel named by the block follows the second plane.
        const int w = (m_dualPlane && c == m_plane2Component) ? w2 : w1;
        // The blend is rounded to nearest. Endpoints 0 and 65535 at weight 40 give (2621400 + 32)
        // >> 6 = 40959.
        const int value = (m_e0[p][c] * (64 - w) + m_e1[p][c] * w + 32) >> 6;
        rgba[c] = AstcDecoder::unorm16ToFloat(uint32_t(value));
    }
    // The colour is filled in either way; false only marks the texel as an error.
    return !m_hdr[p];
}

} // namespace qb2xxemu
