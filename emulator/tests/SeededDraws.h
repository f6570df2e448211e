#pragma once

#include <cstdint>
#include <random>

namespace qb2xxemu::test {

// The draws the graphics tests' generators of random lists make, from one
// seeded generator, so that a seed always gives the same lists.
class SeededDraws
{
public:
    explicit SeededDraws(uint32_t seed)
        : rng(seed)
    { }

    uint32_t any() { return uint32_t(rng()); }
    uint32_t below(uint32_t n) { return any() % n; }
    bool chance(uint32_t percent) { return below(100) < percent; }

    std::mt19937 rng;
};

} // namespace qb2xxemu::test
