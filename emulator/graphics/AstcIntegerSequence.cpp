/*
 * Reads runs of small integers packed as plain bits plus shared base-3 or base-5 digits. The two
 * digit tables are built at compile time by following the format's bit rules for each packed
 * pattern. decode() gathers the scattered digit bits of a group, looks the group up once and joins
 * each digit to its own low bits. Everything works on the block loaded as one 128-bit number, and
 * bitCount() must agree with what decode() consumes, since callers place neighbouring fields by
 * it.
 */
#include "graphics/AstcIntegerSequence.h"

#include <array>

namespace qb2xxemu {

namespace {

constexpr int bit(int value, int n)
{
    return (value >> n) & 1;
}

struct TritTable
{
    uint8_t t[256][5] = {};
};

// There are 256 patterns for 243 combinations, so some patterns decode to the same five trits. T =
// 6 gives c = 6 and the trits 2, 1, 0, 0, 0.
constexpr TritTable makeTrits()
{
    TritTable table{};
    for (int T = 0; T < 256; ++T) {
        int c = 0, t4 = 0, t3 = 0, t2 = 0, t1 = 0, t0 = 0;
        if (((T >> 2) & 7) == 7) {
            c = (((T >> 5) & 7) << 2) | (T & 3);
            t4 = 2;
            t3 = 2;
        } else {
            c = T & 0x1F;
            if (((T >> 5) & 3) == 3) {
                t4 = 2;
                t3 = bit(T, 7);
            } else {
                t4 = bit(T, 7);
                t3 = (T >> 5) & 3;
            }
        }
        if ((c & 3) == 3) {
            t2 = 2;
            t1 = bit(c, 4);
            // When bits 3 and 2 of c are both set, the mask drops the lower one, which keeps t0
            // within 0..2.
            t0 = (bit(c, 3) << 1) | (bit(c, 2) & (1 - bit(c, 3)));
        } else if (((c >> 2) & 3) == 3) {
            t2 = 2;
            t1 = 2;
            t0 = c & 3;
        } else {
            t2 = bit(c, 4);
            t1 = (c >> 2) & 3;
            t0 = (bit(c, 1) << 1) | (bit(c, 0) & (1 - bit(c, 1)));
        }
        table.t[T][0] = uint8_t(t0);
        table.t[T][1] = uint8_t(t1);
        table.t[T][2] = uint8_t(t2);
        table.t[T][3] = uint8_t(t3);
        table.t[T][4] = uint8_t(t4);
    }
    return table;
}

struct QuintTable
{
    uint8_t q[128][3] = {};
};

// Here 128 patterns cover 125 combinations. Q = 10 gives c = 10 and the quints 2, 1, 0.
constexpr QuintTable makeQuints()
{
    QuintTable table{};
    for (int Q = 0; Q < 128; ++Q) {
        int q0 = 0, q1 = 0, q2 = 0;
        if (((Q >> 1) & 3) == 3 && ((Q >> 5) & 3) == 0) {
            int notQ0 = 1 - bit(Q, 0);
            q2 = (bit(Q, 0) << 2) | ((bit(Q, 4) & notQ0) << 1) | (bit(Q, 3) & notQ0);
            q1 = 4;
            q0 = 4;
        } else {
            int c = 0;
            if (((Q >> 1) & 3) == 3) {
                q2 = 4;
                // Q's bits 5 and 6 are not both zero in this branch, so their complement is never
                // 3 and c & 7 cannot be 6 or 7. That keeps q0 within 0..4.
                c = (((Q >> 3) & 3) << 3) | ((~(Q >> 5) & 3) << 1) | bit(Q, 0);
            } else {
                q2 = (Q >> 5) & 3;
                c = Q & 0x1F;
            }
            if ((c & 7) == 5) {
                q1 = 4;
                q0 = (c >> 3) & 3;
            } else {
                q1 = (c >> 3) & 3;
                q0 = c & 7;
            }
        }
        table.q[Q][0] = uint8_t(q0);
        table.q[Q][1] = uint8_t(q1);
        table.q[Q][2] = uint8_t(q2);
    }
    return table;
}

constexpr TritTable kTrits = makeTrits();
constexpr QuintTable kQuints = makeQuints();

// Bits of the packed trit or quint field that follow each value of a group.
constexpr int kTritBitsAfter[5] = {2, 2, 1, 2, 1};
// Running totals of the bit counts above, so the pieces join without gaps into 8 bits, and into 7
// for quints.
constexpr int kTritShift[5] = {0, 2, 4, 5, 7};
constexpr int kQuintBitsAfter[3] = {3, 2, 2};
constexpr int kQuintShift[3] = {0, 3, 5};

} // namespace

const AstcIntegerSequence::Range& AstcIntegerSequence::range(int index)
{
    return kRanges[index];
}

int AstcIntegerSequence::bitCount(int rangeIndex, int count)
{
    const Range& r = kRanges[rangeIndex];
    int bits = r.bits * count;
    // Rounds 8/5 of a bit per value up, which equals the cost of a short last group. Three values
    // of range 4 take 3 plain bits and 28 / 5 = 5 trit bits, matching 2 + 2 + 1 in decode().
    if (r.trits)
        bits += (8 * count + 4) / 5;
    if (r.quints)
        bits += (7 * count + 2) / 3;
    return bits;
}

namespace {

using Block128 = unsigned __int128;

Block128 load(const uint8_t data[16])
{
    // Starts from byte 15 so that byte 0 ends up lowest, whatever the host's byte order.
    Block128 v = 0;
    for (int i = 15; i >= 0; --i)
        v = (v << 8) | data[i];
    return v;
}

uint32_t bitsOf(Block128 block, int bitOffset, int count)
{
    // A shift by 128 or more would be undefined, so such offsets yield 0 here. The mask below is
    // built in 64 bits so that a count of 32 also works.
    if (count <= 0 || bitOffset >= 128 || bitOffset < 0)
        return 0;
    return uint32_t(block >> bitOffset) & uint32_t((uint64_t(1) << count) - 1);
}

} // namespace

uint32_t AstcIntegerSequence::readBits(const uint8_t data[16], int bitOffset, int count)
{
    return bitsOf(load(data), bitOffset, count);
}

void AstcIntegerSequence::decode(const uint8_t data[16], int bitOffset, int rangeIndex, int count, uint8_t* values)
{
    const Range& r = kRanges[rangeIndex];
    const int m = r.bits;
    const Block128 block = load(data);
    int pos = bitOffset;
    if (r.trits) {
        for (int group = 0; group * 5 < count; ++group) {
            uint32_t low[5] = {};
            uint32_t packed = 0;
            // The last group may be short. Its absent digit bits stay 0 in packed and are not read
            // from the block, where another field may begin.
            int n = count - group * 5 < 5 ? count - group * 5 : 5;
            for (int j = 0; j < n; ++j) {
                low[j] = bitsOf(block, pos, m);
                pos += m;
                packed |= bitsOf(block, pos, kTritBitsAfter[j]) << kTritShift[j];
                pos += kTritBitsAfter[j];
            }
            // The digit goes above the plain bits: in range 7, with two of them, trit 2 and low
            // bits 1 make 9. The largest result over all ranges is 255, so a byte holds it.
            const uint8_t* t = kTrits.t[packed];
            for (int j = 0; j < n; ++j)
                values[group * 5 + j] = uint8_t((t[j] << m) | low[j]);
        }
    } else if (r.quints) {
        for (int group = 0; group * 3 < count; ++group) {
            uint32_t low[3] = {};
            uint32_t packed = 0;
            int n = count - group * 3 < 3 ? count - group * 3 : 3;
            for (int j = 0; j < n; ++j) {
                low[j] = bitsOf(block, pos, m);
                pos += m;
                packed |= bitsOf(block, pos, kQuintBitsAfter[j]) << kQuintShift[j];
                pos += kQuintBitsAfter[j];
            }
            const uint8_t* q = kQuints.q[packed];
            for (int j = 0; j < n; ++j)
                values[group * 3 + j] = uint8_t((q[j] << m) | low[j]);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            values[i] = uint8_t(bitsOf(block, pos, m));
            pos += m;
        }
    }
}

const uint8_t* AstcIntegerSequence::tritsOf(int packed)
{
    return kTrits.t[packed & 0xFF];
}

const uint8_t* AstcIntegerSequence::quintsOf(int packed)
{
    return kQuints.q[packed & 0x7F];
}

} // namespace qb2xxemu
