/*
 * Packs arguments into 32-bit display list words and holds no state, so a test can write a list as
 * a plain vector of calls. The two top bits tell the kinds of word apart: 01 and 10 are the two
 * vertex forms, while the other words go through cmd(), which puts the opcode in the top byte.
 * Most fields are masked to their width, so a value that is too large wraps instead of disturbing
 * its neighbours.
 */
#pragma once

#include <cstdint>

namespace qb2xxemu::test {

// Builds display lists word by word for the graphics tests. Field layouts
// are those of the third generation unless a method says otherwise.
class DisplayListEncoder
{
public:
    // The mask keeps the fields out of the opcode: cmd(2, 0xFF102030) gives 0x02102030. The opcode
    // itself is not masked, and one of 64 or more would set the bits that mark a vertex.
    static uint32_t cmd(uint32_t op, uint32_t fields = 0) { return (op << 24) | (fields & 0xFFFFFF); }

    // Negative coordinates keep their low 15 bits in two's complement, so -16 becomes 0x7FF0.
    // vertex(48, 32) gives 0x40180020.
    static uint32_t vertex(int32_t x, int32_t y) // fractional, 15-bit fields
    {
        return 0x40000000u | ((uint32_t(x) & 0x7FFF) << 15) | (uint32_t(y) & 0x7FFF);
    }
    // Coordinates are unsigned and wrap at 512, so negative or larger positions need vertex().
    // vertexInt(3, 2) gives 0x80602000.
    static uint32_t vertexInt(uint32_t x, uint32_t y, uint32_t handle = 0, uint32_t cell = 0)
    {
        return 0x80000000u | ((x & 511) << 21) | ((y & 511) << 12) | ((handle & 31) << 7) | (cell & 127);
    }
    // The whole word is zero, so zero-filled list memory reads as an end.
    static uint32_t end() { return cmd(0); }
    static uint32_t bitmapAddress(uint32_t a) { return cmd(1, a); }
    static uint32_t clearRgb(uint32_t rgb) { return cmd(2, rgb); }
    static uint32_t tag(uint32_t t) { return cmd(3, t & 255); }
    static uint32_t rgb(uint32_t rgb) { return cmd(4, rgb); }
    static uint32_t handle(uint32_t h) { return cmd(5, h & 31); }
    static uint32_t cell(uint32_t c) { return cmd(6, c & 127); }
    static uint32_t bitmapFormat(uint32_t format, uint32_t stride, uint32_t height)
    {
        return cmd(7, ((format & 31) << 19) | ((stride & 1023) << 9) | (height & 511));
    }
    // The filter and the two wrap flags are not masked and must be 0 or 1: a wrapX of 2 would land
    // in the filter bit.
    static uint32_t bitmapExtent(uint32_t filter, uint32_t wrapX, uint32_t wrapY, uint32_t w, uint32_t h)
    {
        return cmd(8, (filter << 20) | (wrapX << 19) | (wrapY << 18) | ((w & 511) << 9) | (h & 511));
    }
    static uint32_t alphaTest(uint32_t func, uint32_t ref) { return cmd(9, ((func & 7) << 8) | (ref & 255)); }
    static uint32_t stencilTest(uint32_t func, uint32_t ref, uint32_t mask)
    {
        return cmd(10, ((func & 7) << 16) | ((ref & 255) << 8) | (mask & 255));
    }
    static uint32_t blend(uint32_t src, uint32_t dst) { return cmd(11, ((src & 7) << 3) | (dst & 7)); }
    static uint32_t stencilAction(uint32_t fail, uint32_t pass) { return cmd(12, ((fail & 7) << 3) | (pass & 7)); }
    static uint32_t pointRadius(uint32_t r) { return cmd(13, r & 0x1FFF); }
    static uint32_t lineWidth(uint32_t w) { return cmd(14, w & 0xFFF); }
    static uint32_t clearAlpha(uint32_t a) { return cmd(15, a & 255); }
    static uint32_t alpha(uint32_t a) { return cmd(16, a & 255); }
    static uint32_t clearStencil(uint32_t s) { return cmd(17, s & 255); }
    static uint32_t clearTag(uint32_t t) { return cmd(18, t & 255); }
    static uint32_t stencilMask(uint32_t m) { return cmd(19, m & 255); }
    static uint32_t tagMask(uint32_t on) { return cmd(20, on & 1); }
    // Slots 'A' to 'F' give opcodes 21 to 26. A later letter would run into clipOrigin at 27.
    static uint32_t matrix(char slot, uint32_t fields) { return cmd(21 + uint32_t(slot - 'A'), fields); }
    static uint32_t clipOrigin(uint32_t x, uint32_t y) { return cmd(27, ((x & 2047) << 11) | (y & 2047)); }
    static uint32_t clipExtent(uint32_t w, uint32_t h) { return cmd(28, ((w & 4095) << 12) | (h & 4095)); }
    static uint32_t call(uint32_t target) { return cmd(29, target & 0xFFFF); }
    static uint32_t jump(uint32_t target) { return cmd(30, target & 0xFFFF); }
    static uint32_t begin(uint32_t kind) { return cmd(31, kind & 15); }
    // Red is the highest bit and alpha the lowest, so red and alpha alone give 9.
    static uint32_t colorMask(bool r, bool g, bool b, bool a)
    {
        return cmd(32, (r ? 8 : 0) | (g ? 4 : 0) | (b ? 2 : 0) | (a ? 1 : 0));
    }
    static uint32_t endPrimitive() { return cmd(33); }
    static uint32_t push() { return cmd(34); }
    static uint32_t pop() { return cmd(35); }
    static uint32_t ret() { return cmd(36); }
    static uint32_t macro(uint32_t which) { return cmd(37, which & 1); }
    static uint32_t clear(bool color, bool stencil, bool tag)
    {
        return cmd(38, (color ? 4 : 0) | (stencil ? 2 : 0) | (tag ? 1 : 0));
    }
    static uint32_t precision(uint32_t bits) { return cmd(39, bits & 7); }
    // Takes the upper bits already shifted down. A full stride of 1500 passed here would leave
    // 1500 & 3 = 0.
    static uint32_t formatHigh(uint32_t stride, uint32_t height) { return cmd(40, ((stride & 3) << 2) | (height & 3)); }
    static uint32_t extentHigh(uint32_t w, uint32_t h) { return cmd(41, ((w & 3) << 2) | (h & 3)); }
    static uint32_t palette(uint32_t a) { return cmd(42, a & 0x3FFFFF); }
    // Signed, kept as 17 bits in two's complement: -16 becomes 0x1FFF0.
    static uint32_t offsetX(int32_t v) { return cmd(43, uint32_t(v) & 0x1FFFF); }
    static uint32_t offsetY(int32_t v) { return cmd(44, uint32_t(v) & 0x1FFFF); }
    static uint32_t formatExt(uint32_t f) { return cmd(46, f & 0xFFFF); }
    static uint32_t channelOrder(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        return cmd(47, ((r & 7) << 9) | ((g & 7) << 6) | ((b & 7) << 3) | (a & 7));
    }

    // Primitive kinds.
    enum Kind : uint32_t {
        // The values go straight into begin(), so the order is part of the encoding: the names
        // that follow count up from here to Rectangles at 9.
        Bitmaps = 1,
        Points,
        Lines,
        LineStrip,
        EdgeRight,
        EdgeLeft,
        EdgeAbove,
        EdgeBelow,
        Rectangles
    };
    // Blend factors and comparisons used by the tests.
    enum : uint32_t {
        Nil = 0,
        Full = 1
    };
};

} // namespace qb2xxemu::test
