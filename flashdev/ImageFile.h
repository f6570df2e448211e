#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace flashdev {

// The flash contents kept in a file between runs.
class ImageFile
{
public:
    // A NUL-terminated UTF-16 path of at most maxUnits units as UTF-8;
    // false when it is not terminated or not valid UTF-16.
    static bool pathFromUtf16(const uint16_t* units, size_t maxUnits, std::string& path);
    // Reads up to contents.size() bytes into contents. A missing file is not
    // an error (the flash stays as it is); any other failure is.
    static bool load(const std::string& path, std::vector<uint8_t>& contents, std::string& error);
    // Writes through a temporary file and a rename: a failed save leaves the
    // old file intact.
    static bool save(const std::string& path, const std::vector<uint8_t>& contents, std::string& error);
};

} // namespace flashdev
