#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace romfont {

// One glyph as the rasteriser draws it: a coverage bitmap (0..255 per
// pixel) placed relative to the pen position on the baseline.
struct RenderedGlyph
{
    bool present = false; // the typeface has the character
    int left = 0; // pixels from the pen position to the bitmap
    int top = 0; // pixels from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    int advance = 0; // whole pixels the pen moves
    std::vector<uint8_t> coverage; // width * rows
};

// Draws glyphs of one TrueType face with FreeType, either one bit per pixel
// (hinted for monochrome output) or antialiased.
class GlyphRasteriser
{
public:
    enum class Mode {
        Mono,
        Grey
    };

    GlyphRasteriser();
    ~GlyphRasteriser();
    GlyphRasteriser(const GlyphRasteriser&) = delete;
    GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

    bool open(const std::string& path, std::string& error);
    // Pixels per em, across and down.
    bool setPixelSize(int across, int down);
    RenderedGlyph render(uint32_t codePoint, Mode mode);

private:
    struct Library;
    Library* m_library;
};

} // namespace romfont
