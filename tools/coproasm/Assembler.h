#pragma once
// The coprocessor assembler: a small stack language (colon definitions,
// labels, literals of any size, structured control, raw ALU instructions,
// .org/.word/.equ/.include/.if/.macro) turned into a program-memory image of
// either instruction encoding. See README.md beside this file.

#include "Encoding.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace coproasm {

struct Diagnostic
{
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const; // "file:line: error: message"
};

struct ListingLine
{
    uint32_t address = 0;
    std::vector<uint16_t> words;
    std::string file;
    int line = 0;
    std::string source; // the token or directive that produced the words
};

struct AssemblyOptions
{
    int generation = 3; // 1, 2 or 3
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, int64_t>> defines;
    // Reads a source file; the default reads the file system.
    std::function<bool(const std::string& path, std::string& contents)> fileReader;
};

struct AssemblyResult
{
    bool ok = false;
    Encoding encoding = Encoding::Second;
    int generation = 3;
    std::vector<uint16_t> image; // programWords(encoding) words; unused words are 0
    std::vector<bool> used;
    unsigned usedWords = 0;
    std::vector<Diagnostic> errors;
    std::map<std::string, uint32_t> labels; // word addresses of labels and colon definitions
    std::vector<ListingLine> listing;
    std::vector<std::string> filesRead;
};

class Assembler
{
public:
    explicit Assembler(AssemblyOptions options = {});

    AssemblyResult assembleFile(const std::string& path) const;
    AssemblyResult assembleText(const std::string& text, const std::string& name = "<text>") const;

    // The shortest instruction sequence that pushes value: a literal, or
    // literals combined with the join operation, or the inverse of such.
    static std::vector<uint16_t> literalSequence(Encoding encoding, uint32_t value);

private:
    AssemblyOptions options_;
};

} // namespace coproasm
