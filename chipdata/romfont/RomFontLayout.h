#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace romfont {

// How the glyphs of one ROM font handle are stored.
enum class GlyphFormat {
    L1, // one bit per texel, layout format 1
    L4, // four bits per texel, layout format 2
    Astc8x8, // ASTC blocks of 8x8 texels, layout format 0x93B7
};

// The typeface a handle is rendered from.
enum class Typeface {
    SansMono,
    SansMonoBold,
    Sans,
};

// Which 128 characters a handle's cells hold: codes 0..127, or the upper
// half 128..255 (for the character-grid formats that read handles 17 and
// 19 for codes from 128).
enum class CharacterHalf {
    Lower,
    Upper
};

struct FontSlot
{
    int handle;
    GlyphFormat format;
    uint32_t stride; // bytes per layout row
    uint32_t width; // glyph cell width in pixels
    uint32_t height; // glyph cell height in pixels
    Typeface typeface;
    CharacterHalf half;
    bool fixedPitch; // every printable character advances by the cell width
    // Drawing hints for cells too small for an automatic fit (0: automatic):
    // the pixel size down, the baseline's row (descenders below it are cut),
    // and, for one-bit cells, the coverage from which an antialiased
    // rendering counts as set (0: a rendering hinted for one bit per pixel).
    int pixelsDown = 0;
    int baselineRow = 0;
    int coverageThreshold = 0;

    uint32_t layoutFormat() const;
    // Rows of the layout: pixel rows, or block rows for ASTC.
    uint32_t layoutRows() const;
    uint32_t cellBytes() const { return stride * layoutRows(); }
};

// The font region of one chip generation's ROM.
struct GenerationLayout
{
    std::string name; // First, Second or Third, as the emulator names them
    uint32_t romArea; // chip address of the ROM
    uint32_t romSize; // bytes
    std::vector<FontSlot> slots; // handles 16 to 31 in order
};

class RomFontLayout
{
public:
    static std::vector<GenerationLayout> generations();
};

} // namespace romfont
