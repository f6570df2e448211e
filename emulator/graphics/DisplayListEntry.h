/*
 * Splits a 32-bit display-list word into its parts by shifting and masking, without any state. A
 * reader asks form() first and opcode() for commands, then cuts out the operands with bits() or
 * signedBits().
 */
#pragma once

#include <cstdint>

namespace qb2xxemu {

// One 32-bit display-list word and the names of its parts. Bits 31:30 tell
// a command (00) from the two vertex forms (01 fractional, 10 integer); 11
// is ignored. Commands carry their opcode in bits 31:24.
class DisplayListEntry
{
public:
    // 45 has no name here; DisplayListCommandTable treats it as a command that is skipped.
    enum Opcode : uint32_t {
        LIST_END = 0,
        BITMAP_ADDRESS = 1,
        CLEAR_RGB = 2,
        TAG_VALUE = 3,
        DRAW_RGB = 4,
        BITMAP_HANDLE = 5,
        BITMAP_CELL = 6,
        BITMAP_FORMAT = 7,
        BITMAP_EXTENT = 8,
        ALPHA_TEST = 9,
        STENCIL_TEST = 10,
        BLEND_FACTORS = 11,
        STENCIL_ACTION = 12,
        POINT_RADIUS = 13,
        LINE_THICKNESS = 14,
        CLEAR_ALPHA = 15,
        DRAW_ALPHA = 16,
        CLEAR_STENCIL_VALUE = 17,
        CLEAR_TAG_VALUE = 18,
        STENCIL_WRITE_MASK = 19,
        TAG_WRITE_MASK = 20,
        BITMAP_MATRIX_A = 21,
        BITMAP_MATRIX_B = 22,
        BITMAP_MATRIX_C = 23,
        BITMAP_MATRIX_D = 24,
        BITMAP_MATRIX_E = 25,
        BITMAP_MATRIX_F = 26,
        CLIP_ORIGIN = 27,
        CLIP_EXTENT = 28,
        CALL = 29,
        JUMP = 30,
        PRIMITIVE_BEGIN = 31,
        CHANNEL_WRITE_MASK = 32,
        PRIMITIVE_END = 33,
        STATE_PUSH = 34,
        STATE_POP = 35,
        RETURN = 36,
        MACRO_WORD = 37,
        CLEAR_BUFFERS = 38,
        VERTEX_PRECISION = 39,
        BITMAP_FORMAT_HIGH = 40,
        BITMAP_EXTENT_HIGH = 41,
        PALETTE_ADDRESS = 42,
        VERTEX_OFFSET_X = 43,
        VERTEX_OFFSET_Y = 44,
        BITMAP_FORMAT_EXT = 46,
        BITMAP_CHANNEL_ORDER = 47,
    };

    // The order is the encoding: form() casts the top two bits straight to these values, and the
    // four names cover every case.
    enum Form {
        Command,
        VertexFractional,
        VertexInteger,
        Ignored
    };

    enum PrimitiveKind : uint8_t {
        PRIM_NONE = 0,
        PRIM_BITMAPS = 1,
        PRIM_POINTS = 2,
        PRIM_LINES = 3,
        PRIM_LINE_STRIP = 4,
        PRIM_EDGE_RIGHT = 5,
        PRIM_EDGE_LEFT = 6,
        PRIM_EDGE_ABOVE = 7,
        PRIM_EDGE_BELOW = 8,
        PRIM_RECTANGLES = 9,
    };

    // CLEAR_BUFFERS selection bits.
    enum ClearBits : uint32_t {
        ClearTag = 1,
        ClearStencil = 2,
        ClearColor = 4
    };

    static Form form(uint32_t word) { return Form(word >> 30); }
    // Needs no mask because the top two bits of a command are zero; a word of another form gives
    // 64 or more.
    static uint32_t opcode(uint32_t word) { return word >> 24; }

    // Bits hi:lo as an unsigned number.
    static uint32_t bits(uint32_t word, int hi, int lo)
    {
        // A field of all 32 bits is handled apart, as shifting 1u by 32 is undefined.
        return (word >> lo) & (hi - lo == 31 ? 0xFFFFFFFFu : ((1u << (hi - lo + 1)) - 1));
    }
    // Bits hi:lo as a two's complement number.
    static int32_t signedBits(uint32_t word, int hi, int lo)
    {
        const int width = hi - lo + 1;
        const uint32_t value = bits(word, hi, lo);
        const uint32_t sign = 1u << (width - 1);
        // Flipping the sign bit and subtracting it extends the sign: in 15 bits, 0x7FFF becomes
        // 0x3FFF, and taking off 0x4000 gives -1.
        return int32_t((value ^ sign) - sign);
    }
};

} // namespace qb2xxemu
