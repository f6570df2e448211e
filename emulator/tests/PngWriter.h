#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb2xxemu::test {

// Writes an ARGB frame as an RGB PNG file (uncompressed deflate blocks), so
// that a test can leave a rendered frame for a person to look at.
class PngWriter
{
public:
    static bool write(const std::string& path, const std::vector<uint32_t>& argb, uint32_t width, uint32_t height);
};

} // namespace qb2xxemu::test
