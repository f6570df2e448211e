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

uint32_t BitmapPrimitive::mix(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (FragmentPipeline::product(ca, 255 - w) + FragmentPipeline::product(cb, w)) << shift;
    }
    return out;
}

uint32_t BitmapPrimitive::modulate(uint32_t texel, uint32_t color)
{
    if (color == 0xFFFFFFFFu)
        return texel;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= FragmentPipeline::product((texel >> shift) & 0xFF, (color >> shift) & 0xFF) << shift;
    return out;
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

// Steps 7 to 11 for every pixel of the span, with fetch(tx, ty) giving texels.
template <bool Trace, class Fetch>
void drawSpan(const Span& s, const FragmentPipeline& pipeline, Fetch fetch)
{
    for (int64_t px = s.left; px <= s.right; ++px) {
        // 7. Texel coordinates of the pixel's top-left corner.
        const int64_t dx = 16 * px - s.x;
        int64_t u, v;
        if (s.wrapping) {
            u = int32_t(uint32_t(dx * s.a) + uint32_t(s.u0));
            v = int32_t(uint32_t(dx * s.d) + uint32_t(s.v0));
        } else {
            u = dx * s.a + s.u0;
            v = dx * s.d + s.v0;
        }
        const int64_t tx = u >> s.fractionShift;
        const int64_t ty = v >> s.fractionShift;

        // 8. Filter.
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
                colour
                    = BitmapPrimitive::mix(BitmapPrimitive::mix(t00, t10, wu), BitmapPrimitive::mix(t01, t11, wu), wv);
            }
        }

        // 9. Channel order, 10. modulation, 11. the fragment pipeline.
        if (s.reordered)
            colour = BitmapPrimitive::reorder(colour, s.swizzle);
        pipeline.apply<Trace>(int32_t(px), BitmapPrimitive::modulate(colour, s.color));
    }
}

// Texels of one plain format, read inline.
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
};

} // namespace

template <bool Trace>
void BitmapPrimitive::drawBitmap(GraphicsState& state, const LineTarget& line, int32_t x, int32_t y, int handle,
    int cell, bool swapXY, const BitmapHandleTable& table)
{
    const BitmapInfo& info = table[handle];
    const bool rotated = swapXY && rules_.hasExchangedAxes;

    // 1. Extent, exchanged on a rotated display.
    const int64_t w = rotated ? info.sizeHeight : info.sizeWidth;
    const int64_t h = rotated ? info.sizeWidth : info.sizeHeight;

    // 2. Is the line covered inside the scissor rectangle?
    const int64_t top = std::max<int64_t>((int64_t(y) + 15) >> 4, state.scissorY);
    const int64_t bottom = std::min<int64_t>((int64_t(y) - 1 + 16 * h) >> 4, int64_t(state.scissorBottom) - 1);
    if (line.y < top || line.y > bottom)
        return;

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
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::ARGB1555>{info, *memory, cellBase, mask});
    case TexelFetch::L1:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L1>{info, *memory, cellBase, mask});
    case TexelFetch::L2:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L2>{info, *memory, cellBase, mask});
    case TexelFetch::L4:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L4>{info, *memory, cellBase, mask});
    case TexelFetch::L8:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::L8>{info, *memory, cellBase, mask});
    case TexelFetch::RGB332:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::RGB332>{info, *memory, cellBase, mask});
    case TexelFetch::ARGB2:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::ARGB2>{info, *memory, cellBase, mask});
    case TexelFetch::ARGB4:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::ARGB4>{info, *memory, cellBase, mask});
    case TexelFetch::RGB565:
        return drawSpan<Trace>(s, pipeline, PlainTexels<TexelFetch::RGB565>{info, *memory, cellBase, mask});
    default:
        break;
    }
    drawSpan<Trace>(s, pipeline, [&](int64_t tx, int64_t ty) {
        return fetcher.fetchTexel(info, format, *memory, cellBase, tx, ty, state.paletteAddress, table);
    });
}

template void BitmapPrimitive::drawBitmap<false>(
    GraphicsState&, const LineTarget&, int32_t, int32_t, int, int, bool, const BitmapHandleTable&);
template void BitmapPrimitive::drawBitmap<true>(
    GraphicsState&, const LineTarget&, int32_t, int32_t, int, int, bool, const BitmapHandleTable&);

} // namespace qb2xxemu
