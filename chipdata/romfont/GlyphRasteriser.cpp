/*
 * Wraps one FreeType library and face, and copies each rendered glyph into a bitmap of one byte
 * per pixel. A face must be opened and a pixel size set before rendering; the size stays in force
 * until it is changed. Both modes give the same coverage form, so callers need not know FreeType's
 * bitmap layouts.
 */
#include "GlyphRasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace romfont {

struct GlyphRasteriser::Library
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

GlyphRasteriser::GlyphRasteriser()
    : m_library(new Library)
{ }

GlyphRasteriser::~GlyphRasteriser()
{
    // The face must go first, because closing the library also destroys the faces it owns.
    if (m_library->face)
        FT_Done_Face(m_library->face);
    if (m_library->library)
        FT_Done_FreeType(m_library->library);
    delete m_library;
}

bool GlyphRasteriser::open(const std::string& path, std::string& error)
{
    if (!m_library->library && FT_Init_FreeType(&m_library->library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    if (FT_New_Face(m_library->library, path.c_str(), 0, &m_library->face) != 0) {
        error = "cannot open font " + path;
        return false;
    }
    return true;
}

bool GlyphRasteriser::setPixelSize(int across, int down)
{
    return FT_Set_Pixel_Sizes(m_library->face, FT_UInt(across), FT_UInt(down)) == 0;
}

RenderedGlyph GlyphRasteriser::render(uint32_t codePoint, Mode mode)
{
    RenderedGlyph glyph;
    FT_Face face = m_library->face;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // FreeType returns index 0 for a character the face lacks; the glyph then goes back with
    // present false.
    if (index == 0)
        return glyph;
    const FT_Int32 flags = mode == Mode::Mono ? (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)
                                              : (FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(face, index, flags) != 0)
        return glyph;
    // FreeType reuses this slot for the next load, so the pixels are copied out below.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.present = true;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    // The advance is in 64ths of a pixel, and adding 32 rounds it: 415 gives 6, 416 gives 7.
    glyph.advance = int((slot->advance.x + 32) >> 6);
    glyph.coverage.assign(size_t(glyph.width) * glyph.rows, 0);
    for (int y = 0; y < glyph.rows; ++y) {
        // Rows are pitch bytes apart, which can differ from the width because of packing or
        // padding.
        const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            uint8_t c = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                c = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
            else
                c = row[x];
            glyph.coverage[size_t(y) * glyph.width + x] = c;
        }
    }
    return glyph;
}

} // namespace romfont
