#pragma once

#include "GlyphCells.h"
#include "RomFontLayout.h"

#include <string>

namespace romfont {

class GlyphRasteriser;

// Draws the 128 characters of a ROM font handle into cells of the handle's
// size: picks the largest pixel size at which every printable ASCII glyph
// fits the cell, puts the lowest descender on the bottom row, and records
// each character's advance as its width byte (0 for codes without a glyph).
class FontCellRenderer
{
public:
    static bool render(const FontSlot& slot, GlyphRasteriser& rasteriser, GlyphCells& cells, std::string& error);

    // The character a cell shows: the code for codes 32..126, the Latin-1
    // character for 160..255; 0 for codes without a glyph.
    static uint32_t codePointOf(const FontSlot& slot, int cell);
};

} // namespace romfont
