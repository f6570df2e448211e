#include "graphics/BitmapPrimitive.h"

#include "core/FlashDevice.h"
#include "core/Memory.h"
#include "graphics/BitmapInfo.h"
#include "graphics/FragmentPipeline.h"
#include "graphics/RenderContext.h"
#include "graphics/TexelFetch.h"

#include <algorithm>

namespace qb2xxemu {

BitmapPrimitive::BitmapPrimitive(const GenerationRules& rules, Memory& memory)
    : rules_(rules)
    , memory_(memory)
{
    chip_.data = memory.ram();
    chip_.size = Memory::SIZE;
    chip_.inFlash = false;
}

uint32_t BitmapPrimitive::reorder(uint32_t colour, uint32_t swizzle)
{
    auto select = [colour](uint32_t selector) -> uint32_t {
        switch (selector & 7) {
        case 0:
            return 0;
        case 1:
            return 255;
        case 2:
        case 6:
            return (colour >> 16) & 0xFF;
        case 3:
        case 7:
            return (colour >> 8) & 0xFF;
        case 4:
            return colour & 0xFF;
        default:
            return colour >> 24;
        }
    };
    return select(swizzle >> 24) << 24 | select(swizzle >> 16) << 16 | select(swizzle >> 8) << 8 | select(swizzle);
}

namespace {

// What stays the same along one vertex's span on one line.
struct Span
{
    int64_t left, right;
    int32_t x;
    int64_t a, d, u0, v0;
    int fractionShift; // 19 in the third generation, else 12
    int weightShift; // 7 in the third generation, else 0
    bool wrapping; // 32-bit products and sums (first generation)
    bool bilinear;
    bool reordered;
    uint32_t swizzle;
    uint32_t color;
};

// Pixels are put together this many at a time before the fragment
// pipeline takes them as a row.
constexpr int64_t RowChunk = 64;

// Steps 8 to 10 for the pixel at texel coordinates (u, v): the filter,
// the channel order and the modulation.
template <class Fetch>
inline uint32_t pixelColour(const Span& s, int64_t u, int64_t v, Fetch& fetch)
{
    const int64_t tx = u >> s.fractionShift;
    const int64_t ty = v >> s.fractionShift;
    uint32_t colour;
    if (!s.bilinear) {
        colour = fetch(tx, ty);
    } else {
        const uint32_t fu = uint32_t(u >> s.weightShift) & 0xFFF;
        const uint32_t fv = uint32_t(v >> s.weightShift) & 0xFFF;
        const uint32_t wu = fu >> 4, wv = fv >> 4;
        if (fu == 0 && fv == 0) {
            colour = fetch(tx, ty);
        } else if (fu == 0) {
            const uint32_t t0 = fetch(tx, ty);
            colour = BitmapPrimitive::mix(t0, fetch(tx, ty + 1), wv);
        } else if (fv == 0) {
            const uint32_t t0 = fetch(tx, ty);
            colour = BitmapPrimitive::mix(t0, fetch(tx + 1, ty), wu);
        } else {
            const uint32_t t00 = fetch(tx, ty);
            const uint32_t t10 = fetch(tx + 1, ty);
            const uint32_t t01 = fetch(tx, ty + 1);
            const uint32_t t11 = fetch(tx + 1, ty + 1);
            colour = BitmapPrimitive::mix(BitmapPrimitive::mix(t00, t10, wu), BitmapPrimitive::mix(t01, t11, wu), wv);
        }
    }
    if (s.reordered)
        colour = BitmapPrimitive::reorder(colour, s.swizzle);
    return BitmapPrimitive::modulate(colour, s.color);
}

// The texel coordinates of the pixels along the span (step 7): those of
// the first pixel, then one step of 16·A and 16·D per pixel, which is the
// same as forming every pixel's products (modulo 2^32 where the first
// generation wraps).
struct Walk
{
    Walk(const Span& s)
        : wrapping(s.wrapping)
        , du(16 * s.a)
        , dv(16 * s.d)
    {
        const int64_t dx = 16 * s.left - s.x;
        if (wrapping) {
            u = int32_t(uint32_t(dx * s.a) + uint32_t(s.u0));
            v = int32_t(uint32_t(dx * s.d) + uint32_t(s.v0));
        } else {
            u = dx * s.a + s.u0;
            v = dx * s.d + s.v0;
        }
    }
    void step(int64_t pixels = 1)
    {
        if (wrapping) {
            u = int32_t(uint32_t(u) + uint32_t(pixels * du));
            v = int32_t(uint32_t(v) + uint32_t(pixels * dv));
        } else {
            u += pixels * du;
            v += pixels * dv;
        }
    }
    const bool wrapping;
    const int64_t du, dv;
    int64_t u, v;
};

// Steps 7 to 11 for every pixel of the span, with fetch(tx, ty) giving
// texels and row(tx, ty, count, out) a row of them from (tx, ty) on.
template <bool Trace, class Fetch, class Row>
void drawSpan(const Span& s, const FragmentPipeline& pipeline, Fetch fetch, Row row)
{
    Walk walk(s);
    if (Trace || !pipeline.plain()) {
        // Fragment by fragment: the pipeline may log or record, in the
        // order of the pixels.
        for (int64_t px = s.left; px <= s.right; ++px, walk.step())
            pipeline.apply<Trace>(int32_t(px), pixelColour(s, walk.u, walk.v, fetch));
        return;
    }
    // One texel per pixel along a row (the transform's scale is one and it
    // neither rotates nor shears): the filter reads one texel per pixel, at
    // the same fractions throughout, so whole rows of texels are read.
    const int64_t unit = int64_t(1) << s.fractionShift;
    const bool alongRow = !s.wrapping && walk.du == unit && walk.dv == 0
        && (!s.bilinear || (((walk.u >> s.weightShift) & 0xFFF) == 0 && ((walk.v >> s.weightShift) & 0xFFF) == 0));
    uint32_t colours[RowChunk];
    for (int64_t px = s.left; px <= s.right;) {
        const int64_t count = std::min<int64_t>(RowChunk, s.right - px + 1);
        if (alongRow) {
            row(walk.u >> s.fractionShift, walk.v >> s.fractionShift, count, colours);
            if (s.reordered || s.color != 0xFFFFFFFFu) {
                for (int64_t i = 0; i < count; ++i) {
                    uint32_t colour = colours[i];
                    if (s.reordered)
                        colour = BitmapPrimitive::reorder(colour, s.swizzle);
                    colours[i] = BitmapPrimitive::modulate(colour, s.color);
                }
            }
            walk.step(count);
        } else {
            for (int64_t i = 0; i < count; ++i, walk.step())
                colours[i] = pixelColour(s, walk.u, walk.v, fetch);
        }
        pipeline.applyRow<false>(px, colours, count);
        px += count;
    }
}

// Texels of one plain format, read inline, one at a time or a row at a
// time.
template <uint32_t Format>
struct PlainTexels
{
    const BitmapInfo& info;
    const BitmapMemory& memory;
    uint32_t cellBase;
    uint32_t addressMask;

    uint32_t operator()(int64_t tx, int64_t ty) const
    {
        return TexelFetch::fetchPlain<Format>(info, memory, cellBase, tx, ty, addressMask);
    }
    void operator()(int64_t tx, int64_t ty, int64_t count, uint32_t* out) const
    {
        TexelFetch::fetchPlainRow<Format>(info, memory, cellBase, tx, ty, count, addressMask, out);
    }
};

template <bool Trace, uint32_t Format>
void drawPlainSpan(const Span& s, const FragmentPipeline& pipeline, const PlainTexels<Format>& texels)
{
    drawSpan<Trace>(s, pipeline, texels, texels);
}

} // namespace

template <bool Trace>
void BitmapPrimitive::drawCoveredLine(GraphicsState& state, const LineTarget& line, int32_t x, int32_t y,
    const BitmapInfo& info, int cell, bool rotated, const BitmapHandleTable& table)
{
    // 1. and 2., the extent and whether the line is covered: drawBitmap.
    const int64_t w = rotated ? info.sizeHeight : info.sizeWidth;

    // 3. The bitmap memory.
    BitmapMemory flash;
    const BitmapMemory* memory = &chip_;
    uint32_t source = info.source;
    if (rules_.hasExtendedFormats && (info.source & 0x800000)) {
        FlashDevice* device = memory_.flash();
        uint8_t* contents = device ? device->data() : nullptr;
        if (!contents) {
            if (state.context)
                state.context->logError("Bitmap source in flash, but no flash exists");
            return;
        }
        flash.data = contents;
        flash.size = device->size();
        flash.inFlash = true;
        memory = &flash;
        source = (info.source & 0x7FFFFF) * 32;
    }

    // 4. The span on the line.
    Span s;
    s.left = std::max<int64_t>((int64_t(x) + 15) >> 4, state.scissorX);
    s.right = std::min<int64_t>((int64_t(x) - 1 + 16 * w) >> 4, int64_t(state.scissorRight) - 1);
    if (s.left > s.right)
        return;

    // 5. Format and cell.
    TexelFetch fetcher(rules_, chip_, cache_, state.context);
    const uint32_t format = fetcher.resolvedFormat(info);
    const uint32_t cellBase = source + info.layoutHeight * info.layoutStride * uint32_t(cell);

    // 6. Per-line terms. Texel coordinates have 19 fractional bits in the
    // third generation, 12 in the others (32-bit wrapping on the first).
    const bool third = rules_.generation == Generation::Third;
    s.x = x;
    s.wrapping = rules_.isFirst();
    s.fractionShift = third ? 19 : 12;
    s.weightShift = third ? 7 : 0;
    s.a = state.bitmapTransformA;
    s.d = state.bitmapTransformD;
    const int64_t dy = 16 * int64_t(line.y) - y;
    s.u0 = dy * state.bitmapTransformB + state.bitmapTransformC;
    s.v0 = dy * state.bitmapTransformE + state.bitmapTransformF;
    if (s.wrapping) {
        s.u0 = int32_t(uint32_t(s.u0));
        s.v0 = int32_t(uint32_t(s.v0));
    }
    s.bilinear = info.filter == 1;
    s.reordered = third && info.format == TexelFetch::EXTENDED && info.swizzle != BitmapInfo::IdentitySwizzle;
    s.swizzle = info.swizzle;
    s.color = state.color;
    const FragmentPipeline pipeline(state, line);

    // The plain formats are read inline; the rest through the full fetch.
    const uint32_t mask = fetcher.addressMask();
    switch (fetcher.decodes(format) ? format : ~0u) {
    case TexelFetch::ARGB1555:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::ARGB1555>{info, *memory, cellBase, mask});
    case TexelFetch::L1:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L1>{info, *memory, cellBase, mask});
    case TexelFetch::L2:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L2>{info, *memory, cellBase, mask});
    case TexelFetch::L4:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L4>{info, *memory, cellBase, mask});
    case TexelFetch::L8:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L8>{info, *memory, cellBase, mask});
    case TexelFetch::RGB332:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::RGB332>{info, *memory, cellBase, mask});
    case TexelFetch::ARGB2:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::ARGB2>{info, *memory, cellBase, mask});
    case TexelFetch::ARGB4:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::ARGB4>{info, *memory, cellBase, mask});
    case TexelFetch::RGB565:
        return drawPlainSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::RGB565>{info, *memory, cellBase, mask});
    default:
        break;
    }
    const auto fetch = [&](int64_t tx, int64_t ty) {
        return fetcher.fetchTexel(info, format, *memory, cellBase, tx, ty, state.paletteAddress, table);
    };
    drawSpan<Trace>(s, pipeline, fetch, [&](int64_t tx, int64_t ty, int64_t count, uint32_t* out) {
        for (int64_t i = 0; i < count; ++i)
            out[i] = fetch(tx + i, ty);
    });
}

template void BitmapPrimitive::drawCoveredLine<false>(
    GraphicsState&, const LineTarget&, int32_t, int32_t, const BitmapInfo&, int, bool, const BitmapHandleTable&);
template void BitmapPrimitive::drawCoveredLine<true>(
    GraphicsState&, const LineTarget&, int32_t, int32_t, const BitmapInfo&, int, bool, const BitmapHandleTable&);

} // namespace qb2xxemu
