#pragma once

#include "graphics/GenerationRules.h"
#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"
#include "graphics/PendingVertex.h"
#include "graphics/RenderContext.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qb2xxemu::test {

// Line buffers and a graphics state for calling primitives directly. The
// state draws opaque white with FACTOR_FULL/FACTOR_NIL, so every written
// pixel's alpha is the fragment's coverage alpha; untouched pixels stay 0.
class LineCanvas
{
public:
    static constexpr uint32_t Width = 64;
    static constexpr uint32_t Untouched = 0x00000000;

    explicit LineCanvas(uint32_t width = Width)
        : width(width)
        , color(width, Untouched)
        , stencil(2048, 0)
        , tag(2048, 255)
    {
        state = GraphicsState::defaults(GenerationRules::of(Generation::Third), width, false, &context);
        state.blendSrc = 1;
        state.blendDst = 0;
    }

    LineTarget line(int32_t y)
    {
        LineTarget t;
        t.color = color.data();
        t.stencil = stencil.data();
        t.tag = tag.data();
        t.y = y;
        return t;
    }

    void reset()
    {
        std::fill(color.begin(), color.end(), Untouched);
        std::fill(stencil.begin(), stencil.end(), 0);
        std::fill(tag.begin(), tag.end(), 255);
    }

    // Alpha of every column of one line after `draw` ran on it.
    std::vector<int> alphas(int32_t y, const std::function<void(const LineTarget&)>& draw)
    {
        reset();
        const LineTarget t = line(y);
        draw(t);
        std::vector<int> out(width);
        for (uint32_t i = 0; i < width; ++i)
            out[i] = color[i] == Untouched ? -1 : int(color[i] >> 24);
        return out;
    }

    uint32_t width;
    RenderContext context;
    GraphicsState state;
    std::vector<uint32_t> color;
    std::vector<uint8_t> stencil;
    std::vector<uint8_t> tag;
};

} // namespace qb2xxemu::test
