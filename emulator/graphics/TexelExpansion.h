#pragma once

#include <cstdint>

namespace qb2xxemu {

// How the bits of one texel become a 32-bit ARGB colour word. Each channel
// widening is a fixed integer formula (the top input gives 254 for 4, 5 and
// 6 bits and 251 for 3 bits), not bit replication.
class TexelExpansion
{
public:
    static constexpr uint32_t TransparentBlack = 0x00000000u;
    static constexpr uint32_t Magenta = 0xFFFF00FFu;

    static constexpr uint32_t e5(uint32_t c) { return (c * 8415 + 33) >> 10; }
    static constexpr uint32_t e6(uint32_t c) { return (c * 16575 + 65) >> 12; }
    static constexpr uint32_t e4(uint32_t c) { return (c * 4335 + 17) >> 8; }
    static constexpr uint32_t e3(uint32_t c) { return (c * 9180 + 36) >> 8; }

    static constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        return (a << 24) | (r << 16) | (g << 8) | b;
    }

    static constexpr uint32_t argb1555(uint32_t v)
    {
        return argb((v & 0x8000) ? 255 : 0, e5((v >> 10) & 31), e5((v >> 5) & 31), e5(v & 31));
    }
    static constexpr uint32_t argb4(uint32_t v)
    {
        return argb(e4((v >> 12) & 15), e4((v >> 8) & 15), e4((v >> 4) & 15), e4(v & 15));
    }
    static constexpr uint32_t rgb565(uint32_t v)
    {
        return argb(255, e5((v >> 11) & 31), e6((v >> 5) & 63), e5(v & 31));
    }
    static constexpr uint32_t rgb332(uint32_t v) { return argb(255, e3((v >> 5) & 7), e3((v >> 2) & 7), 85 * (v & 3)); }
    static constexpr uint32_t argb2(uint32_t v)
    {
        return argb(85 * ((v >> 6) & 3), 85 * ((v >> 4) & 3), 85 * ((v >> 2) & 3), 85 * (v & 3));
    }
    // White texels whose alpha is the given value.
    static constexpr uint32_t whiteWithAlpha(uint32_t a) { return (a << 24) | 0x00FFFFFFu; }

    // L1: bit (7 - tx mod 8) of the byte.
    static constexpr uint32_t l1(uint32_t byte, int64_t tx)
    {
        return whiteWithAlpha(((byte >> (7 - (tx & 7))) & 1) ? 255 : 0);
    }
    // L2: the first texel in bits 7..6.
    static constexpr uint32_t l2(uint32_t byte, int64_t tx)
    {
        return whiteWithAlpha(85 * ((byte >> (6 - 2 * (tx & 3))) & 3));
    }
    // L4: bits 7..4 for even tx, 3..0 for odd tx.
    static constexpr uint32_t l4(uint32_t byte, int64_t tx)
    {
        return whiteWithAlpha(e4((tx & 1) ? (byte & 15) : (byte >> 4)));
    }
    static constexpr uint32_t l8(uint32_t byte) { return whiteWithAlpha(byte & 255); }

    // A texel of the 8x16 character format: the glyph bit picks the
    // foreground (low nibble of the attribute, opaque) or the background
    // (high nibble, with the palette's alpha 0).
    static uint32_t characterCell(uint32_t glyphRow, uint32_t attribute, int64_t tx);

    // One ASTC channel value (0.0 .. 1.0) as an 8-bit channel: the floor
    // of v * 255 + 0.5 in single precision (truncation, as it is positive).
    static uint32_t astcChannel(float v)
    {
        const float scaled = v * 255.0f + 0.5f;
        if (!(scaled > 0.0f))
            return 0;
        const uint32_t c = uint32_t(scaled);
        return c > 255 ? 255 : c;
    }
};

} // namespace qb2xxemu
