#pragma once

#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"
#include "graphics/RenderContext.h"

#include <cstdint>

namespace qb2xxemu {

// The fixed per-pixel sequence every fragment of every primitive goes
// through: alpha test, stencil test and operation, blend, channel write
// mask, tag write and, in trace forms, the trace record. Built once per
// primitive call from the state, which does not change while it draws.
class FragmentPipeline
{
public:
    enum Compare : uint32_t {
        CMP_NONE = 0,
        CMP_BELOW = 1,
        CMP_BELOW_OR_SAME = 2,
        CMP_ABOVE = 3,
        CMP_ABOVE_OR_SAME = 4,
        CMP_SAME = 5,
        CMP_DIFFERENT = 6,
        CMP_ALL = 7,
    };
    enum StencilOp : uint32_t {
        STENCIL_CLEAR = 0,
        STENCIL_HOLD = 1,
        STENCIL_SET_REF = 2,
        STENCIL_STEP_UP = 3,
        STENCIL_STEP_DOWN = 4,
        STENCIL_FLIP = 5,
    };
    enum Factor : uint32_t {
        FACTOR_NIL = 0,
        FACTOR_FULL = 1,
        FACTOR_SOURCE_ALPHA = 2,
        FACTOR_TARGET_ALPHA = 3,
        FACTOR_INV_SOURCE_ALPHA = 4,
        FACTOR_INV_TARGET_ALPHA = 5,
    };

    FragmentPipeline(const GraphicsState& state, const LineTarget& line)
        : state_(state)
        , line_(line)
    {
        const uint32_t af = state.alphaFunc & 7;
        alphaAll_ = af == CMP_ALL;
        stencilFree_ = (state.stencilFunc & 7) == CMP_ALL && state.stencilPassOp == STENCIL_HOLD;
        standardBlend_ = state.blendSrc == FACTOR_SOURCE_ALPHA && state.blendDst == FACTOR_INV_SOURCE_ALPHA
            && state.colorWriteMask == 0xFFFFFFFF;
    }

    // The blend product of an 8-bit channel and an 8-bit factor: c·f/255
    // rounded down.
    static uint32_t product(uint32_t c, uint32_t f) { return ((c * f + 1) * 257) >> 16; }

    static bool compare(uint32_t function, uint32_t value, uint32_t reference)
    {
        switch (function & 7) {
        case CMP_NONE:
            return false;
        case CMP_BELOW:
            return value < reference;
        case CMP_BELOW_OR_SAME:
            return value <= reference;
        case CMP_ABOVE:
            return value > reference;
        case CMP_ABOVE_OR_SAME:
            return value >= reference;
        case CMP_SAME:
            return value == reference;
        case CMP_DIFFERENT:
            return value != reference;
        default:
            return true;
        }
    }

    // Runs one fragment of colour `source` at column x.
    template <bool Trace>
    void apply(int32_t x, uint32_t source) const
    {
        const uint32_t sa = source >> 24;
        if (!alphaAll_ && !compare(state_.alphaFunc, sa, state_.alphaRef))
            return;
        if (!stencilFree_ && !stencilStage(x))
            return;
        uint32_t& target = line_.color[x];
        if (standardBlend_)
            target = blend(source, target, sa, 255 - sa);
        else
            target = blendGeneric(source, target, sa);
        if (state_.tagWriteEnable)
            line_.tag[x] = state_.tag;
        if (Trace)
            state_.context->record(x);
    }

    // Alpha and stencil tests and the stencil operation without a colour:
    // true when the fragment goes on to the blend.
    bool stencilStage(int32_t x) const;

private:
    static uint32_t blend(uint32_t s, uint32_t d, uint32_t fs, uint32_t fd)
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            uint32_t v = product((s >> shift) & 0xFF, fs) + product((d >> shift) & 0xFF, fd);
            out |= (v > 255 ? 255u : v) << shift;
        }
        return out;
    }
    uint32_t factor(uint32_t code, uint32_t sa, uint32_t da) const;
    uint32_t blendGeneric(uint32_t source, uint32_t target, uint32_t sa) const;

    const GraphicsState& state_;
    const LineTarget& line_;
    bool alphaAll_;
    bool stencilFree_;
    bool standardBlend_;
};

} // namespace qb2xxemu
