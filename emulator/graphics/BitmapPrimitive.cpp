#include "graphics/BitmapPrimitive.h"

#include "core/FlashDevice.h"
#include "core/Memory.h"
#include "graphics/BitmapInfo.h"
#include "graphics/FragmentPipeline.h"
#include "graphics/RenderContext.h"
#include "graphics/TexelFetch.h"

#include <algorithm>

namespace qb2xxemu {

namespace {

inline uint32_t product(uint32_t c, uint32_t f)
{
    return ((c * f + 1) * 257) >> 16;
}

} // namespace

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
    for (int shift = 0; shift < 32; shift += 8)
        out |= (product((a >> shift) & 0xFF, 255 - w) + product((b >> shift) & 0xFF, w)) << shift;
    return out;
}

uint32_t BitmapPrimitive::modulate(uint32_t texel, uint32_t color)
{
    if (color == 0xFFFFFFFFu)
        return texel;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= product((texel >> shift) & 0xFF, (color >> shift) & 0xFF) << shift;
    return out;
}

uint32_t BitmapPrimitive::reorder(uint32_t colour, uint32_t swizzle)
{
    auto select = [colour](uint32_t selector) -> uint32_t {
        switch (selector & 7) {
        case 0: return 0;
        case 1: return 255;
        case 2:
        case 6: return (colour >> 16) & 0xFF;
        case 3:
        case 7: return (colour >> 8) & 0xFF;
        case 4: return colour & 0xFF;
        default: return colour >> 24;
        }
    };
    return select(swizzle >> 24) << 24 | select(swizzle >> 16) << 16 | select(swizzle >> 8) << 8 | select(swizzle);
}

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
    const int64_t left = std::max<int64_t>((int64_t(x) + 15) >> 4, state.scissorX);
    const int64_t right = std::min<int64_t>((int64_t(x) - 1 + 16 * w) >> 4, int64_t(state.scissorRight) - 1);
    if (left > right)
        return;

    // 5. Format and cell.
    TexelFetch fetcher(rules_, chip_, cache_, state.context);
    const uint32_t format = fetcher.resolvedFormat(info);
    const uint32_t cellBase = source + info.layoutHeight * info.layoutStride * uint32_t(cell);
    auto fetch = [&](int64_t tx, int64_t ty) {
        return fetcher.fetchTexel(info, format, *memory, cellBase, tx, ty, state.paletteAddress, table);
    };

    // The transform: texel coordinates with 19 fractional bits in the third
    // generation, 12 in the others (32-bit wrapping arithmetic on the first).
    const bool third = rules_.generation == Generation::Third;
    const bool wrapping = rules_.isFirst();
    const int fractionShift = third ? 19 : 12;
    const int weightShift = third ? 7 : 0;
    const int64_t A = state.bitmapTransformA, B = state.bitmapTransformB, C = state.bitmapTransformC;
    const int64_t D = state.bitmapTransformD, E = state.bitmapTransformE, F = state.bitmapTransformF;

    // 6. Per-line terms.
    const int64_t dy = 16 * int64_t(line.y) - y;
    int64_t u0 = dy * B + C;
    int64_t v0 = dy * E + F;
    if (wrapping) {
        u0 = int32_t(uint32_t(u0));
        v0 = int32_t(uint32_t(v0));
    }

    const bool reordered = third && info.format == TexelFetch::EXTENDED && info.swizzle != BitmapInfo::IdentitySwizzle;
    const bool bilinear = info.filter == 1;
    const uint32_t color = state.color;
    FragmentPipeline pipeline(state, line);

    for (int64_t px = left; px <= right; ++px) {
        // 7. Texel coordinates of the pixel's top-left corner.
        const int64_t dx = 16 * px - x;
        int64_t u = dx * A + u0;
        int64_t v = dx * D + v0;
        if (wrapping) {
            u = int32_t(uint32_t(dx * A) + uint32_t(u0));
            v = int32_t(uint32_t(dx * D) + uint32_t(v0));
        }
        const int64_t tx = u >> fractionShift;
        const int64_t ty = v >> fractionShift;

        // 8. Filter.
        uint32_t colour;
        if (!bilinear) {
            colour = fetch(tx, ty);
        } else {
            const uint32_t fu = uint32_t(u >> weightShift) & 0xFFF;
            const uint32_t fv = uint32_t(v >> weightShift) & 0xFFF;
            const uint32_t wu = fu >> 4, wv = fv >> 4;
            if (fu == 0 && fv == 0) {
                colour = fetch(tx, ty);
            } else if (fu == 0) {
                const uint32_t t0 = fetch(tx, ty);
                colour = mix(t0, fetch(tx, ty + 1), wv);
            } else if (fv == 0) {
                const uint32_t t0 = fetch(tx, ty);
                colour = mix(t0, fetch(tx + 1, ty), wu);
            } else {
                const uint32_t t00 = fetch(tx, ty);
                const uint32_t t10 = fetch(tx + 1, ty);
                const uint32_t t01 = fetch(tx, ty + 1);
                const uint32_t t11 = fetch(tx + 1, ty + 1);
                colour = mix(mix(t00, t10, wu), mix(t01, t11, wu), wv);
            }
        }

        // 9. Channel order, 10. modulation, 11. the fragment pipeline.
        if (reordered)
            colour = reorder(colour, info.swizzle);
        pipeline.apply<Trace>(int32_t(px), modulate(colour, color));
    }
}

template void BitmapPrimitive::drawBitmap<false>(GraphicsState&, const LineTarget&, int32_t, int32_t, int, int, bool,
                                                 const BitmapHandleTable&);
template void BitmapPrimitive::drawBitmap<true>(GraphicsState&, const LineTarget&, int32_t, int32_t, int, int, bool,
                                                const BitmapHandleTable&);

} // namespace qb2xxemu
