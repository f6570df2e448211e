#include "RomFontLayout.h"

namespace romfont {

uint32_t FontSlot::layoutFormat() const
{
    switch (format) {
    case GlyphFormat::L1:
        return 1;
    case GlyphFormat::L4:
        return 2;
    case GlyphFormat::Astc8x8:
        return 0x93B7;
    }
    return 0;
}

uint32_t FontSlot::layoutRows() const
{
    return format == GlyphFormat::Astc8x8 ? (height + 7) / 8 : height;
}

namespace {

using GF = GlyphFormat;
using TF = Typeface;
using CH = CharacterHalf;

// Handles 16 to 30, the same in every generation: two fixed 8x8 halves,
// two fixed 8x16 halves, six proportional one-bit sizes and five
// proportional four-bit sizes.
std::vector<FontSlot> commonSlots()
{
    return {
        {16, GF::L1, 1, 8, 8, TF::SansMonoBold, CH::Lower, true, 9, 7, 100},
        {17, GF::L1, 1, 8, 8, TF::SansMonoBold, CH::Upper, true, 9, 7, 100},
        {18, GF::L1, 1, 8, 16, TF::SansMono, CH::Lower, true},
        {19, GF::L1, 1, 8, 16, TF::SansMono, CH::Upper, true},
        {20, GF::L1, 2, 10, 13, TF::Sans, CH::Lower, false},
        {21, GF::L1, 2, 13, 17, TF::Sans, CH::Lower, false},
        {22, GF::L1, 2, 14, 20, TF::Sans, CH::Lower, false},
        {23, GF::L1, 3, 17, 22, TF::Sans, CH::Lower, false},
        {24, GF::L1, 3, 24, 29, TF::Sans, CH::Lower, false},
        {25, GF::L1, 4, 30, 38, TF::Sans, CH::Lower, false},
        {26, GF::L4, 7, 14, 16, TF::Sans, CH::Lower, false},
        {27, GF::L4, 8, 16, 20, TF::Sans, CH::Lower, false},
        {28, GF::L4, 9, 18, 25, TF::Sans, CH::Lower, false},
        {29, GF::L4, 11, 22, 28, TF::Sans, CH::Lower, false},
        {30, GF::L4, 14, 28, 36, TF::Sans, CH::Lower, false},
    };
}

GenerationLayout make(const char* name, uint32_t romArea, uint32_t romSize, FontSlot last)
{
    GenerationLayout g{name, romArea, romSize, commonSlots()};
    g.slots.push_back(last);
    return g;
}

} // namespace

std::vector<GenerationLayout> RomFontLayout::generations()
{
    // Handle 31 is the largest size: ASTC where the chip decodes it, four
    // bits per texel on the second generation, one bit on the first, whose
    // 256 KB ROM holds no more.
    return {
        make("First", 0x0C0000, 0x40000, {31, GF::L1, 5, 36, 49, TF::Sans, CH::Lower, false}),
        make("Second", 0x200000, 0x100000, {31, GF::L4, 18, 36, 49, TF::Sans, CH::Lower, false}),
        make("Third", 0x200000, 0x100000, {31, GF::Astc8x8, 80, 36, 49, TF::Sans, CH::Lower, false}),
    };
}

} // namespace romfont
