/*
 * Reads the standard steady clock, as whole microseconds cut towards zero or as fractional
 * seconds, for measuring elapsed time.
 */
#include "platform/SteadyClock.h"

#include <chrono>

namespace qb2xxemu {

int64_t SteadyClock::nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

double SteadyClock::nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace qb2xxemu
