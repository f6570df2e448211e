#include "graphics/AstcDecoder.h"

#include "graphics/AstcBlockFields.h"
#include "graphics/AstcFootprintTables.h"
#include "graphics/AstcIntegerSequence.h"
#include "graphics/AstcPartitionSets.h"
#include "graphics/AstcTables.h"
#include "graphics/AstcTexelBlock.h"
#include "graphics/AstcUnquantisation.h"

#include <cstring>

namespace qb2xxemu {

namespace {

uint8_t reverseByte(uint8_t b)
{
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

bool isHdrMode(int mode)
{
    return mode == 2 || mode == 3 || mode == 7 || mode == 11 || mode == 14 || mode == 15;
}

void setError(AstcBlockFields& f)
{
    f.errorFlag = 1;
}

void decodeVoidExtent(const uint8_t block[16], AstcBlockFields& f)
{
    auto bits = [block](int offset, int count) {
        return AstcIntegerSequence::readBits(block, offset, count);
    };
    f.partitionCount = 0;
    f.blockMode = bits(9, 1) ? AstcBlockFields::VoidExtentFp16 : AstcBlockFields::VoidExtentUnorm16;
    for (int c = 0; c < 4; ++c)
        f.voidExtentColor[c] = int32_t(block[8 + 2 * c] | (block[9 + 2 * c] << 8));
    if (bits(10, 2) != 3) {
        setError(f);
        return;
    }
    const uint32_t lowS = bits(12, 13), highS = bits(25, 13), lowT = bits(38, 13), highT = bits(51, 13);
    const bool allOnes = lowS == 0x1FFF && highS == 0x1FFF && lowT == 0x1FFF && highT == 0x1FFF;
    if (!allOnes && (lowS >= highS || lowT >= highT))
        setError(f);
}

struct Rgba8 {
    int c[4];
};

int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The signed offset and the widened base of a base+offset pair.
void bitTransferSigned(int& a, int& b)
{
    b >>= 1;
    b |= a & 0x80;
    a >>= 1;
    a &= 0x3F;
    if (a & 0x20)
        a -= 0x40;
}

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
        e0 = Rgba8{{(v[0] * v[3]) >> 8, (v[1] * v[3]) >> 8, (v[2] * v[3]) >> 8, 255}};
        e1 = Rgba8{{v[0], v[1], v[2], 255}};
        break;
    case 8:
    case 12: {
        int a0 = mode == 12 ? v[6] : 255, a1 = mode == 12 ? v[7] : 255;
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
        if (w[1] + w[3] + w[5] >= 0) {
            e0 = Rgba8{{w[0], w[2], w[4], a0}};
            e1 = Rgba8{{w[0] + w[1], w[2] + w[3], w[4] + w[5], a1}};
        } else {
            e0 = blueContract(w[0] + w[1], w[2] + w[3], w[4] + w[5], a1);
            e1 = blueContract(w[0], w[2], w[4], a0);
        }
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

float AstcDecoder::unorm16ToFloat(uint32_t value)
{
    value &= 0xFFFF;
    if (value == 0xFFFF)
        return 1.0f;
    float f = float(value) / 65536.0f;
    if (value >= 4) {
        // Keep the 11 significant bits of a half-precision number.
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        bits &= ~uint32_t(0x1FFF);
        std::memcpy(&f, &bits, sizeof f);
    }
    return f;
}

void AstcDecoder::decodeAstcBlock(int width, int height, const uint8_t block[16], AstcBlockFields& f)
{
    auto bits = [block](int offset, int count) {
        return AstcIntegerSequence::readBits(block, offset, count);
    };
    f.errorFlag = 0;
    const int mode = int(bits(0, 11));
    f.blockMode = mode;
    if ((mode & 0x1FF) == 0x1FC) {
        decodeVoidExtent(block, f);
        return;
    }

    const AstcFootprintTables* tables = AstcTables::lookupAstcFootprint(width, height);
    if (!tables) {
        setError(f);
        return;
    }
    const AstcFootprintTables::BlockMode& bm = tables->blockMode(mode);
    if (!bm.permitted) {
        setError(f);
        return;
    }

    const int partitions = int(bits(11, 2)) + 1;
    f.partitionCount = partitions;
    if (bm.dualPlane && partitions == 4) {
        setError(f);
        return;
    }

    // Weights, read from the top of the block downwards.
    uint8_t reversed[16];
    for (int i = 0; i < 16; ++i)
        reversed[i] = reverseByte(block[15 - i]);
    const int gridCount = bm.gridWidth * bm.gridHeight;
    if (bm.dualPlane) {
        uint8_t both[64];
        AstcIntegerSequence::decode(reversed, 0, bm.weightRange, 2 * gridCount, both);
        for (int i = 0; i < gridCount; ++i) {
            f.plane1Weights[i] = both[2 * i];
            f.plane2Weights[i] = both[2 * i + 1];
        }
    } else {
        AstcIntegerSequence::decode(reversed, 0, bm.weightRange, gridCount, f.plane1Weights);
    }

    int belowWeights = 128 - bm.weightBits;
    int extraBits = 0;
    int endpointStart = 17;
    if (partitions == 1) {
        f.partitionIndex = 0;
        f.endpointModes[0] = int(bits(13, 4));
    } else {
        endpointStart = 29;
        f.partitionIndex = int(bits(13, 10));
        uint32_t encoded = bits(23, 6);
        if ((encoded & 3) == 0) {
            for (int p = 0; p < partitions; ++p)
                f.endpointModes[p] = int((encoded >> 2) & 0xF);
        } else {
            extraBits = 3 * partitions - 4;
            encoded |= bits(belowWeights - extraBits, extraBits) << 6;
            const int base = int(encoded & 3) - 1;
            for (int p = 0; p < partitions; ++p) {
                int cls = int((encoded >> (2 + p)) & 1) + base;
                int m = int((encoded >> (2 + partitions + 2 * p)) & 3);
                f.endpointModes[p] = (cls << 2) | m;
            }
        }
    }

    int valueCount = 0;
    for (int p = 0; p < partitions; ++p)
        valueCount += 2 * ((f.endpointModes[p] >> 2) + 1);
    if (valueCount > 18) {
        setError(f);
        return;
    }

    int colorBits = (partitions == 1 ? 111 : 99) - bm.weightBits - extraBits - (bm.dualPlane ? 2 : 0);
    if (colorBits < 0)
        colorBits = 0;
    const int range = AstcTables::colorRange(valueCount / 2, colorBits);
    f.endpointRange = range;
    if (range < 4) {
        setError(f);
        return;
    }
    uint8_t values[18];
    AstcIntegerSequence::decode(block, endpointStart, range, valueCount, values);
    int next = 0;
    for (int p = 0; p < partitions; ++p) {
        const int n = 2 * ((f.endpointModes[p] >> 2) + 1);
        for (int i = 0; i < n; ++i)
            f.endpointValues[p][i] = values[next++];
    }

    if (bm.dualPlane)
        f.plane2Component = int(bits(belowWeights - extraBits - 2, 2));
}

void AstcDecoder::expandAstcBlock(int width, int height, const AstcBlockFields& f, AstcTexelBlock& out)
{
    const int texels = width * height;
    auto fillAll = [&](float value, uint8_t error) {
        for (int i = 0; i < texels; ++i) {
            out.red[i] = out.green[i] = out.blue[i] = out.alpha[i] = value;
            out.error[i] = error;
        }
    };

    if (f.errorFlag) {
        fillAll(0.0f, 1);
        return;
    }
    if (f.blockMode == AstcBlockFields::VoidExtentFp16) {
        fillAll(0.0f, 1);
        return;
    }
    if (f.blockMode == AstcBlockFields::VoidExtentUnorm16) {
        const float r = unorm16ToFloat(uint32_t(f.voidExtentColor[0]));
        const float g = unorm16ToFloat(uint32_t(f.voidExtentColor[1]));
        const float b = unorm16ToFloat(uint32_t(f.voidExtentColor[2]));
        const float a = unorm16ToFloat(uint32_t(f.voidExtentColor[3]));
        for (int i = 0; i < texels; ++i) {
            out.red[i] = r;
            out.green[i] = g;
            out.blue[i] = b;
            out.alpha[i] = a;
            out.error[i] = 0;
        }
        return;
    }

    const AstcFootprintTables* tables = AstcTables::lookupAstcFootprint(width, height);
    const AstcPartitionSets* sets = AstcTables::lookupAstcPartitions(width, height);
    if (!tables || !sets) {
        fillAll(0.0f, 1);
        return;
    }
    const AstcFootprintTables::BlockMode& bm = tables->blockMode(f.blockMode);
    const AstcFootprintTables::Infill* infill = tables->infill(bm.gridWidth, bm.gridHeight);
    if (!bm.permitted || !infill) {
        fillAll(0.0f, 1);
        return;
    }
    const uint8_t* partitionOf = sets->partitions(f.partitionCount, f.partitionIndex);

    // Endpoints per partition, 16 bits per channel.
    int e0[4][4], e1[4][4];
    bool hdr[4] = {false, false, false, false};
    const uint8_t* unq = AstcUnquantisation::colorTable(f.endpointRange);
    for (int p = 0; p < f.partitionCount; ++p) {
        const int mode = f.endpointModes[p];
        if (isHdrMode(mode)) {
            hdr[p] = true;
            for (int c = 0; c < 4; ++c)
                e0[p][c] = e1[p][c] = 0xFFFF;
            continue;
        }
        int v[8] = {};
        const int n = 2 * ((mode >> 2) + 1);
        for (int i = 0; i < n; ++i)
            v[i] = unq[f.endpointValues[p][i] & 0xFF];
        Rgba8 a, b;
        ldrEndpoints(mode, v, a, b);
        for (int c = 0; c < 4; ++c) {
            e0[p][c] = a.c[c] * 257;
            e1[p][c] = b.c[c] * 257;
        }
    }

    // Grid weights unquantised to 0..64.
    const int gridCount = bm.gridWidth * bm.gridHeight;
    const uint8_t* wunq = AstcUnquantisation::weightTable(bm.weightRange);
    uint8_t grid1[64], grid2[64];
    for (int i = 0; i < gridCount; ++i) {
        grid1[i] = wunq[f.plane1Weights[i] & 0x1F];
        grid2[i] = bm.dualPlane ? wunq[f.plane2Weights[i] & 0x1F] : 0;
    }

    float* channels[4] = {out.red, out.green, out.blue, out.alpha};
    for (int t = 0; t < texels; ++t) {
        const AstcFootprintTables::Infill& in = infill[t];
        int w1 = (grid1[in.index[0]] * in.factor[0] + grid1[in.index[1]] * in.factor[1]
                  + grid1[in.index[2]] * in.factor[2] + grid1[in.index[3]] * in.factor[3] + 8)
            >> 4;
        int w2 = w1;
        if (bm.dualPlane)
            w2 = (grid2[in.index[0]] * in.factor[0] + grid2[in.index[1]] * in.factor[1]
                  + grid2[in.index[2]] * in.factor[2] + grid2[in.index[3]] * in.factor[3] + 8)
                >> 4;
        const int p = partitionOf[t];
        for (int c = 0; c < 4; ++c) {
            const int w = (bm.dualPlane && c == f.plane2Component) ? w2 : w1;
            const int value = (e0[p][c] * (64 - w) + e1[p][c] * w + 32) >> 6;
            channels[c][t] = unorm16ToFloat(uint32_t(value));
        }
        out.error[t] = hdr[p] ? 1 : 0;
    }
}

void AstcDecoder::decode(int width, int height, const uint8_t block[16], AstcTexelBlock& texels)
{
    AstcBlockFields fields;
    decodeAstcBlock(width, height, block, fields);
    expandAstcBlock(width, height, fields, texels);
}

} // namespace qb2xxemu
