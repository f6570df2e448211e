#include "SourceWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace romfont {

namespace {

// Bytes as a string literal: printable characters as they are, the rest
// as three-digit octal escapes, which never run into the next character.
void writeBytes(std::ostream& out, const std::vector<uint8_t>& bytes)
{
    const size_t perLine = 96;
    for (size_t start = 0; start < bytes.size(); start += perLine) {
        out << "    \"";
        for (size_t i = start; i < bytes.size() && i < start + perLine; ++i) {
            const uint8_t b = bytes[i];
            if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
                out << char(b);
            } else {
                char esc[5];
                std::snprintf(esc, sizeof esc, "\\%03o", b);
                out << esc;
            }
        }
        out << "\"\n";
    }
}

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

} // namespace

bool SourceWriter::write(const std::string& path, const std::vector<GenerationLayout>& layouts,
    const std::vector<RomRegion>& regions, std::string& error)
{
    std::ostringstream out;
    out << "// Made by the ROM font generator (chipdata/romfont) from the DejaVu fonts.\n"
           "// Do not edit: the build writes it anew.\n\n"
           "#include \"core/RomFontImage.h\"\n\n"
           "namespace qb2xxemu {\n\nnamespace {\n\n";
    for (size_t g = 0; g < layouts.size(); ++g) {
        out << "// " << layouts[g].name << " generation: " << regions[g].bytes.size() << " bytes.\n";
        out << "const char k" << layouts[g].name << "Region[] =\n";
        writeBytes(out, regions[g].bytes);
        out << "    ;\n\n";
    }
    out << "} // namespace\n\n"
           "const RomFontImage* RomFontImage::forGeneration(Generation generation)\n{\n";
    for (size_t g = 0; g < layouts.size(); ++g) {
        const GenerationLayout& l = layouts[g];
        const RomRegion& r = regions[g];
        out << "    static const RomFontImage k" << l.name << "{" << hex(l.romArea) << ", " << hex(l.romSize) << ", "
            << hex(r.offset) << ", reinterpret_cast<const uint8_t*>(k" << l.name << "Region), " << r.bytes.size()
            << ", " << hex(r.tableAddress) << "};\n";
    }
    out << "    switch (generation) {\n";
    for (const GenerationLayout& l : layouts)
        out << "    case Generation::" << l.name << ":\n        return &k" << l.name << ";\n";
    out << "    }\n    return nullptr;\n}\n\n} // namespace qb2xxemu\n";

    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot write " + temporary;
            return false;
        }
        const std::string text = out.str();
        file.write(text.data(), std::streamsize(text.size()));
        file.close();
        if (!file) {
            error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace romfont
