/*
 * Lays out the region in two passes: the first assigns each handle's data a 16-byte aligned start
 * and finds the total size, the second copies data and fills table blocks. Addresses can be
 * written only once the total is known, since the region is placed against the end of the ROM.
 * Both checks come before the region is touched, so a failure leaves it unchanged.
 */
#include "RomRegionBuilder.h"

#include <cstring>

namespace romfont {

namespace {

void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Low byte first whatever the host's order: 0x93B7 becomes B7 93 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

uint32_t alignUp(uint32_t v, uint32_t a)
{
    // 37 aligned to 16 gives 48, and 48 stays 48.
    return (v + a - 1) / a * a;
}

} // namespace

bool RomRegionBuilder::build(const GenerationLayout& layout, const std::vector<const GlyphCells*>& cells,
    const std::vector<const std::vector<uint8_t>*>& glyphData, RomRegion& region, std::string& error)
{
    const size_t slots = layout.slots.size();
    if (slots != 16 || cells.size() != slots || glyphData.size() != slots) {
        error = "a ROM font table has 16 handles";
        return false;
    }
    std::vector<uint32_t> starts;
    uint32_t size = 0;
    for (size_t i = 0; i < slots; ++i) {
        size = alignUp(size, 16);
        starts.push_back(size);
        size += uint32_t(glyphData[i]->size());
    }
    size = alignUp(size, 16);
    const uint32_t tableStart = size;
    size += 16 * BlockSize;

    if (size + 16 > layout.romSize) {
        error = layout.name + ": the fonts need " + std::to_string(size) + " bytes, more than the ROM holds";
        return false;
    }
    // The check above keeps this subtraction from wrapping. For a ROM of 262144 bytes and a size
    // of 100000, the offset is 162128, and the region ends 16 bytes before the ROM does.
    region.offset = (layout.romSize - 4 - size) / 16 * 16;
    region.tableAddress = layout.romArea + region.offset + tableStart;
    region.bytes.assign(size, 0);
    for (size_t i = 0; i < slots; ++i) {
        std::memcpy(region.bytes.data() + starts[i], glyphData[i]->data(), glyphData[i]->size());
        const FontSlot& slot = layout.slots[i];
        const size_t block = tableStart + i * BlockSize;
        std::memcpy(region.bytes.data() + block, cells[i]->widths, 128);
        putWord(region.bytes, block + 128, slot.layoutFormat());
        putWord(region.bytes, block + 132, slot.stride);
        putWord(region.bytes, block + 136, slot.width);
        putWord(region.bytes, block + 140, slot.height);
        putWord(region.bytes, block + 144, layout.romArea + region.offset + starts[i]);
    }
    return true;
}

} // namespace romfont
