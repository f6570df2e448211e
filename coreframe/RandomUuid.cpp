#include "RandomUuid.h"

#include <QRandomGenerator>

#include <random>

namespace {

// A 64-bit Mersenne twister holds 19,968 bits of state, all of it seeded from
// the system, so uuids of different threads and runs do not repeat.
std::mt19937_64 makeEngine()
{
    quint32 seed[std::mt19937_64::state_size * 2];
    QRandomGenerator::system()->fillRange(seed);
    std::seed_seq sequence(std::begin(seed), std::end(seed));
    return std::mt19937_64(sequence);
}

} // namespace

QUuid RandomUuid::create()
{
    thread_local std::mt19937_64 engine = makeEngine();
    quint64 const high = engine();
    quint64 const low = engine();
    QUuid uuid;
    uuid.data1 = static_cast<uint>(high >> 32);
    uuid.data2 = static_cast<ushort>(high >> 16);
    // Version 4 (random) in the top four bits of data3.
    uuid.data3 = static_cast<ushort>((high & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i)
        uuid.data4[i] = static_cast<uchar>(low >> (56 - 8 * i));
    // The variant of RFC 4122 in the top two bits of data4[0].
    uuid.data4[0] = static_cast<uchar>((uuid.data4[0] & 0x3F) | 0x80);
    return uuid;
}
