#pragma once

#include "graphics/GraphicsState.h"
#include "graphics/LineTarget.h"
#include "graphics/RenderContext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qb2xxemu {

// The fixed per-pixel sequence every fragment of every primitive goes
// through: alpha test, stencil test and operation, blend, channel write
// mask, tag write and, in trace forms, the trace record. Built once per
// primitive call from the state, which does not change while it draws.
//
// Most fragments are drawn with the line's defaults: no tests, blend by
// the source alpha, every channel written. For those the pipeline has a
// short way (an opaque fragment replaces the pixel, a transparent one
// leaves it), and primitives hand it runs of one colour (applyRun) or rows
// of colours (applyRow) instead of one fragment at a time. Every way gives
// the pixels, stencil values and tags of the sequence run fragment by
// fragment, from left to right.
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
        plain_ = alphaAll_ && stencilFree_ && standardBlend_;
    }

    // The blend product of an 8-bit channel and an 8-bit factor: c·f/255
    // rounded down.
    static uint32_t product(uint32_t c, uint32_t f) { return ((c * f + 1) * 257) >> 16; }

    // Per channel, min(255, P(s, fs) + P(d, fd)): the four channels at once,
    // each in a 16-bit lane of a 64-bit word. In a lane, c·f + 1 fits 16
    // bits and ((v · 257) >> 16) equals (v + (v >> 8)) >> 8, so the lanes
    // never carry into each other.
    static uint32_t blend(uint32_t s, uint32_t d, uint32_t fs, uint32_t fd)
    {
        const uint64_t sum = products(s, fs) + products(d, fd);
        const uint64_t over = (sum >> 8) & Lane1s;
        return pack((sum | (over * 0xFF)) & LaneBytes);
    }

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

    // True when the state is the line's defaults as far as the pipeline is
    // concerned: no alpha or stencil test, blend by the source alpha, every
    // channel written.
    bool plain() const { return plain_; }

    // Runs one fragment of colour `source` at column x.
    template <bool Trace>
    __attribute__((always_inline)) void apply(int32_t x, uint32_t source) const
    {
        if (!plain_)
            return applyGeneral<Trace>(x, source);
        applyPlain(x, source);
        if (state_.tagWriteEnable)
            line_.tag[x] = state_.tag;
        if (Trace)
            state_.context->record(x);
    }

    // Fragments of one colour at the columns first up to end (exclusive).
    template <bool Trace>
    void applyRun(int64_t first, int64_t end, uint32_t source) const
    {
        if (Trace || !plain_) {
            for (int64_t i = first; i < end; ++i)
                apply<Trace>(int32_t(i), source);
            return;
        }
        if (first >= end)
            return;
        const uint32_t sa = source >> 24;
        uint32_t* color = line_.color;
        if (sa == 255) {
            std::fill(color + first, color + end, source);
        } else if (sa != 0) {
            // The source's share is the same for every pixel of the run. The
            // factors sa and 255 - sa sum to 255, so no channel exceeds it.
            const uint64_t share = products(source, sa);
            const uint32_t fd = 255 - sa;
            for (int64_t i = first; i < end; ++i)
                color[i] = pack(share + products(color[i], fd));
        }
        writeTags(first, end);
    }

    // Fragments of the given colours at the columns first up to
    // first + count.
    template <bool Trace>
    void applyRow(int64_t first, const uint32_t* colours, int64_t count) const
    {
        if (Trace || !plain_) {
            for (int64_t i = 0; i < count; ++i)
                apply<Trace>(int32_t(first + i), colours[i]);
            return;
        }
        for (int64_t i = 0; i < count; ++i)
            applyPlain(first + i, colours[i]);
        writeTags(first, first + count);
    }

    // Alpha and stencil tests and the stencil operation without a colour:
    // true when the fragment goes on to the blend.
    bool stencilStage(int32_t x) const;

private:
    static constexpr uint64_t LaneBytes = 0x00FF00FF00FF00FFull;
    static constexpr uint64_t Lane1s = 0x0001000100010001ull;

    // The four channels of c spread over the lanes (0 and 2 in the low
    // half, 1 and 3 in the high half), each times f / 255 rounded down.
    static uint64_t products(uint32_t c, uint32_t f)
    {
        const uint64_t lanes = uint64_t(c & 0x00FF00FFu) | (uint64_t((c >> 8) & 0x00FF00FFu) << 32);
        const uint64_t v = lanes * f + Lane1s;
        return ((v + ((v >> 8) & LaneBytes)) >> 8) & LaneBytes;
    }
    static uint32_t pack(uint64_t lanes) { return uint32_t(lanes) | (uint32_t(lanes >> 32) << 8); }

    // The blend of the defaults, without the tag: an opaque fragment
    // replaces the pixel, a transparent one leaves it as it is.
    __attribute__((always_inline)) void applyPlain(int64_t x, uint32_t source) const
    {
        const uint32_t sa = source >> 24;
        if (sa == 255)
            line_.color[x] = source;
        else if (sa != 0)
            line_.color[x] = blend(source, line_.color[x], sa, 255 - sa);
    }
    void writeTags(int64_t first, int64_t end) const
    {
        if (state_.tagWriteEnable)
            std::memset(line_.tag + first, state_.tag, size_t(end - first));
    }

    // The whole sequence, for any state.
    template <bool Trace>
    void applyGeneral(int32_t x, uint32_t source) const;
    uint32_t factor(uint32_t code, uint32_t sa, uint32_t da) const;
    uint32_t blendGeneric(uint32_t source, uint32_t target, uint32_t sa) const;

    const GraphicsState& state_;
    const LineTarget& line_;
    bool alphaAll_;
    bool stencilFree_;
    bool standardBlend_;
    bool plain_;
};

} // namespace qb2xxemu
