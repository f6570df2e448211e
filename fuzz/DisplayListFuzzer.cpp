// Display lists through the graphics processor, over chip memory that the
// input fills (bitmaps, palettes, anything a list may point at). Rendering
// must finish, must write nothing outside the frame, and a trace must answer
// with entries of the list only.
#include "DisplayListInput.h"
#include "GraphicsChip.h"

#include "graphics/GenerationRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using qb2xxemu::GenerationRules;
using qb2xxemu::test::GraphicsChip;

namespace {

void check(bool condition, char const* what)
{
    if (!condition) {
        std::fprintf(stderr, "\n*** %s\n", what);
        std::abort();
    }
}

struct Chip
{
    explicit Chip(int mode)
        : chip(mode, false)
    { }
    GraphicsChip chip;
    size_t written = 0; // bytes of general RAM the last input filled
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // One chip per generation for the whole run (its memory is large); what
    // an input wrote is cleared for the next, and each input gets a graphics
    // processor of its own.
    static Chip chips[] = {Chip(GraphicsChip::Mode3), Chip(GraphicsChip::Mode2), Chip(GraphicsChip::Mode1)};

    displaylistfuzz::Input in;
    if (!displaylistfuzz::decode(data, size, in))
        return 0;
    Chip& slot = chips[in.generationIndex];
    GraphicsChip& chip = slot.chip;
    auto const& map = chip.memory.map();

    uint8_t* ram = chip.memory.ram() + map.RAM_G;
    std::memset(ram, 0, slot.written);
    slot.written = std::min<size_t>(in.memorySize, map.RAM_G_SIZE);
    std::memcpy(ram, in.memory, slot.written);
    chip.setList(in.words);
    chip.memory.store32(map.REG_DL_MACRO_0, in.macro0);
    chip.memory.store32(map.REG_DL_MACRO_1, in.macro1);

    chip.makeProcessor();
    chip.processor->setDebugMode(in.debugMode);
    chip.processor->setDebugLimiter(in.debugLimiter);
    chip.processor->enablePwmDimming(in.pwmDimming);

    uint32_t const width = in.width(GenerationRules::of(chip.memory.generation()).maxLineLength);
    uint32_t const height = in.height;
    uint32_t const Guard = 0x5A5A5A5A;
    std::vector<uint32_t> buffer(size_t(width) * height + 64, Guard);
    chip.processor->process(buffer.data() + 32, in.upsideDown, in.mirrored, in.swapXY, width, height, 0, 1);
    for (size_t i = 0; i < 32; ++i) {
        check(buffer[i] == Guard, "the frame was written before its start");
        check(buffer[buffer.size() - 1 - i] == Guard, "the frame was written past its end");
    }

    auto const traced = chip.trace(in.macro0 % width, in.macro1 % height, width, 16);
    check(traced.size() <= 16, "the trace answered more entries than it has room for");
    for (int32_t index : traced)
        check(index >= 0 && index < int32_t(displaylistfuzz::MaxListWords), "the trace named no list entry");

    chip.processor.reset();
    chip.log.clear();
    return 0;
}
