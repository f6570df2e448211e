/*
 * Prints instruction words as text. The public methods all go through text, which classifies a
 * word and then prints a number, a branch with its target, a built-in word or the brace form. Each
 * word's address is passed along because a conditional branch may depend on it.
 */
#include "Disassembler.h"

#include <cstdio>

namespace coproasm {

namespace {
// The digit count is a minimum: hex(0x12, 4) gives "0x0012", while hex(0x1F, 1) still gives
// "0x1F".
std::string hex(uint32_t v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}
} // namespace

std::string Disassembler::instruction(uint16_t word, uint32_t address) const
{
    return text(word, address, false);
}

std::string Disassembler::text(uint16_t word, uint32_t address, bool forSource) const
{
    switch (classify(encoding_, word)) {
    case InstructionClass::Literal: {
        uint32_t v = literalValue(encoding_, word);
        return v < 10 ? std::to_string(v) : hex(v, 1);
    }
    case InstructionClass::Jump:
        return "jump " + hex(branchTarget(encoding_, word, address), 4);
    case InstructionClass::Call:
        return "call " + hex(branchTarget(encoding_, word, address), 4);
    case InstructionClass::JumpIfZero:
        return "jz " + hex(branchTarget(encoding_, word, address), 4);
    case InstructionClass::Alu:
        break;
    }
    AluFields f = decodeAlu(word);
    // All fields must match, so a "+" that also returns is printed as "{ add ret d-1 }". In source
    // form a plain exit becomes "{ top ret r-1 }".
    const BuiltinWord* b = builtinForInstruction(encoding_, f);
    // In source form a bare "exit" would join the instruction before it.
    if (b && !(forSource && std::string(b->name) == "exit"))
        return b->name;
    return aluBraceForm(encoding_, f);
}

std::string Disassembler::source(const std::vector<uint16_t>& words, uint32_t origin) const
{
    std::string out = ".org " + hex(origin, 4) + "\n";
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t address = origin + static_cast<uint32_t>(i);
        std::string line = "    " + text(words[i], address, true);
        // Pads short lines to line up the trailing column; longer ones are left whole, as resize
        // would cut them.
        if (line.size() < 32)
            line.resize(32, ' ');
        out += line + " \\ " + hex(address, 4) + " " + hex(words[i], 4) + "\n";
    }
    return out;
}

std::string Disassembler::listing(const std::vector<uint16_t>& words, uint32_t origin) const
{
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t address = origin + static_cast<uint32_t>(i);
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%04X  %04X  ", address, words[i]);
        out += buf + text(words[i], address, false) + "\n";
    }
    return out;
}

} // namespace coproasm
