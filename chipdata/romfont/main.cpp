// The ROM font generator: draws the glyphs of the built-in ROM's font
// handles 16 to 31 from the DejaVu fonts, quantises them to each handle's
// layout format, and writes the C++ source of each generation's ROM font
// region.
//
//   romfont_generator --font-dir DIR --output FILE

#include "FontCellRenderer.h"
#include "GlyphPacker.h"
#include "GlyphRasteriser.h"
#include "RomFontLayout.h"
#include "RomRegionBuilder.h"
#include "SourceWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

using namespace romfont;

namespace {

const char* fileOf(Typeface typeface)
{
    switch (typeface) {
    case Typeface::SansMono:
        return "DejaVuSansMono.ttf";
    case Typeface::SansMonoBold:
        return "DejaVuSansMono-Bold.ttf";
    case Typeface::Sans:
        return "DejaVuSans.ttf";
    }
    // Reached only for a value outside the cases above; the empty name leaves just the directory
    // and a slash as the path to open.
    return "";
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "romfont_generator: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string fontDir;
    std::string output;
    // Options are read in pairs, name then value. The bound i + 1 < argc keeps argv[i + 1] in
    // range: with argc 5, i takes the values 1 and 3.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--font-dir") == 0)
            fontDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--output") == 0)
            output = argv[i + 1];
        else
            return fail(std::string("unknown option ") + argv[i]);
    }
    if (fontDir.empty() || output.empty())
        return fail("usage: romfont_generator --font-dir DIR --output FILE");

    // A handle drawn the same way in several generations is drawn once.
    using SlotKey = std::tuple<int, int, uint32_t>;
    // Held through a pointer in the map, so the addresses of cells and data handed to
    // RomRegionBuilder stay valid while later handles are added.
    struct Drawn
    {
        GlyphCells cells;
        std::vector<uint8_t> data;
    };
    std::map<SlotKey, std::unique_ptr<Drawn>> drawn;
    // Each typeface is opened when a slot first needs it and then serves every later slot, in all
    // generations.
    std::map<Typeface, std::unique_ptr<GlyphRasteriser>> faces;

    const std::vector<GenerationLayout> layouts = RomFontLayout::generations();
    std::vector<RomRegion> regions;
    // Summed over all pack calls. A handle shared by several generations is packed once, so it
    // counts once.
    GlyphPacker::Statistics stats;
    std::string error;
    for (const GenerationLayout& layout : layouts) {
        // Both lists run parallel to layout.slots: entry i belongs to slot i, whether it was drawn
        // just now or earlier.
        std::vector<const GlyphCells*> cells;
        std::vector<const std::vector<uint8_t>*> data;
        for (const FontSlot& slot : layout.slots) {
            // Sharing rests on these three fields alone, so slots that agree in them must also
            // agree in size, typeface and characters.
            const SlotKey key{slot.handle, int(slot.format), slot.stride};
            auto it = drawn.find(key);
            if (it == drawn.end()) {
                // The subscript inserts a null pointer for a typeface not seen before, which is
                // what the next test looks for.
                auto& face = faces[slot.typeface];
                if (!face) {
                    face = std::make_unique<GlyphRasteriser>();
                    if (!face->open(fontDir + "/" + fileOf(slot.typeface), error))
                        return fail(error);
                }
                auto d = std::make_unique<Drawn>();
                if (!FontCellRenderer::render(slot, *face, d->cells, error))
                    return fail("handle " + std::to_string(slot.handle) + ": " + error);
                if (!GlyphPacker::pack(slot, d->cells, d->data, stats, error))
                    return fail("handle " + std::to_string(slot.handle) + ": " + error);
                it = drawn.emplace(key, std::move(d)).first;
            }
            cells.push_back(&it->second->cells);
            data.push_back(&it->second->data);
        }
        RomRegion region;
        if (!RomRegionBuilder::build(layout, cells, data, region, error))
            return fail(error);
        regions.push_back(std::move(region));
    }
    // Writing comes after every region has been built, so a failure in drawing, packing or
    // building leaves an existing output file as it was.
    if (!SourceWriter::write(output, layouts, regions, error))
        return fail(error);
    // The test avoids dividing by zero when no handle uses ASTC. A block has 64 texels: 2 blocks
    // with a squared error of 512 give 512 / 128 = 4, printed as 2.00.
    if (stats.astcBlocks > 0)
        std::printf("romfont_generator: %llu ASTC blocks, RMS error %.2f\n",
            static_cast<unsigned long long>(stats.astcBlocks),
            std::sqrt(double(stats.astcSquaredError) / double(stats.astcBlocks * 64)));
    return 0;
}
