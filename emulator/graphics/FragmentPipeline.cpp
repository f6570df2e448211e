/*
 * Takes fragments through the full sequence for states the short way does not cover. A fragment
 * that fails the alpha test changes nothing, while one that fails the stencil test may still
 * change the stencil value. Blending reads the pixel already in the line, so fragments at one
 * column must arrive in drawing order.
 */
#include "graphics/FragmentPipeline.h"

namespace qb2xxemu {

template <bool Trace>
void FragmentPipeline::applyGeneral(int32_t x, uint32_t source) const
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

template void FragmentPipeline::applyGeneral<false>(int32_t, uint32_t) const;
template void FragmentPipeline::applyGeneral<true>(int32_t, uint32_t) const;

bool FragmentPipeline::stencilStage(int32_t x) const
{
    const uint8_t s = line_.stencil[x];
    const uint8_t mask = state_.stencilMask;
    const bool pass = compare(state_.stencilFunc, s & mask, state_.stencilRef & mask);
    const uint32_t op = pass ? state_.stencilPassOp : state_.stencilFailOp;
    uint32_t n = s;
    switch (op) {
    case STENCIL_CLEAR:
        n = 0;
        break;
    case STENCIL_HOLD:
        break;
    case STENCIL_SET_REF:
        n = state_.stencilRef;
        break;
    case STENCIL_STEP_UP:
        // The casts make steps wrap within the byte: 255 goes up to 0, and 0 goes down to 255.
        n = uint8_t(s + 1);
        break;
    case STENCIL_STEP_DOWN:
        n = uint8_t(s - 1);
        break;
    case STENCIL_FLIP:
        n = uint8_t(~s);
        break;
    default:
        state_.context->logError("Invalid stencil op");
        break;
    }
    const uint8_t wm = state_.stencilWriteMask;
    // Bits outside the write mask keep their old value: flipping 0xA5 under mask 0x0F stores 0xAA.
    line_.stencil[x] = uint8_t((s & ~wm) | (n & wm));
    return pass;
}

uint32_t FragmentPipeline::factor(uint32_t code, uint32_t sa, uint32_t da) const
{
    switch (code) {
    case FACTOR_NIL:
        return 0;
    case FACTOR_FULL:
        return 255;
    case FACTOR_SOURCE_ALPHA:
        return sa;
    case FACTOR_TARGET_ALPHA:
        return da;
    case FACTOR_INV_SOURCE_ALPHA:
        return 255 - sa;
    case FACTOR_INV_TARGET_ALPHA:
        return 255 - da;
    // An unknown code is logged and then acts as a full factor, so drawing carries on.
    default:
        state_.context->logError("Invalid blend func");
        return 255;
    }
}

uint32_t FragmentPipeline::blendGeneric(uint32_t source, uint32_t target, uint32_t sa) const
{
    const uint32_t da = target >> 24;
    const uint32_t fd = factor(state_.blendDst, sa, da);
    const uint32_t fs = factor(state_.blendSrc, sa, da);
    const uint32_t mask = state_.colorWriteMask;
    // Channels masked off keep the old pixel's bits; a mask of 0x00FFFFFF preserves the target's
    // alpha.
    return (blend(source, target, fs, fd) & mask) | (target & ~mask);
}

} // namespace qb2xxemu
