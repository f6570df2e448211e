#pragma once
// The assembler's output files: the image as little-endian words, as a C
// array with its header, a listing and a make-style dependency file.

#include "Assembler.h"

#include <string>

namespace coproasm {

class ImageWriter
{
public:
    static std::string binary(const std::vector<uint16_t>& image);
    static std::string cSource(const AssemblyResult& result, const std::string& symbol, const std::string& from);
    static std::string cHeader(const AssemblyResult& result, const std::string& symbol);
    static std::string listing(const AssemblyResult& result);
    static std::string depfile(const std::string& output, const std::vector<std::string>& inputs);
    // Writes through a temporary file and a rename, so a failed write
    // leaves the old file as it was.
    static bool writeFile(const std::string& path, const std::string& contents, std::string& error);
    static bool isCIdentifier(const std::string& name);
};

} // namespace coproasm
