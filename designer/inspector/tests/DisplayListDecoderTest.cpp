/*
 * Checks the decoder from its inputs to its final text. One test maps chip modes to interfaces,
 * one compares the command table with GenerationRules, and one decodes sample words and compares
 * the complete strings. The table test calls no decoder method, so a failure there points at the
 * table itself, while a failure in the sample words alone points at a field layout, a name or the
 * formatting. The tests share no state and can run in any order.
 */
#include "DisplayListDecoder.h"

#include "graphics/DisplayListCommandTable.h"
#include "graphics/GenerationRules.h"

#include <gtest/gtest.h>

using qb2xxemu::DisplayListCommandTable;
using qb2xxemu::Generation;
using qb2xxemu::GenerationRules;

namespace {

constexpr int First = DisplayListDecoder::FirstGeneration;
constexpr int Second = DisplayListDecoder::SecondGeneration;
constexpr int Third = DisplayListDecoder::ThirdGeneration;

// Builds a command word with the opcode in the top byte: opcode 2 with 0xFF8001 gives 0x02FF8001.
// The payload is not masked, so it must stay below 1 << 24, and an opcode above 63 would reach the
// two top bits that mark the other word forms.
quint32 command(quint32 opcode, quint32 payload)
{
    return (opcode << 24) | payload;
}

} // namespace

TEST(DisplayListDecoder, ChipModesPickTheirGeneration)
{
    // 0x000 and 0x800 must agree because the high byte is ignored. The cases take in both ends of
    // the second generation's range, 0x810 and 0x813, and 0x8FF, which reaches the last entry of
    // the lookup table.
    const struct
    {
        quint16 mode;
        int interface;
    } cases[] = {
        {0x000, First},
        {0x800, First},
        {0x801, First},
        {0x810, Second},
        {0x811, Second},
        {0x812, Second},
        {0x813, Second},
        {0x815, Third},
        {0x816, Third},
        {0x8FF, Third},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayListDecoder::interfaceForChipMode(c.mode), c.interface) << std::hex << c.mode;
}

// The table agrees with the interpreter's rules: every opcode up to the
// generation's highest is a named command or a skipped one, and the limits
// are the emulator's own.
TEST(DisplayListDecoder, TableCoversEveryOpcodeTheInterpreterAccepts)
{
    // Pairs the interpreter's name for a generation with the table's bit for it, so that both
    // sides are asked about the same chip.
    const struct
    {
        Generation generation;
        uint8_t bit;
    } generations[] = {{Generation::First, DisplayListCommandTable::First},
        {Generation::Second, DisplayListCommandTable::Second}, {Generation::Third, DisplayListCommandTable::Third}};
    for (const auto& g : generations) {
        const GenerationRules& rules = GenerationRules::of(g.generation);
        EXPECT_EQ(DisplayListCommandTable::highestOpcode(g.bit), rules.highestOpcode);
        // 63 is the largest opcode a command word can carry: 64 << 24 is 0x40000000, which is
        // already a vertex word. Going past the highest valid opcode also checks that the table
        // names nothing beyond it.
        for (uint32_t op = 0; op <= 63; ++op) {
            EXPECT_EQ(DisplayListCommandTable::isIgnoredOpcode(op, g.bit), rules.isIgnoredOpcode(op)) << op;
            const bool named = DisplayListCommandTable::command(op, g.bit) != nullptr;
            if (op > rules.highestOpcode) {
                EXPECT_FALSE(named) << "opcode " << op << " is invalid in generation " << int(g.bit);
            } else {
                // Comparing two truth values for inequality demands exactly one of them. An opcode
                // that is both named and skipped fails, and so does one that is neither.
                EXPECT_NE(named, rules.isIgnoredOpcode(op)) << "opcode " << op << " generation " << int(g.bit);
            }
        }
    }
    // One row per opcode and generation, and every field inside the word.
    for (const auto& row : DisplayListCommandTable::rows()) {
        // Every row is compared with every other one; the address check keeps a row from clashing
        // with itself.
        for (const auto& other : DisplayListCommandTable::rows()) {
            if (&row != &other && row.form == other.form && row.opcode == other.opcode) {
                // An opcode may have several rows if their generation bits do not overlap, as with
                // CLIP_ORIGIN, whose x starts at bit 9 in the first generation and at bit 11 in
                // the second. A shared bit would let two rows claim the same word.
                EXPECT_EQ(row.generations & other.generations, 0) << row.name;
            }
        }
        for (int i = 0; i < row.fieldCount; ++i) {
            // Both ends belong to the field, so a one-bit field has lo equal to hi.
            EXPECT_LE(row.fields[i].lo, row.fields[i].hi) << row.name;
            // Command fields must end below bit 24, where the opcode starts, and vertex fields
            // below bit 30, where the form bits start.
            EXPECT_LT(row.fields[i].hi, row.form == qb2xxemu::DisplayListEntry::Command ? 24 : 30) << row.name;
        }
    }
}

// The whole text is compared, so a changed name, field order, separator or number base in the
// table or the decoder needs the same change here.
TEST(DisplayListDecoder, WordsReadAsTheEmulatorReadsThem)
{
    const struct
    {
        // The same payload can read differently in each generation: 0xFFFFFF under opcode 1 gives
        // address 0xfffff in the first and 0x3fffff in the second.
        int interface;
        // Several words set bits outside their fields to show that these are ignored: 0xFF as a
        // bitmap handle reads as 31. In the fractional vertex, -16 is cut to 15 bits, 0x7FF0,
        // before the shift; uncut, its sign bits would spill into the form bits and turn the word
        // into an ignored one.
        quint32 word;
        // Flags appear only when set: 0xA has bits 3 and 1, hence "red, blue", and a word with no
        // flag set leaves the brackets empty. A value without a name stays a number, as in src=7.
        const char* text;
    } cases[] = {
        {Third, 0x00000000, "LIST_END()"},
        {Third, 0x00001234, "LIST_END()"},
        {Second, command(2, 0xFF8001), "CLEAR_RGB(red=255, green=128, blue=1)"},
        {First, command(4, 0x0000FF), "DRAW_RGB(red=0, green=0, blue=255)"},
        {Third, command(5, 0xFF), "BITMAP_HANDLE(handle=31)"},
        {First, command(1, 0xFFFFFF), "BITMAP_ADDRESS(address=0xfffff)"},
        {Second, command(1, 0xFFFFFF), "BITMAP_ADDRESS(address=0x3fffff)"},
        {Third, command(1, 0x7FFFFF), "BITMAP_ADDRESS(address=0x3fffff)"},
        {Third, command(1, 0x800010), "BITMAP_ADDRESS(flash=0x10)"},
        {Third, command(7, (3u << 19) | (40u << 9) | 20u), "BITMAP_FORMAT(format=3, stride=40, lines=20)"},
        {Second, command(8, (1u << 20) | (1u << 18) | (64u << 9) | 32u),
            "BITMAP_EXTENT(filter=BILINEAR, wrapX=BORDER, wrapY=REPEAT, width=64, height=32)"},
        {Third, command(9, (5u << 8) | 128u), "ALPHA_TEST(func=SAME, ref=128)"},
        {Third, command(10, (6u << 16) | (3u << 8) | 0xF0u), "STENCIL_TEST(func=DIFFERENT, ref=3, mask=0xf0)"},
        {Third, command(11, (2u << 3) | 4u), "BLEND_FACTORS(src=SOURCE_ALPHA, dst=INV_SOURCE_ALPHA)"},
        {Third, command(11, (7u << 3) | 6u), "BLEND_FACTORS(src=7, dst=6)"},
        {Third, command(12, (3u << 3) | 1u), "STENCIL_ACTION(fail=STEP_UP, pass=HOLD)"},
        {Third, command(13, 0xFFFF), "POINT_RADIUS(size=8191)"},
        {Third, command(14, 24), "LINE_THICKNESS(width=24)"},
        {Third, command(20, 0xFE), "TAG_WRITE_MASK(enable=0)"},
        // The transform: 8.8 in the older chips, a precision bit in the QB215.
        {Second, command(21, 0x1FF00), "BITMAP_MATRIX_A(value=-256)"},
        {Third, command(21, (1u << 17) | 0x8000u), "BITMAP_MATRIX_A(value=32768, precision=1.15)"},
        {Third, command(22, 0x100), "BITMAP_MATRIX_B(value=256, precision=8.8)"},
        {Second, command(23, 0x800000), "BITMAP_MATRIX_C(value=-8388608)"},
        {Third, command(23, 0x100000), "BITMAP_MATRIX_C(value=-1048576)"},
        // The clip rectangle's fields lie elsewhere in the first generation.
        {First, command(27, (10u << 9) | 20u), "CLIP_ORIGIN(x=10, y=20)"},
        {Second, command(27, (10u << 11) | 20u), "CLIP_ORIGIN(x=10, y=20)"},
        {First, command(28, (480u << 10) | 272u), "CLIP_EXTENT(width=480, height=272)"},
        {Third, command(28, (800u << 12) | 480u), "CLIP_EXTENT(width=800, height=480)"},
        {Third, command(29, 0xFF0010), "CALL(dest=16)"},
        {Third, command(30, 0x07FF), "JUMP(dest=2047)"},
        {Third, command(31, 9), "PRIMITIVE_BEGIN(kind=RECTANGLES)"},
        {Third, command(31, 12), "PRIMITIVE_BEGIN(kind=12)"},
        {Third, command(32, 0xA), "CHANNEL_WRITE_MASK(red, blue)"},
        {Third, command(33, 0), "PRIMITIVE_END()"},
        {Third, command(34, 0), "STATE_PUSH()"},
        {Third, command(35, 0), "STATE_POP()"},
        {Third, command(36, 0), "RETURN()"},
        {Third, command(37, 1), "MACRO_WORD(macro=MACRO_1)"},
        {Third, command(38, 7), "CLEAR_BUFFERS(color, stencil, tag)"},
        {Third, command(38, 0), "CLEAR_BUFFERS()"},
        {Second, command(39, 4), "VERTEX_PRECISION(fraction=4)"},
        {Second, command(40, 0xE), "BITMAP_FORMAT_HIGH(stride=3, lines=2)"},
        {Third, command(42, 0x3FFFFF), "PALETTE_ADDRESS(address=0x3fffff)"},
        {Second, command(43, 0x1FFFF), "VERTEX_OFFSET_X(offset=-1)"},
        {Third, command(46, 0x93B0), "BITMAP_FORMAT_EXT(format=37808)"},
        {Third, command(47, (1u << 9) | (2u << 6) | (3u << 3) | 4u),
            "BITMAP_CHANNEL_ORDER(red=1, green=2, blue=3, alpha=4)"},
        // Words the interpreter refuses or skips.
        {First, command(39, 4), "(invalid entry 39)"},
        {Second, command(46, 0), "(invalid entry 46)"},
        {Third, command(49, 0), "(invalid entry 49)"},
        {Second, command(45, 0), "(ignored entry 45)"},
        {Third, command(48, 0), "(ignored entry 48)"},
        {Third, 0xC0000000, "(ignored word)"},
        // Vertices: sixteenths with a sign, or whole pixels with handle and cell.
        {Third, 0x40000000u | ((0x7FFFu & quint32(-16)) << 15) | 160u, "VERTEX_FRACTIONAL(x=-16, y=160)"},
        {First, 0x80000000u | (100u << 21) | (200u << 12) | (3u << 7) | 5u,
            "VERTEX_INTEGER(x=100, y=200, handle=3, cell=5)"},
    };
    // The interface is printed before the switch to hexadecimal, which then applies to the word.
    for (const auto& c : cases)
        EXPECT_EQ(DisplayListDecoder::toString(c.interface, c.word).toStdString(), c.text)
            << "interface " << c.interface << " word 0x" << std::hex << c.word;
}
