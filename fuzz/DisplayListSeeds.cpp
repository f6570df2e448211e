// Writes the seed inputs of the display-list fuzz target into the folder
// named on the command line: lists of the kinds the graphics tests draw
// (clears, every primitive, bitmaps of several formats over filled memory,
// calls, jumps and macros), for each chip generation.
#include "DisplayListEncoder.h"
#include "DisplayListInput.h"

#include <cstdio>
#include <string>
#include <vector>

using D = qb2xxemu::test::DisplayListEncoder;
using displaylistfuzz::Input;

namespace {

// An aggregate, so seeds() can brace-initialise the leading members and leave the rest at their
// defaults. No list there goes past memory, so each seed is drawn as a 64 by 16 frame. A height
// has to stay within 1 to 32: encode stores height - 1 in one byte and decode takes it modulo 32.
struct Seed
{
    std::string name;
    std::vector<uint32_t> words;
    std::vector<uint8_t> memory;
    uint32_t width = 64;
    uint32_t height = 16;
    uint8_t flags = 0;
};

// Fixed filler, the same on every run. The factor 37 is odd, so alone it would repeat after 256
// bytes; the i >> 3 term shifts later rows. Byte 0 is 0, for example, while byte 256 is 9472 + 32,
// which is 32 modulo 256.
std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 37 + (i >> 3));
    return bytes;
}

// Each name becomes part of a file name, so two seeds with the same name would overwrite each
// other.
std::vector<Seed> seeds()
{
    std::vector<Seed> list;
    list.push_back({"clear-rectangle",
        {D::clearRgb(0x203040), D::clear(true, true, true), D::rgb(0xFF8000), D::begin(D::Rectangles),
            D::vertex(16, 16), D::vertex(400, 200), D::end()}});
    list.push_back({"points-lines",
        {D::pointRadius(40), D::begin(D::Points), D::vertex(80, 80), D::vertexInt(30, 8), D::lineWidth(24),
            D::begin(D::Lines), D::vertex(0, 0), D::vertex(900, 200), D::begin(D::LineStrip), D::vertexInt(1, 1),
            D::vertexInt(40, 12), D::vertexInt(60, 2), D::end()}});
    list.push_back({"edge-strips",
        {D::begin(D::EdgeRight), D::vertexInt(10, 2), D::vertexInt(30, 14), D::begin(D::EdgeAbove), D::vertexInt(5, 5),
            D::vertexInt(60, 9), D::begin(D::EdgeBelow), D::vertexInt(2, 12), D::vertexInt(50, 3), D::end()}});
    list.push_back({"blend-stencil-scissor",
        {D::stencilTest(2, 1, 255), D::stencilAction(1, 2), D::blend(2, 4), D::alphaTest(3, 128),
            D::colorMask(true, false, true, true), D::clipOrigin(4, 2), D::clipExtent(40, 10), D::begin(D::Rectangles),
            D::vertex(0, 0), D::vertex(1000, 1000), D::tag(7), D::tagMask(1), D::end()}});
    // The 512 bytes land at the start of general RAM, so the bitmap at address 64 has non-zero
    // data behind it. Both vertices pass 2, the value given to handle.
    for (uint32_t format : {1u, 2u, 3u, 7u, 8u, 17u}) {
        list.push_back({"bitmap-format-" + std::to_string(format),
            {D::handle(2), D::bitmapAddress(64), D::bitmapFormat(format, 16, 8), D::bitmapExtent(1, 1, 0, 24, 12),
                D::matrix('A', 0x8000), D::begin(D::Bitmaps), D::vertexInt(3, 2, 2, 0), D::vertexInt(30, 5, 2, 1),
                D::end()},
            pattern(512)});
    }
    // The bitmap reads from address 0 and the palette from 256, which leaves 1024 of the 1280
    // bytes for the palette.
    list.push_back({"palette-bitmap",
        {D::palette(256), D::bitmapAddress(0), D::bitmapFormat(11, 8, 8), D::bitmapExtent(0, 0, 0, 8, 8),
            D::begin(D::Bitmaps), D::vertexInt(4, 4), D::end()},
        pattern(1280)});
    // Call and jump targets are word positions, counted from 0. Word 0 calls word 4 (push), the
    // ret at 6 leads back to the macro at 1, and the jump at 2 skips to the begin at 7. Inserting
    // a word means adjusting both targets.
    list.push_back({"call-jump-macro",
        {D::call(4), D::macro(0), D::jump(7), D::end(), D::push(), D::rgb(0x00FF00), D::ret(), D::begin(D::Points),
            D::vertexInt(8, 8), D::pop(), D::end()}});
    return list;
}

} // namespace

// The folder must exist already, since fopen does not create it. The exit code is 2 for wrong
// usage and 1 for the first file that fails, which ends the run.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    for (Seed const& seed : seeds()) {
        for (int generation = 0; generation < 3; ++generation) {
            Input in;
            in.generationIndex = generation;
            // The field holds the width less one because Input::width adds it back: 64 is stored
            // as 63.
            in.widthField = seed.width - 1;
            in.height = seed.height;
            in.swapXY = generation == 1;
            // The macro registers hold whole display-list words, so the macro(0) of the last seed
            // runs this colour command.
            in.macro0 = D::rgb(0x123456);
            in.macro1 = D::pointRadius(20);
            in.words = seed.words;
            std::vector<uint8_t> const bytes = displaylistfuzz::encode(in, seed.memory);
            std::string const path = folder + "/" + seed.name + "-" + std::to_string(generation);
            std::FILE* file = std::fopen(path.c_str(), "wb");
            // fclose is part of the test because buffered bytes may reach the disk only then, and
            // a full disk would show up there.
            if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
