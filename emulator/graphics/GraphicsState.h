#pragma once

#include "graphics/DisplayListEntry.h"
#include "graphics/GenerationRules.h"

#include <cstdint>

namespace qb2xxemu {

class RenderContext;

// The state the display-list entries set and the primitives read. The
// interpreter resets it at the start of every line; STATE_PUSH and
// STATE_POP save and restore it whole.
struct GraphicsState
{
    RenderContext* context = nullptr; // log and trace of the running processor
    uint32_t color = 0xFFFFFFFF;
    uint32_t pointSize = 16;
    uint32_t lineWidth = 16;
    uint32_t scissorX = 0;
    uint32_t scissorY = 0;
    uint32_t scissorWidth = 2048;
    uint32_t scissorHeight = 2048;
    uint32_t scissorRight = 2048; // exclusive, never past the line
    uint32_t scissorBottom = 2048; // exclusive
    uint32_t clearColor = 0;
    uint8_t clearStencil = 0;
    uint8_t clearTag = 0;
    uint8_t tag = 255;
    uint8_t stencilWriteMask = 255;
    uint32_t stencilFunc = 7;
    uint8_t stencilRef = 0;
    uint8_t stencilMask = 255;
    uint32_t stencilPassOp = 1;
    uint32_t stencilFailOp = 1;
    uint8_t tagWriteEnable = 1;
    uint32_t colorWriteMask = 0xFFFFFFFF;
    uint8_t bitmapHandle = 0;
    uint8_t bitmapCell = 0;
    int32_t bitmapTransformA = 0x8000;
    int32_t bitmapTransformB = 0;
    int32_t bitmapTransformC = 0;
    int32_t bitmapTransformD = 0;
    int32_t bitmapTransformE = 0x8000;
    int32_t bitmapTransformF = 0;
    uint32_t blendSrc = 2;
    uint32_t blendDst = 4;
    uint32_t alphaFunc = 7;
    uint8_t alphaRef = 0;
    int32_t vertexShift = 0;
    int32_t vertexOffsetX = 0;
    int32_t vertexOffsetY = 0;
    uint32_t paletteAddress = 0;

    // The defaults of a line `lineLength` pixels long in the generation;
    // with exchanged axes the transform identity sits in slots B and D.
    static GraphicsState defaults(
        const GenerationRules& rules, uint32_t lineLength, bool swapXY, RenderContext* context);

    // Applies one entry that sets state (colours, tests, blend, widths,
    // masks, transform, scissor, vertex precision and offsets, palette).
    // With exchanged axes the transform slots and scissor fields go to the
    // other coordinate. Other entries change nothing.
    void applyEntry(const GenerationRules& rules, uint32_t word, bool swapXY, uint32_t lineLength);

    // The entries that set one field from the word alone, the same in every
    // generation and orientation (colour, alpha, tag, handle, cell, point
    // radius, line width), which lists are full of: applied here, inline,
    // and true; false for any other entry.
    bool applyFieldEntry(uint32_t word)
    {
        switch (word >> 24) {
        case DisplayListEntry::DRAW_RGB:
            color = (color & 0xFF000000) | (word & 0x00FFFFFF);
            return true;
        case DisplayListEntry::DRAW_ALPHA:
            color = (color & 0x00FFFFFF) | ((word & 0xFF) << 24);
            return true;
        case DisplayListEntry::TAG_VALUE:
            tag = uint8_t(word);
            return true;
        case DisplayListEntry::BITMAP_HANDLE:
            bitmapHandle = uint8_t(word & 0x1F);
            return true;
        case DisplayListEntry::BITMAP_CELL:
            bitmapCell = uint8_t(word & 0x7F);
            return true;
        case DisplayListEntry::POINT_RADIUS:
            pointSize = word & 0x1FFF;
            return true;
        case DisplayListEntry::LINE_THICKNESS:
            lineWidth = word & 0xFFF;
            return true;
        default:
            return false;
        }
    }

private:
    void setTransform(int slot, int32_t value, bool swapXY);
    void updateScissorEnds(uint32_t lineLength);
};

} // namespace qb2xxemu
