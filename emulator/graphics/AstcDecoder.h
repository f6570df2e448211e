#pragma once

#include <cstdint>

namespace qb2xxemu {

struct AstcBlockFields;
struct AstcTexelBlock;

// Decodes one 16-byte ASTC block of a 2D footprint in the LDR profile with
// linear colour: first into its fields, then into texels. Illegal blocks
// and colours that need the HDR profile become error texels; nothing fails.
class AstcDecoder
{
public:
    // Fills a cleared record from the block's bits.
    static void decodeAstcBlock(int width, int height, const uint8_t block[16], AstcBlockFields& fields);

    // Fills the colours and error bytes of every texel of the footprint.
    static void expandAstcBlock(int width, int height, const AstcBlockFields& fields, AstcTexelBlock& texels);

    // A 16-bit channel value as the LDR decode mode gives it: through FP16
    // precision to a float in 0.0 .. 1.0.
    static float unorm16ToFloat(uint32_t value);

    // Both steps with a fresh record.
    static void decode(int width, int height, const uint8_t block[16], AstcTexelBlock& texels);
};

} // namespace qb2xxemu
