/*
 * Describes the bit layout of display-list words as constant data, so that a viewer can turn a raw
 * word into a name and decoded fields. A lookup goes through command() for words with an opcode or
 * vertex() for the two vertex forms; both scan rows() from the top and return a pointer into a
 * static table, or null. The fields of the returned Row are bit ranges to be cut out of the word
 * according to their kind. Where generations lay a word out differently, the table has one row per
 * layout, told apart by the generations mask.
 */
#pragma once

#include "graphics/DisplayListEntry.h"

#include <cstddef>
#include <cstdint>

namespace qb2xxemu {

// The display-list words by name and field, for whoever shows a list to a
// person (the designer's inspector). Every row names its word with the
// emulator's own opcode name, and its fields are the bits the interpreter,
// the state and the handle table read, generation by generation. Plain data
// and a lookup; no Qt, nothing to link.
class DisplayListCommandTable
{
public:
    // The chip generations a row is valid for.
    enum GenerationBits : uint8_t {
        // One bit per generation, so a row can be valid for several and a lookup needs a single
        // AND: a row marked First | Second (3) matches generation Second because 3 & 2 is not
        // zero.
        First = 1,
        Second = 2,
        Third = 4,
        Later = Second | Third,
        All = First | Second | Third,
    };

    // One bit range of a word and how to show it. The DLF_ macros fill it by position, so a change
    // in the order of the members has to be made in them too.
    struct Field
    {
        enum Kind : uint8_t {
            Unsigned, // a count, size or index
            Signed, // two's complement
            Hex, // an address or a mask
            Named, // an enumeration: names[value] when value < nameCount
            Flag, // one bit: shown by name when set
        };
        const char* name;
        // Both ends are inclusive and bit 0 is the lowest, so a one-bit field has hi equal to lo.
        uint8_t hi;
        uint8_t lo;
        Kind kind;
        // Null unless the kind is Named; otherwise it points to one of the static arrays in
        // rows(), which stays valid for the life of the program.
        const char* const* names;
        // Can be smaller than the range of the field: PRIMITIVE_BEGIN's kind has four bits but ten
        // names, so 10 to 15 must not be used as an index.
        uint8_t nameCount;
        // The field exists only when bit `whenBit` equals `whenValue`
        // (whenBit < 0: always).
        int8_t whenBit;
        // Bit 23 of the third generation's BITMAP_ADDRESS shows the use: clear, the word holds a
        // 22-bit address; set, a 23-bit flash field. Exactly one of the two fields applies to a
        // given word.
        uint8_t whenValue;
    };

    // The capacity of the array in Row, not the number in use; the fullest row, BITMAP_EXTENT, has
    // five. A seventh initialiser in a row would not compile until this is raised.
    enum {
        MaxFields = 6
    };

    struct Row
    {
        DisplayListEntry::Form form; // Command rows are keyed by opcode
        // Zero in the two vertex rows, which is also the number of LIST_END; this is why command()
        // checks the form as well as the opcode.
        uint32_t opcode;
        uint8_t generations;
        const char* name;
        // The array elements past this count are zero-filled and have a null name, so readers must
        // stop here. The number is written by hand in the table and has to change together with
        // the list of fields.
        uint8_t fieldCount;
        Field fields[MaxFields];
    };

    // The row for a command word's opcode in a generation (bit of
    // GenerationBits); null when the generation has no such command.
    static const Row* command(uint32_t opcode, uint8_t generation)
    {
        // The first match wins, so rows that share an opcode need generation masks that do not
        // overlap. A search for BITMAP_ADDRESS in Third passes over the First and Second rows and
        // stops at the one after them.
        for (const Row& row : rows())
            if (row.form == DisplayListEntry::Command && row.opcode == opcode && (row.generations & generation))
                return &row;
        // Opcodes 45 and 48 have no row either and end here, although isIgnoredOpcode reports them
        // as skipped rather than unknown. A caller that wants to tell the cases apart has to ask
        // it as well.
        return nullptr;
    }

    // The row of a vertex form (VertexFractional or VertexInteger).
    static const Row* vertex(DisplayListEntry::Form form)
    {
        // Compares the form alone and not the generation, as both vertex rows hold for all of
        // them. Passing Command would give LIST_END, the first row of the table.
        for (const Row& row : rows())
            if (row.form == form)
                return &row;
        // Reached for the Ignored form, which has no row.
        return nullptr;
    }

    // Above it, a command is an invalid entry in that generation.
    static uint32_t highestOpcode(uint8_t generation)
    {
        // Compares the whole value instead of testing a bit, so the argument must be a single
        // generation. A mask such as Later matches neither comparison and gets the third
        // generation's 48.
        return generation == First ? 38u : generation == Second ? 45u : 48u;
    }

    // Commands that every generation that knows them skips.
    static bool isIgnoredOpcode(uint32_t opcode, uint8_t generation)
    {
        // The test for 45 does not look at the generation, so it also answers true for First,
        // whose highest opcode is 38. Compare with highestOpcode before asking, in the order the
        // interpreter uses for its own two checks.
        return opcode == 45 || (generation == Third && opcode == 48);
    }

    // A pointer and a count with begin() and end(), which is what a range-based for needs. Copying
    // it does not copy the table.
    struct Rows
    {
        const Row* first;
        size_t count;
        const Row* begin() const { return first; }
        const Row* end() const { return first + count; }
    };

    // The static arrays live inside an inline member function, so they are set up once and shared
    // by every source file that includes the header. The pointers that command() and vertex() hand
    // out therefore stay valid and are not to be freed.
    static Rows rows()
    {
        using E = DisplayListEntry;
        // In this array and the ones below, the position of a name is its encoded value, so
        // nothing can be moved or taken out of the middle. A func field of 3 reads as ABOVE.
        static const char* const compare[]
            = {"NONE", "BELOW", "BELOW_OR_SAME", "ABOVE", "ABOVE_OR_SAME", "SAME", "DIFFERENT", "ALL"};
        // Six names for a three-bit field, so the values 6 and 7 are left without one; the blend
        // factors below are in the same position.
        static const char* const stencilOps[] = {"CLEAR", "HOLD", "SET_REF", "STEP_UP", "STEP_DOWN", "FLIP"};
        static const char* const factors[]
            = {"NIL", "FULL", "SOURCE_ALPHA", "TARGET_ALPHA", "INV_SOURCE_ALPHA", "INV_TARGET_ALPHA"};
        // Follows the numbers of DisplayListEntry::PrimitiveKind, which the interpreter compares
        // with the same four bits. A new kind has to be added in both places.
        static const char* const primitives[] = {"NONE", "BITMAPS", "POINTS", "LINES", "LINE_STRIP", "EDGE_RIGHT",
            "EDGE_LEFT", "EDGE_ABOVE", "EDGE_BELOW", "RECTANGLES"};
        // BILINEAR sits at 1 because that is the filter value for which BitmapPrimitive mixes
        // neighbouring texels.
        static const char* const filters[] = {"NEAREST", "BILINEAR"};
        static const char* const wraps[] = {"BORDER", "REPEAT"};
        static const char* const macros[] = {"MACRO_0", "MACRO_1"};
        // Chosen by bit 17 of the third generation's words for A, B, D and E; the rows for C and F
        // have no such field.
        static const char* const precision[] = {"8.8", "1.15"};

        using F = Field;
        // Field shorthands: unsigned, signed, hex, named, flag, conditional hex.
#define DLF_U(n, h, l)                                                                                                 \
    F                                                                                                                  \
    {                                                                                                                  \
        n, h, l, F::Unsigned, nullptr, 0, -1, 0                                                                        \
    }
// The bit at h carries the sign. The 17-bit value of BITMAP_MATRIX_A thus runs from -65536 to
// 65535, and 0x1FFFF reads as -1.
#define DLF_S(n, h, l)                                                                                                 \
    F                                                                                                                  \
    {                                                                                                                  \
        n, h, l, F::Signed, nullptr, 0, -1, 0                                                                          \
    }
#define DLF_H(n, h, l)                                                                                                 \
    F                                                                                                                  \
    {                                                                                                                  \
        n, h, l, F::Hex, nullptr, 0, -1, 0                                                                             \
    }
// The count comes from the size of t, so t has to be the array itself. A pointer would compile but
// yield a count unrelated to the number of names.
#define DLF_N(n, h, l, t)                                                                                              \
    F                                                                                                                  \
    {                                                                                                                  \
        n, h, l, F::Named, t, uint8_t(sizeof(t) / sizeof(t[0])), -1, 0                                                 \
    }
// The one bit number serves as both hi and lo.
#define DLF_F(n, b)                                                                                                    \
    F                                                                                                                  \
    {                                                                                                                  \
        n, b, b, F::Flag, nullptr, 0, -1, 0                                                                            \
    }
// wb is the bit to test and wv the value it must have. The other macros put -1 in the place of wb,
// which makes their fields unconditional.
#define DLF_HW(n, h, l, wb, wv)                                                                                        \
    F                                                                                                                  \
    {                                                                                                                  \
        n, h, l, F::Hex, nullptr, 0, wb, wv                                                                            \
    }
        // A command row takes its text from the emulator's opcode name.
#define DLR(op, gen, count, ...)                                                                                       \
    Row                                                                                                                \
    {                                                                                                                  \
        E::Command, E::op, gen, #op, count,                                                                            \
        {                                                                                                              \
            __VA_ARGS__                                                                                                \
        }                                                                                                              \
    }
        // Rows are split wherever the layout differs. The word 0x1B001405 is a CLIP_ORIGIN of x
        // 10, y 5 in the first generation, where x starts at bit 9, but x 2, y 1029 in the later
        // ones, where it starts at bit 11. Since DLR uses the opcode both as an enumerator and as
        // text, a misspelt name does not compile.
        static const Row table[] = {
            DLR(LIST_END, All, 0),
            DLR(BITMAP_ADDRESS, First, 1, DLF_H("address", 19, 0)),
            DLR(BITMAP_ADDRESS, Second, 1, DLF_H("address", 21, 0)),
            DLR(BITMAP_ADDRESS, Third, 2, DLF_HW("address", 21, 0, 23, 0), DLF_HW("flash", 22, 0, 23, 1)),
            DLR(CLEAR_RGB, All, 3, DLF_U("red", 23, 16), DLF_U("green", 15, 8), DLF_U("blue", 7, 0)),
            DLR(TAG_VALUE, All, 1, DLF_U("tag", 7, 0)),
            DLR(DRAW_RGB, All, 3, DLF_U("red", 23, 16), DLF_U("green", 15, 8), DLF_U("blue", 7, 0)),
            DLR(BITMAP_HANDLE, All, 1, DLF_U("handle", 4, 0)),
            DLR(BITMAP_CELL, All, 1, DLF_U("cell", 6, 0)),
            DLR(BITMAP_FORMAT, All, 3, DLF_U("format", 23, 19), DLF_U("stride", 18, 9), DLF_U("lines", 8, 0)),
            DLR(BITMAP_EXTENT, All, 5, DLF_N("filter", 20, 20, filters), DLF_N("wrapX", 19, 19, wraps),
                DLF_N("wrapY", 18, 18, wraps), DLF_U("width", 17, 9), DLF_U("height", 8, 0)),
            DLR(ALPHA_TEST, All, 2, DLF_N("func", 10, 8, compare), DLF_U("ref", 7, 0)),
            DLR(STENCIL_TEST, All, 3, DLF_N("func", 18, 16, compare), DLF_U("ref", 15, 8), DLF_H("mask", 7, 0)),
            DLR(BLEND_FACTORS, All, 2, DLF_N("src", 5, 3, factors), DLF_N("dst", 2, 0, factors)),
            DLR(STENCIL_ACTION, All, 2, DLF_N("fail", 5, 3, stencilOps), DLF_N("pass", 2, 0, stencilOps)),
            DLR(POINT_RADIUS, All, 1, DLF_U("size", 12, 0)),
            DLR(LINE_THICKNESS, All, 1, DLF_U("width", 11, 0)),
            DLR(CLEAR_ALPHA, All, 1, DLF_U("alpha", 7, 0)),
            DLR(DRAW_ALPHA, All, 1, DLF_U("alpha", 7, 0)),
            DLR(CLEAR_STENCIL_VALUE, All, 1, DLF_U("stencil", 7, 0)),
            DLR(CLEAR_TAG_VALUE, All, 1, DLF_U("tag", 7, 0)),
            DLR(STENCIL_WRITE_MASK, All, 1, DLF_H("mask", 7, 0)),
            DLR(TAG_WRITE_MASK, All, 1, DLF_U("enable", 0, 0)),
            DLR(BITMAP_MATRIX_A, First | Second, 1, DLF_S("value", 16, 0)),
            DLR(BITMAP_MATRIX_A, Third, 2, DLF_S("value", 16, 0), DLF_N("precision", 17, 17, precision)),
            DLR(BITMAP_MATRIX_B, First | Second, 1, DLF_S("value", 16, 0)),
            DLR(BITMAP_MATRIX_B, Third, 2, DLF_S("value", 16, 0), DLF_N("precision", 17, 17, precision)),
            DLR(BITMAP_MATRIX_C, First | Second, 1, DLF_S("value", 23, 0)),
            DLR(BITMAP_MATRIX_C, Third, 1, DLF_S("value", 20, 0)),
            DLR(BITMAP_MATRIX_D, First | Second, 1, DLF_S("value", 16, 0)),
            DLR(BITMAP_MATRIX_D, Third, 2, DLF_S("value", 16, 0), DLF_N("precision", 17, 17, precision)),
            DLR(BITMAP_MATRIX_E, First | Second, 1, DLF_S("value", 16, 0)),
            DLR(BITMAP_MATRIX_E, Third, 2, DLF_S("value", 16, 0), DLF_N("precision", 17, 17, precision)),
            DLR(BITMAP_MATRIX_F, First | Second, 1, DLF_S("value", 23, 0)),
            DLR(BITMAP_MATRIX_F, Third, 1, DLF_S("value", 20, 0)),
            DLR(CLIP_ORIGIN, First, 2, DLF_U("x", 17, 9), DLF_U("y", 8, 0)),
            DLR(CLIP_ORIGIN, Later, 2, DLF_U("x", 21, 11), DLF_U("y", 10, 0)),
            DLR(CLIP_EXTENT, First, 2, DLF_U("width", 19, 10), DLF_U("height", 9, 0)),
            DLR(CLIP_EXTENT, Later, 2, DLF_U("width", 23, 12), DLF_U("height", 11, 0)),
            DLR(CALL, All, 1, DLF_U("dest", 15, 0)),
            DLR(JUMP, All, 1, DLF_U("dest", 15, 0)),
            DLR(PRIMITIVE_BEGIN, All, 1, DLF_N("kind", 3, 0, primitives)),
            DLR(CHANNEL_WRITE_MASK, All, 4, DLF_F("red", 3), DLF_F("green", 2), DLF_F("blue", 1), DLF_F("alpha", 0)),
            DLR(PRIMITIVE_END, All, 0),
            DLR(STATE_PUSH, All, 0),
            DLR(STATE_POP, All, 0),
            DLR(RETURN, All, 0),
            DLR(MACRO_WORD, All, 1, DLF_N("macro", 0, 0, macros)),
            DLR(CLEAR_BUFFERS, All, 3, DLF_F("color", 2), DLF_F("stencil", 1), DLF_F("tag", 0)),
            DLR(VERTEX_PRECISION, Later, 1, DLF_U("fraction", 2, 0)),
            DLR(BITMAP_FORMAT_HIGH, Later, 2, DLF_U("stride", 3, 2), DLF_U("lines", 1, 0)),
            DLR(BITMAP_EXTENT_HIGH, Later, 2, DLF_U("width", 3, 2), DLF_U("height", 1, 0)),
            DLR(PALETTE_ADDRESS, Later, 1, DLF_H("address", 21, 0)),
            DLR(VERTEX_OFFSET_X, Later, 1, DLF_S("offset", 16, 0)),
            DLR(VERTEX_OFFSET_Y, Later, 1, DLF_S("offset", 16, 0)),
            DLR(BITMAP_FORMAT_EXT, Third, 1, DLF_U("format", 15, 0)),
            DLR(BITMAP_CHANNEL_ORDER, Third, 4, DLF_U("red", 11, 9), DLF_U("green", 8, 6), DLF_U("blue", 5, 3),
                DLF_U("alpha", 2, 0)),
            Row{E::VertexFractional, 0, All, "VERTEX_FRACTIONAL", 2, {DLF_S("x", 29, 15), DLF_S("y", 14, 0)}},
            Row{E::VertexInteger, 0, All, "VERTEX_INTEGER", 4,
                {DLF_U("x", 29, 21), DLF_U("y", 20, 12), DLF_U("handle", 11, 7), DLF_U("cell", 6, 0)}},
        };
#undef DLR
#undef DLF_U
#undef DLF_S
#undef DLF_H
#undef DLF_N
#undef DLF_F
#undef DLF_HW
        // The count follows the array, so a new row is found by both lookups without any further
        // change.
        return Rows{table, sizeof(table) / sizeof(table[0])};
    }
};

} // namespace qb2xxemu
