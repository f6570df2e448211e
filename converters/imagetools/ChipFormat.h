#pragma once

#include <QString>

// The chip formats the image tools write, under the names and numbers the
// bitmap converter uses: the number is the converter's own (its "-f"
// argument), the name the format constant of the framework's headers.
struct ChipFormat
{
    enum Kind {
        Direct,
        Luminance,
        Paletted
    };

    const char* name;
    int number;
    Kind kind;
    // Bits of one texel in the data (or index) file.
    int bitsPerTexel;

    // Bytes of one row of texels.
    int stride(int width) const { return (width * bitsPerTexel + 7) / 8; }
    bool paletted() const { return kind == Paletted; }
    // Bytes of one palette entry (paletted formats only).
    int paletteEntryBytes() const;

    // The format with this number, or null.
    static ChipFormat const* byNumber(int number);
    // The format with this name (case-sensitive), or null.
    static ChipFormat const* byName(QString const& name);
    // Every format, in number order.
    static ChipFormat const* begin();
    static ChipFormat const* end();
};
