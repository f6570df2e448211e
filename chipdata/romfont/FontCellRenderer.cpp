/*
 * Finds a glyph size by trial: sets a size on the rasteriser, measures the printable ASCII glyphs
 * at it and keeps the first size that fits. The 128 cells are then drawn at that size, with pixels
 * outside the cell dropped. The rasteriser's current size is shared state, so each measurement and
 * the final drawing depend on the size set just before. The cells hold coverage whatever the
 * slot's format; GlyphPacker turns it into stored bits.
 */
#include "FontCellRenderer.h"

#include "GlyphRasteriser.h"

#include <algorithm>

namespace romfont {

namespace {

struct Extent
{
    // The far-off starting values give way to the first glyph with rows. bottom is negative below
    // the baseline, so top 10 and bottom -3 span 13 rows.
    int top = -1000;
    int bottom = 1000;
    int maxAdvance = 0;
};

Extent measure(GlyphRasteriser& rasteriser, GlyphRasteriser::Mode mode)
{
    Extent e;
    for (uint32_t c = 33; c <= 126; ++c) {
        RenderedGlyph g = rasteriser.render(c, mode);
        if (!g.present)
            continue;
        // A blank glyph has no edges to measure, but its advance still counts.
        if (g.rows > 0) {
            e.top = std::max(e.top, g.top);
            e.bottom = std::min(e.bottom, g.top - g.rows);
        }
        e.maxAdvance = std::max(e.maxAdvance, g.advance);
    }
    return e;
}

} // namespace

uint32_t FontCellRenderer::codePointOf(const FontSlot& slot, int cell)
{
    // Cell 65 is code 65 in the lower half and 193 in the upper; cells 0 to 31 give 0 in both.
    const int code = slot.half == CharacterHalf::Upper ? cell + 128 : cell;
    if (code >= 32 && code <= 126)
        return uint32_t(code);
    if (code >= 160 && code <= 255)
        return uint32_t(code);
    return 0;
}

bool FontCellRenderer::render(const FontSlot& slot, GlyphRasteriser& rasteriser, GlyphCells& cells, std::string& error)
{
    const bool hintedMono = slot.format == GlyphFormat::L1 && slot.coverageThreshold == 0;
    const GlyphRasteriser::Mode mode = hintedMono ? GlyphRasteriser::Mode::Mono : GlyphRasteriser::Mode::Grey;
    const int width = int(slot.width);
    const int height = int(slot.height);

    // The largest size whose printable ASCII glyphs fit the cell. A
    // fixed-pitch face is then widened until its advance fills the cell, as
    // the classic character cells are drawn.
    int down = 0;
    int across = 0;
    Extent extent;
    const bool forced = slot.pixelsDown > 0;
    // Counting down makes the first fit the largest. A forced size skips the height check but
    // still shrinks until the widest advance fits the cell.
    for (int candidate = forced ? slot.pixelsDown : height * 2; candidate >= 4 && down == 0; --candidate) {
        if (!rasteriser.setPixelSize(candidate, candidate))
            continue;
        Extent e = measure(rasteriser, mode);
        if ((forced || e.top - e.bottom <= height) && e.maxAdvance <= width) {
            down = across = candidate;
            extent = e;
        }
    }
    if (down == 0) {
        error = "no pixel size fits a cell of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (slot.fixedPitch) {
        for (int wider = across + 1; wider <= 3 * down; ++wider) {
            if (!rasteriser.setPixelSize(wider, down))
                break;
            Extent e = measure(rasteriser, mode);
            if (e.maxAdvance > width || (!forced && e.top - e.bottom > height))
                break;
            across = wider;
            extent = e;
        }
    }
    // The widening loop can end with a rejected width still set, so the chosen size must be set
    // again before drawing.
    rasteriser.setPixelSize(across, down);
    const int size = down;

    cells.width = slot.width;
    cells.height = slot.height;
    cells.pixelSize = size;
    cells.cells.assign(128, std::vector<uint8_t>(size_t(width) * height, 0));
    // The baseline lies below this many rows; by default the lowest
    // descender sits on the bottom row.
    const int baseline = slot.baselineRow > 0 ? slot.baselineRow : height + extent.bottom;

    for (int cell = 0; cell < 128; ++cell) {
        const uint32_t codePoint = codePointOf(slot, cell);
        cells.widths[cell] = 0;
        if (codePoint == 0)
            continue;
        RenderedGlyph g = rasteriser.render(codePoint, mode);
        if (!g.present)
            continue;
        int penX = 0;
        if (slot.fixedPitch)
            penX = (width - g.advance) / 2;
        cells.widths[cell] = uint8_t(slot.fixedPitch ? width : std::min(g.advance, width));
        std::vector<uint8_t>& out = cells.cells[cell];
        for (int y = 0; y < g.rows; ++y) {
            // With height 16 and extent.bottom -4 the baseline is 12, so a glyph with top 10
            // starts at row 2. Latin-1 glyphs were not measured and can reach past the cell, hence
            // the bounds checks.
            const int cy = baseline - g.top + y;
            if (cy < 0 || cy >= height)
                continue;
            for (int x = 0; x < g.width; ++x) {
                const int cx = penX + g.left + x;
                if (cx < 0 || cx >= width)
                    continue;
                uint8_t c = g.coverage[size_t(y) * g.width + x];
                // At threshold 100, coverage 99 becomes 0 and 100 becomes 255, which GlyphPacker's
                // own cut at 128 then leaves as decided here.
                if (slot.format == GlyphFormat::L1 && slot.coverageThreshold > 0)
                    c = c >= slot.coverageThreshold ? 255 : 0;
                out[size_t(cy) * width + cx] = c;
            }
        }
    }
    return true;
}

} // namespace romfont
