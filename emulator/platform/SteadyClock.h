#pragma once

#include <cstdint>

namespace qb2xxemu {

// A monotonic clock with microsecond resolution and 64-bit range, so that
// elapsed times never wrap during a run.
class SteadyClock
{
public:
    // Microseconds since an arbitrary fixed point of this process.
    static int64_t nowMicros();
    // The same reading in seconds.
    static double nowSeconds();
};

} // namespace qb2xxemu
