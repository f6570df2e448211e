#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qb2xxemu {

// Text of the C interface's records: NUL-terminated UTF-16 in uint16_t units.
class Utf16Text
{
public:
    // The UTF-8 form of the units up to the first zero, reading at most
    // maxUnits units; unpaired surrogates become U+FFFD.
    static std::string toUtf8(const uint16_t* units, std::size_t maxUnits);
    // Writes text (ASCII) with a terminating zero; false, and nothing
    // written, when it does not fit in maxUnits units.
    static bool fromAscii(const char* text, uint16_t* units, std::size_t maxUnits);
};

} // namespace qb2xxemu
