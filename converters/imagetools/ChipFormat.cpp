/*
 * Holds one constant table of formats and looks entries up in it by number or by name. The
 * pointers handed out refer to that static table, so they stay valid for the whole run and callers
 * must not free them.
 */
#include "ChipFormat.h"

namespace {

// The numbering is the converter's, not the chip's layout code.
ChipFormat const kFormats[] = {
    {"ARGB1555", 0, ChipFormat::Direct, 16},
    {"L1", 1, ChipFormat::Luminance, 1},
    {"L4", 2, ChipFormat::Luminance, 4},
    {"L8", 3, ChipFormat::Luminance, 8},
    {"RGB332", 4, ChipFormat::Direct, 8},
    {"ARGB2", 5, ChipFormat::Direct, 8},
    {"ARGB4", 6, ChipFormat::Direct, 16},
    {"RGB565", 7, ChipFormat::Direct, 16},
    {"PALETTED", 8, ChipFormat::Paletted, 8},
    {"L2", 9, ChipFormat::Luminance, 2},
    {"PALETTED565", 10, ChipFormat::Paletted, 8},
    {"PALETTED4444", 11, ChipFormat::Paletted, 8},
    {"PALETTED8", 12, ChipFormat::Paletted, 8},
};

} // namespace

// The number decides alone, without a look at kind, so a format without a palette also gets 4.
int ChipFormat::paletteEntryBytes() const
{
    return number == 10 || number == 11 ? 2 : 4;
}

ChipFormat const* ChipFormat::byNumber(int number)
{
    for (auto const& f : kFormats) {
        if (f.number == number)
            return &f;
    }
    return nullptr;
}

ChipFormat const* ChipFormat::byName(QString const& name)
{
    for (auto const& f : kFormats) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}

ChipFormat const* ChipFormat::begin()
{
    return kFormats;
}

// Points one past the last entry and follows the table's size, so a new row needs no change here.
ChipFormat const* ChipFormat::end()
{
    return kFormats + sizeof(kFormats) / sizeof(kFormats[0]);
}
