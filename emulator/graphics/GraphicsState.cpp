/*
 * Builds the state a line starts with and changes it as display-list words arrive. applyEntry
 * offers each word to the inline applyFieldEntry first, then decodes the rest with the field
 * widths and number formats of the chip generation. Transform and scissor values pass through the
 * axis exchange on their way in, so the stored fields are already in the exchanged orientation.
 * The right and bottom scissor ends are derived values, worked out again after each origin or
 * extent entry.
 */
#include "graphics/GraphicsState.h"

#include "graphics/DisplayListEntry.h"

#include <algorithm>

namespace qb2xxemu {

GraphicsState GraphicsState::defaults(
    const GenerationRules& rules, uint32_t lineLength, bool swapXY, RenderContext* context)
{
    GraphicsState s;
    s.context = context;
    const uint32_t longest = rules.maxLineLength;
    s.scissorWidth = longest;
    s.scissorHeight = longest;
    s.scissorRight = std::min(longest, lineLength);
    s.scissorBottom = longest;
    const int32_t one = rules.transformOne();
    // The in-class defaults put 0x8000 in A and E, so this branch must clear both as well as set B
    // and D. The other branch still has to write A and E, since 1.0 is 0x100 before the third
    // generation.
    if (swapXY && rules.hasExchangedAxes) {
        s.bitmapTransformA = 0;
        s.bitmapTransformB = one;
        s.bitmapTransformD = one;
        s.bitmapTransformE = 0;
    } else {
        s.bitmapTransformA = one;
        s.bitmapTransformE = one;
    }
    return s;
}

void GraphicsState::setTransform(int slot, int32_t value, bool swapXY)
{
    // Slots A..F are 0..5; exchanged axes swap A with B, D with E, C with F.
    static const int Exchanged[6] = {1, 0, 5, 4, 3, 2};
    int32_t* slots[6] = {&bitmapTransformA, &bitmapTransformB, &bitmapTransformC, &bitmapTransformD, &bitmapTransformE,
        &bitmapTransformF};
    *slots[swapXY ? Exchanged[slot] : slot] = value;
}

// An origin of 100 and a width of 500 on a 480-pixel line end at 480, not 600. An origin beyond
// the line leaves the right end at or before the left, an empty range. The bottom is not limited
// to the frame height.
void GraphicsState::updateScissorEnds(uint32_t lineLength)
{
    scissorRight = std::min(scissorX + scissorWidth, lineLength);
    scissorBottom = scissorY + scissorHeight;
}

void GraphicsState::applyEntry(const GenerationRules& rules, uint32_t word, bool swapXY, uint32_t lineLength)
{
    using E = DisplayListEntry;
    if (applyFieldEntry(word))
        return;
    const bool first = rules.isFirst();
    const bool third = rules.generation == Generation::Third;
    // From here on the flag is set only in generations that can exchange axes.
    swapXY = swapXY && rules.hasExchangedAxes;
    switch (E::opcode(word)) {
    case E::CLEAR_RGB:
        clearColor = (clearColor & 0xFF000000) | (word & 0x00FFFFFF);
        break;
    case E::ALPHA_TEST:
        alphaFunc = E::bits(word, 10, 8);
        alphaRef = uint8_t(word);
        break;
    case E::STENCIL_TEST:
        stencilFunc = E::bits(word, 18, 16);
        stencilRef = uint8_t(word >> 8);
        stencilMask = uint8_t(word);
        break;
    case E::BLEND_FACTORS:
        blendSrc = E::bits(word, 5, 3);
        blendDst = E::bits(word, 2, 0);
        break;
    case E::STENCIL_ACTION:
        stencilFailOp = E::bits(word, 5, 3);
        stencilPassOp = E::bits(word, 2, 0);
        break;
    case E::CLEAR_ALPHA:
        clearColor = (clearColor & 0x00FFFFFF) | ((word & 0xFF) << 24);
        break;
    case E::CLEAR_STENCIL_VALUE:
        clearStencil = uint8_t(word);
        break;
    case E::CLEAR_TAG_VALUE:
        clearTag = uint8_t(word);
        break;
    case E::STENCIL_WRITE_MASK:
        stencilWriteMask = uint8_t(word);
        break;
    case E::TAG_WRITE_MASK:
        tagWriteEnable = uint8_t(word & 1);
        break;
    case E::BITMAP_MATRIX_A:
    case E::BITMAP_MATRIX_B:
    case E::BITMAP_MATRIX_D:
    case E::BITMAP_MATRIX_E: {
        // Third-generation words with bit 17 clear hold 8.8 values, and multiplying by 128 brings
        // them to 1.15: 0x100 becomes 0x8000. With bit 17 set the value is stored as it is.
        int32_t value = E::signedBits(word, 16, 0);
        if (third && !(word & (1u << 17)))
            value *= 128;
        // The subtraction gives a slot from 0 to 5 only while the six matrix opcodes stay
        // consecutive in the order A to F.
        setTransform(int(E::opcode(word) - E::BITMAP_MATRIX_A), value, swapXY);
        break;
    }
    case E::BITMAP_MATRIX_C:
    case E::BITMAP_MATRIX_F: {
        // The third generation shifts by 7 bits more than the others, the same factor of 128 that
        // separates 1.15 from 8.8. The shift is done unsigned because the value may be negative:
        // -1 becomes -2048 in the third generation and -16 before it.
        const int32_t value = third ? int32_t(uint32_t(E::signedBits(word, 20, 0)) << 11)
                                    : int32_t(uint32_t(E::signedBits(word, 23, 0)) << 4);
        setTransform(int(E::opcode(word) - E::BITMAP_MATRIX_A), value, swapXY);
        break;
    }
    // The first generation packs two 9-bit coordinates, up to 511, and the later ones two 11-bit
    // coordinates, up to 2047.
    case E::CLIP_ORIGIN: {
        const uint32_t a = first ? E::bits(word, 17, 9) : E::bits(word, 21, 11);
        const uint32_t b = first ? E::bits(word, 8, 0) : E::bits(word, 10, 0);
        scissorX = swapXY ? b : a;
        scissorY = swapXY ? a : b;
        updateScissorEnds(lineLength);
        break;
    }
    // Each extent is one bit wider than an origin, so that a full 512 or 2048 fits. Both entries
    // refresh the ends, so they may come in either order.
    case E::CLIP_EXTENT: {
        const uint32_t a = first ? E::bits(word, 19, 10) : E::bits(word, 23, 12);
        const uint32_t b = first ? E::bits(word, 9, 0) : E::bits(word, 11, 0);
        scissorWidth = swapXY ? b : a;
        scissorHeight = swapXY ? a : b;
        updateScissorEnds(lineLength);
        break;
    }
    case E::CHANNEL_WRITE_MASK:
        // Spreads four bits into a byte mask laid out like the colour word, with bit 0 for the
        // alpha byte: 14 gives 0x00FFFFFF.
        colorWriteMask = ((word & 8) ? 0x00FF0000u : 0) | ((word & 4) ? 0x0000FF00u : 0)
            | ((word & 2) ? 0x000000FFu : 0) | ((word & 1) ? 0xFF000000u : 0);
        break;
    // Values 0 to 7 give shifts from 4 down to -3, and 4 gives the default shift of 0.
    case E::VERTEX_PRECISION:
        if (rules.hasVertexPrecision)
            vertexShift = 4 - int32_t(E::bits(word, 2, 0));
        break;
    case E::PALETTE_ADDRESS:
        if (rules.hasVertexPrecision)
            paletteAddress = E::bits(word, 21, 0);
        break;
    case E::VERTEX_OFFSET_X:
        if (rules.hasVertexPrecision)
            vertexOffsetX = E::signedBits(word, 16, 0);
        break;
    case E::VERTEX_OFFSET_Y:
        if (rules.hasVertexPrecision)
            vertexOffsetY = E::signedBits(word, 16, 0);
        break;
    default:
        break;
    }
}

} // namespace qb2xxemu
