#pragma once

// The seeded random tests run briefly with every build. Two environment
// variables per test binary run them longer or with another seed:
//
//   <PREFIX>_FUZZ_ITERATIONS   how many rounds (a positive number)
//   <PREFIX>_FUZZ_SEED         the seed the rounds start from
//
// A variable that is unset or not a number leaves the test's own default.
// Plain C++, so that the tests of the Qt-free libraries can use it too.

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzzknobs {

// The variable's value as an int, read as C reads numbers (decimal, 0x hex,
// leading 0 octal); false when it is unset or not wholly a number.
inline bool environmentInt(std::string const& name, int& value)
{
    char const* text = std::getenv(name.c_str());
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    long const parsed = std::strtol(text, &end, 0);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = int(parsed);
    return true;
}

inline int iterations(char const* prefix, int fallback)
{
    int value = 0;
    return environmentInt(std::string(prefix) + "_FUZZ_ITERATIONS", value) && value > 0 ? value : fallback;
}

inline uint32_t seed(char const* prefix, uint32_t fallback)
{
    int value = 0;
    return environmentInt(std::string(prefix) + "_FUZZ_SEED", value) ? uint32_t(value) : fallback;
}

} // namespace fuzzknobs
