/*
 * Turns quantised colour endpoints and weights into their full-scale values by table lookup.
 * makeTables runs colorValue and weightValue over every level of every range at compile time, and
 * the four accessors only index the resulting constant, so they need no initialisation call and no
 * lock.
 */
#include "graphics/AstcUnquantisation.h"

#include "graphics/AstcIntegerSequence.h"

namespace qb2xxemu {

namespace {

using Range = AstcIntegerSequence::Range;
constexpr const auto& kRanges = AstcIntegerSequence::kRanges;

// Replicates the low n bits of v until width bits are filled.
constexpr int replicate(int v, int n, int width)
{
    // With n at 0, filled would never grow and the loop below would not end.
    if (n == 0)
        return 0;
    int result = 0;
    int filled = 0;
    while (filled < width) {
        result = (result << n) | v;
        filled += n;
    }
    // Drops the surplus low bits of the last copy. For v = 5, n = 3, width = 8 the loop gives
    // 101101101 in binary (365, nine bits), and one shift leaves 182.
    return result >> (filled - width);
}

// Ranges of plain bits are replicated to 8 bits. Otherwise the trit or quint d sits above the
// plain bits: d * C sets the coarse step and B spreads the plain bits other than the lowest over
// nine bits. With trits and one bit, value 2 has d = 1 and gives 204 >> 2 = 51.
constexpr int colorValue(const Range& s, int value)
{
    if (!s.trits && !s.quints)
        return replicate(value, s.bits, 8);
    const int low = value & ((1 << s.bits) - 1);
    const int d = value >> s.bits;
    // The lowest bit chooses the end of the scale. For odd values the XOR inverts all nine bits
    // and 0x80 is set in the result, so an even value and its successor add up to 255: after 51
    // for value 2, value 3 gives 128 | (307 >> 2) = 204.
    const int a = (low & 1) ? 0x1FF : 0;
    const int b1 = (low >> 1) & 1, b2 = (low >> 2) & 1, b3 = (low >> 3) & 1, b4 = (low >> 4) & 1, b5 = (low >> 5) & 1;
    int B = 0, C = 0;
    if (s.trits) {
        switch (s.bits) {
        case 1:
            B = 0;
            C = 204;
            break;
        case 2:
            B = (b1 << 8) | (b1 << 4) | (b1 << 2) | (b1 << 1);
            C = 93;
            break;
        case 3:
            B = (b2 << 8) | (b1 << 7) | (b2 << 3) | (b1 << 2) | (b2 << 1) | b1;
            C = 44;
            break;
        case 4:
            B = (b3 << 8) | (b2 << 7) | (b1 << 6) | (b3 << 2) | (b2 << 1) | b1;
            C = 22;
            break;
        case 5:
            B = (b4 << 8) | (b3 << 7) | (b2 << 6) | (b1 << 5) | (b4 << 1) | b3;
            C = 11;
            break;
        case 6:
            B = (b5 << 8) | (b4 << 7) | (b3 << 6) | (b2 << 5) | (b1 << 4) | b5;
            C = 5;
            break;
        default:
            break;
        }
    } else {
        switch (s.bits) {
        case 1:
            B = 0;
            C = 113;
            break;
        case 2:
            B = (b1 << 8) | (b1 << 3) | (b1 << 2);
            C = 54;
            break;
        case 3:
            B = (b2 << 8) | (b1 << 7) | (b2 << 2) | (b1 << 1) | b2;
            C = 26;
            break;
        case 4:
            B = (b3 << 8) | (b2 << 7) | (b1 << 6) | (b3 << 1) | b2;
            C = 13;
            break;
        case 5:
            B = (b4 << 8) | (b3 << 7) | (b2 << 6) | (b1 << 5) | b4;
            C = 6;
            break;
        default:
            break;
        }
    }
    int t = d * C + B;
    t ^= a;
    return (a & 0x80) | (t >> 2);
}

// Works on a 6-bit scale, 0..63, and stretches it to 0..64 at the end. The mixed case follows
// colorValue with seven bits in place of nine.
constexpr int weightValue(const Range& s, int value)
{
    int result = 0;
    if (!s.trits && !s.quints) {
        result = replicate(value, s.bits, 6);
    } else if (s.bits == 0) {
        // Without plain bits there is no lowest bit to mirror on, so the three or five levels are
        // listed outright, still on the 6-bit scale.
        if (s.trits) {
            constexpr int three[3] = {0, 32, 63};
            result = three[value];
        } else {
            constexpr int five[5] = {0, 16, 32, 47, 63};
            result = five[value];
        }
    } else {
        const int low = value & ((1 << s.bits) - 1);
        const int d = value >> s.bits;
        const int a = (low & 1) ? 0x7F : 0;
        const int b1 = (low >> 1) & 1, b2 = (low >> 2) & 1;
        int B = 0, C = 0;
        if (s.trits) {
            switch (s.bits) {
            case 1:
                B = 0;
                C = 50;
                break;
            case 2:
                B = (b1 << 6) | (b1 << 2) | b1;
                C = 23;
                break;
            case 3:
                B = (b2 << 6) | (b1 << 5) | (b2 << 1) | b1;
                C = 11;
                break;
            default:
                break;
            }
        } else {
            switch (s.bits) {
            case 1:
                B = 0;
                C = 28;
                break;
            case 2:
                B = (b1 << 6) | (b1 << 1);
                C = 13;
                break;
            default:
                break;
            }
        }
        int t = d * C + B;
        // Mirrors odd values as in colorValue. With trits and one bit, value 2 gives 12, while
        // value 3 gives 32 | (77 >> 2) = 51, which becomes 52 below, so the pair adds up to 64.
        t ^= a;
        result = (a & 0x20) | (t >> 2);
    }
    // Moves the upper half up by one so that the top weight is exactly 64, while 32 stays the
    // midpoint. The five quint levels end as 0, 16, 32, 48 and 64.
    if (result > 32)
        ++result;
    return result;
}

struct Tables
{
    // Each row is sized for the largest range of its kind, 256 colour levels and 32 weight levels.
    uint8_t color[21][256] = {};
    uint8_t weight[12][32] = {};
};

constexpr Tables makeTables()
{
    Tables t{};
    // Cells past a range's last level keep 0, so a value too large for its range reads 0.
    for (int r = 0; r < 21; ++r)
        for (int v = 0; v < kRanges[r].levels; ++v)
            t.color[r][v] = uint8_t(colorValue(kRanges[r], v));
    for (int r = 0; r < 12; ++r)
        for (int v = 0; v < kRanges[r].levels; ++v)
            t.weight[r][v] = uint8_t(weightValue(kRanges[r], v));
    return t;
}

constexpr Tables kTables = makeTables();

// The levels of both lists agree with the sequence encoding's ranges.
static_assert(kRanges[20].levels == 256 && kRanges[11].levels == 32, "range list");

} // namespace

// The mask keeps value inside the row, but rangeIndex is not checked and must be 0..20.
uint8_t AstcUnquantisation::color(int rangeIndex, int value)
{
    return kTables.color[rangeIndex][value & 0xFF];
}

// Here rangeIndex must be 0..11. The mask wraps value at 32.
uint8_t AstcUnquantisation::weight(int rangeIndex, int value)
{
    return kTables.weight[rangeIndex][value & 0x1F];
}

// The row has 256 entries and static lifetime. No mask applies here, so the caller keeps its index
// in bounds.
const uint8_t* AstcUnquantisation::colorTable(int rangeIndex)
{
    return kTables.color[rangeIndex];
}

const uint8_t* AstcUnquantisation::weightTable(int rangeIndex)
{
    return kTables.weight[rangeIndex];
}

} // namespace qb2xxemu
