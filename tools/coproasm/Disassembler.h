#pragma once
// Turns program-memory words back into the assembler's language.

#include "Encoding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace coproasm {

class Disassembler
{
public:
    explicit Disassembler(Encoding encoding)
        : encoding_(encoding)
    { }

    // One instruction at a word address, e.g. "jz 0x2010", "4+", "{ add ret r-1 d-1 }".
    std::string instruction(uint16_t word, uint32_t address) const;
    // Source that assembles back to exactly these words from origin on.
    std::string source(const std::vector<uint16_t>& words, uint32_t origin) const;
    // "0x0012  C01D  dup" per word.
    std::string listing(const std::vector<uint16_t>& words, uint32_t origin) const;

private:
    std::string text(uint16_t word, uint32_t address, bool forSource) const;
    Encoding encoding_;
};

} // namespace coproasm
