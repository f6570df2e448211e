/*
 * Encodes one block of 8-bit coverage values as a 16-byte ASTC luminance block and checks the
 * result with the decoder. A block of one value becomes a constant-colour block. Any other block
 * is fitted once for each usable weight grid; the three fits with the least squared error are
 * refined, and the best of them is packed. The fitting predicts each texel with the decoder's own
 * tables and rounding, so the prediction must equal what AstcDecoder reads back from the packed
 * bytes, and the result records whether it does.
 */
#include "AstcLuminanceEncoder.h"

#include "graphics/AstcDecoder.h"
#include "graphics/AstcFootprintTables.h"
#include "graphics/AstcIntegerSequence.h"
#include "graphics/AstcTables.h"
#include "graphics/AstcTexelBlock.h"
#include "graphics/AstcUnquantisation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using qb2xxemu::AstcDecoder;
using qb2xxemu::AstcFootprintTables;
using qb2xxemu::AstcIntegerSequence;
using qb2xxemu::AstcTables;
using qb2xxemu::AstcTexelBlock;
using qb2xxemu::AstcUnquantisation;

namespace romfont {

namespace {

struct Bits
{
    uint8_t bytes[16] = {};
    // Bits are only ever switched on, so a field must be written once, into bits that are still
    // zero. The lowest bit of the value goes to the lowest position: set(10, 2, 3) touches bits 10
    // and 11, which adds 0x0C to byte 1.
    void set(int offset, int count, uint32_t value)
    {
        for (int i = 0; i < count; ++i) {
            const int p = offset + i;
            if ((value >> i) & 1)
                bytes[p >> 3] |= uint8_t(1u << (p & 7));
        }
    }
    // Weights run from the top bit of the block downwards.
    void setFromTop(int offset, int count, uint32_t value)
    {
        for (int i = 0; i < count; ++i) {
            // The order is mirrored: the lowest bit of the value at offset 0 lands in bit 127, the
            // top bit of byte 15.
            const int p = 127 - (offset + i);
            if ((value >> i) & 1)
                bytes[p >> 3] |= uint8_t(1u << (p & 7));
        }
    }
};

// Without trits or quints each value occupies its own whole bits, which lets pack write it at a
// fixed offset instead of coding several values together.
bool plainBits(int range)
{
    const AstcIntegerSequence::Range& r = AstcIntegerSequence::range(range);
    return !r.trits && !r.quints;
}

// One way to encode a block: a block mode with its grid and ranges.
struct Candidate
{
    int mode;
    int gridWidth, gridHeight;
    int weightRange, weightBits;
    int endpointRange;
};

// The nearest quantised value of a range to an unquantised target.
int nearestLevel(const uint8_t* table, int levels, int target)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (int v = 0; v < levels; ++v) {
        const int d = std::abs(int(table[v]) - target);
        // The strict comparison keeps the lower level when two are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return best;
}

// Endpoints and weights are level indices, which must go through the unquantisation tables before
// any arithmetic. The error starts at the largest value, so a Fit not yet measured never looks
// good.
struct Fit
{
    int e0 = 0, e1 = 0; // quantised endpoints
    uint8_t weights[64] = {}; // quantised grid weights
    uint64_t error = ~uint64_t(0);
};

class BlockModel
{
public:
    // The coverage is not copied, so the caller's array must outlive the model.
    BlockModel(int width, int height, const uint8_t* coverage, const Candidate& c)
        : m_texels(width * height)
        , m_coverage(coverage)
        , m_candidate(c)
        , m_infill(AstcTables::lookupAstcFootprint(width, height)->infill(c.gridWidth, c.gridHeight))
        , m_weightTable(AstcUnquantisation::weightTable(c.weightRange))
        , m_levels(AstcIntegerSequence::range(c.weightRange).levels)
    { }

    Fit fit() const
    {
        Fit f;
        int lo = 255, hi = 0;
        for (int i = 0; i < m_texels; ++i) {
            lo = std::min(lo, int(m_coverage[i]));
            hi = std::max(hi, int(m_coverage[i]));
        }
        const uint8_t* colorTable = AstcUnquantisation::colorTable(m_candidate.endpointRange);
        const int colorLevels = AstcIntegerSequence::range(m_candidate.endpointRange).levels;
        f.e0 = nearestLevel(colorTable, colorLevels, lo);
        f.e1 = nearestLevel(colorTable, colorLevels, hi);
        const int l0 = colorTable[f.e0], l1 = colorTable[f.e1];

        // Ideal texel weights, spread back onto the grid by the infill factors.
        const int gridCount = m_candidate.gridWidth * m_candidate.gridHeight;
        std::vector<double> sum(gridCount, 0.0), factorSum(gridCount, 0.0);
        for (int i = 0; i < m_texels; ++i) {
            // The weight scale runs from 0 to 64: with endpoints 0 and 255, coverage 128 gives
            // about 32.1. Equal endpoints would divide by zero and take weight 0. The clamp is
            // needed because quantising can move the endpoints inside the range of the coverage.
            double t = l1 == l0 ? 0.0 : 64.0 * (int(m_coverage[i]) - l0) / double(l1 - l0);
            t = std::min(64.0, std::max(0.0, t));
            for (int k = 0; k < 4; ++k) {
                sum[m_infill[i].index[k]] += m_infill[i].factor[k] * t;
                factorSum[m_infill[i].index[k]] += m_infill[i].factor[k];
            }
        }
        for (int j = 0; j < gridCount; ++j) {
            // Each grid weight is the average of the texel weights it influences, weighted by the
            // factors: factors 12 and 4 with weights 64 and 0 give 768 / 16 = 48. A grid point
            // that no texel uses gets 0.
            const int target = factorSum[j] > 0 ? int(std::lround(sum[j] / factorSum[j])) : 0;
            f.weights[j] = uint8_t(nearestLevel(m_weightTable, m_levels, target));
        }
        f.error = error(f);
        return f;
    }

    // Moves single grid weights to neighbouring levels while that helps.
    void refine(Fit& f) const
    {
        // The error in f must already belong to its weights, as fit leaves it. A change stays only
        // if it lowers the error, so refining never makes a fit worse.
        const int gridCount = m_candidate.gridWidth * m_candidate.gridHeight;
        for (int pass = 0; pass < 3; ++pass) {
            bool improved = false;
            for (int j = 0; j < gridCount; ++j) {
                const uint8_t original = f.weights[j];
                for (int v = 0; v < m_levels; ++v) {
                    // The distance is measured from the level held when this grid point's turn
                    // began, so accepted moves do not widen the search within a pass.
                    if (v == original || std::abs(int(m_weightTable[v]) - int(m_weightTable[original])) > 24)
                        continue;
                    const uint8_t before = f.weights[j];
                    f.weights[j] = uint8_t(v);
                    const uint64_t e = error(f);
                    if (e < f.error) {
                        f.error = e;
                        improved = true;
                    } else {
                        f.weights[j] = before;
                    }
                }
            }
            if (!improved)
                break;
        }
    }

    // Luminance of texel i as the decoder gives it, 0..255.
    int texel(const Fit& f, int i) const
    {
        const uint8_t* colorTable = AstcUnquantisation::colorTable(m_candidate.endpointRange);
        // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535.
        const int e0 = colorTable[f.e0] * 257, e1 = colorTable[f.e1] * 257;
        const auto& in = m_infill[i];
        // The 8 rounds the division by 16 below, as the 32 rounds the division by 64. Endpoints 0
        // and 65535 with weight 32 give (65535 * 32 + 32) >> 6 = 32768.
        int w = 8;
        for (int k = 0; k < 4; ++k)
            w += m_weightTable[f.weights[in.index[k]]] * in.factor[k];
        w >>= 4;
        return AstcLuminanceEncoder::channelOf((e0 * (64 - w) + e1 * w + 32) >> 6);
    }

    uint64_t error(const Fit& f) const
    {
        uint64_t e = 0;
        for (int i = 0; i < m_texels; ++i) {
            const int d = texel(f, i) - int(m_coverage[i]);
            e += uint64_t(d * d);
        }
        return e;
    }

    void pack(const Fit& f, uint8_t out[16]) const
    {
        Bits b;
        b.set(0, 11, uint32_t(m_candidate.mode));
        // Bits 11-12: one partition; bits 13-16: endpoint mode 0.
        const int endpointBits = AstcIntegerSequence::range(m_candidate.endpointRange).bits;
        b.set(17, endpointBits, uint32_t(f.e0));
        b.set(17 + endpointBits, endpointBits, uint32_t(f.e1));
        const int weightBits = AstcIntegerSequence::range(m_candidate.weightRange).bits;
        const int gridCount = m_candidate.gridWidth * m_candidate.gridHeight;
        // With 3-bit weights, weight 2 starts at offset 6 and fills bits 121 down to 119.
        for (int j = 0; j < gridCount; ++j)
            b.setFromTop(j * weightBits, weightBits, f.weights[j]);
        std::memcpy(out, b.bytes, 16);
    }

private:
    int m_texels;
    const uint8_t* m_coverage;
    Candidate m_candidate;
    const AstcFootprintTables::Infill* m_infill;
    const uint8_t* m_weightTable;
    int m_levels;
};

// For each weight grid the footprint permits, the single-plane block mode
// whose plain-bit weights have the most levels while the remaining bits
// still hold two plain-bit endpoints of at least eight levels.
std::vector<Candidate> candidatesFor(int width, int height)
{
    const AstcFootprintTables* tables = AstcTables::lookupAstcFootprint(width, height);
    std::vector<Candidate> best;
    for (int mode = 0; mode < 2048; ++mode) {
        const AstcFootprintTables::BlockMode& m = tables->blockMode(mode);
        if (!m.permitted || m.dualPlane || !plainBits(m.weightRange))
            continue;
        // The mode, partition and endpoint mode fields take 11 + 2 + 4 = 17 of the 128 bits, which
        // leaves 111 for weights and endpoints. The format derives the endpoint range from what
        // the weights leave over, so an unsuitable range rules the mode out; a smaller one cannot
        // be chosen instead.
        const int endpointRange = AstcTables::colorRange(1, 111 - m.weightBits);
        if (endpointRange < 4 || !plainBits(endpointRange))
            continue;
        Candidate c{mode, m.gridWidth, m.gridHeight, m.weightRange, m.weightBits, endpointRange};
        auto same = std::find_if(best.begin(), best.end(),
            [&](const Candidate& o) { return o.gridWidth == c.gridWidth && o.gridHeight == c.gridHeight; });
        if (same == best.end())
            best.push_back(c);
        else if (c.weightRange > same->weightRange)
            *same = c;
    }
    return best;
}

uint64_t decodedError(
    int width, int height, const uint8_t* coverage, const uint8_t block[16], std::vector<int>* luminance)
{
    AstcTexelBlock texels;
    AstcDecoder::decode(width, height, block, texels);
    uint64_t e = 0;
    for (int i = 0; i < width * height; ++i) {
        // An error texel becomes -1, which no predicted value from 0 to 255 can equal, so such a
        // block cannot pass as verified.
        const int l = texels.error[i] ? -1 : int(std::floor(texels.red[i] * 255.0f + 0.5f));
        if (luminance)
            luminance->push_back(l);
        const int d = l - int(coverage[i]);
        e += uint64_t(d * d);
    }
    return e;
}

} // namespace

// The rounding must stay the same as in decodedError, since encode compares the two results for
// equality.
int AstcLuminanceEncoder::channelOf(int value16)
{
    const float f = AstcDecoder::unorm16ToFloat(uint32_t(value16));
    const int c = int(std::floor(f * 255.0f + 0.5f));
    return std::min(255, std::max(0, c));
}

AstcLuminanceEncoder::Result AstcLuminanceEncoder::encode(int width, int height, const uint8_t* coverage)
{
    Result result{};
    const int texels = width * height;
    const bool uniform = std::all_of(coverage, coverage + texels, [&](uint8_t c) { return c == coverage[0]; });

    std::vector<int> expected;
    if (uniform) {
        Bits b;
        // These fields mark a constant-colour block. The four 13-bit coordinates of all ones mean
        // that no extent is given; they end at bit 63, and the four 16-bit channels follow, with
        // alpha at full.
        b.set(0, 9, 0x1FC);
        b.set(10, 2, 3);
        for (int i = 0; i < 4; ++i)
            b.set(12 + 13 * i, 13, 0x1FFF);
        const uint32_t l = uint32_t(coverage[0]) * 257;
        b.set(64, 16, l);
        b.set(80, 16, l);
        b.set(96, 16, l);
        b.set(112, 16, 0xFFFF);
        std::memcpy(result.block, b.bytes, 16);
        for (int i = 0; i < texels; ++i)
            expected.push_back(channelOf(int(l)));
    } else {
        struct Scored
        {
            Candidate candidate;
            Fit fit;
        };
        std::vector<Scored> scored;
        for (const Candidate& c : candidatesFor(width, height)) {
            BlockModel model(width, height, coverage, c);
            scored.push_back({c, model.fit()});
        }
        std::sort(
            scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.fit.error < b.fit.error; });
        // The fits left out cannot win: their errors are no lower than the third one's, and
        // refining never raises an error. Refining can change the order of the three, hence the
        // new search for the minimum.
        const size_t refined = std::min<size_t>(3, scored.size());
        for (size_t k = 0; k < refined; ++k)
            BlockModel(width, height, coverage, scored[k].candidate).refine(scored[k].fit);
        auto best = std::min_element(scored.begin(), scored.begin() + long(refined),
            [](const Scored& a, const Scored& b) { return a.fit.error < b.fit.error; });
        BlockModel model(width, height, coverage, best->candidate);
        model.pack(best->fit, result.block);
        for (int i = 0; i < texels; ++i)
            expected.push_back(model.texel(best->fit, i));
    }

    std::vector<int> decoded;
    result.squaredError = decodedError(width, height, coverage, result.block, &decoded);
    // This confirms that the decoder reads the block as predicted, not that the block is close to
    // the coverage; squaredError tells that. The block is returned either way.
    result.verified = decoded == expected;
    return result;
}

} // namespace romfont
