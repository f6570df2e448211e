#pragma once

#include "RomFontLayout.h"
#include "RomRegionBuilder.h"

#include <string>
#include <vector>

namespace romfont {

// Writes the C++ source that the emulator library compiles: the font
// region of every generation's built-in ROM and
// qb2xxemu::RomFontImage::forGeneration. The file is replaced only once it
// is complete.
class SourceWriter
{
public:
    static bool write(const std::string& path, const std::vector<GenerationLayout>& layouts,
        const std::vector<RomRegion>& regions, std::string& error);
};

} // namespace romfont
