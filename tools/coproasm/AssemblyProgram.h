#pragma once
// What the assembler's stages share while one source is assembled: the
// items of code and data in source order, the symbols, the macros and the
// result with its errors. The preprocessor and the code parser fill it in;
// the layout places the items and writes the image.

#include "Assembler.h"
#include "Expression.h"
#include "SourceStack.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace coproasm {

// Labels the assembler makes for control structures start with this
// character, which no source name can hold.
constexpr char kInternalPrefix = '\x01';

// One piece of the program in source order: words whose size is known
// (Fixed, Branch, Data), a literal whose size the layout settles, or a mark
// without words (Label, Org, Assert).
struct Item
{
    enum Kind {
        Fixed,
        Literal,
        Branch,
        Label,
        Org,
        Data,
        Assert
    };
    Kind kind = Fixed;
    uint16_t word = 0; // Fixed
    bool alu = false; // Fixed: an ALU instruction that a return may join
    std::string expr; // Literal, Data, Assert
    std::string message; // Assert
    InstructionClass branch = InstructionClass::Jump; // Branch
    std::string target; // Branch: a name, or an expression when targetIsExpr
    bool targetIsExpr = false;
    std::string label; // Label
    uint32_t orgAddress = 0; // Org
    unsigned size = 1;
    SourceLine where;
    std::string source;
};

struct Symbol
{
    enum Kind {
        Constant,
        Label,
        Word
    };
    Kind kind = Constant;
    int64_t value = 0;
    bool placed = false;
    bool redefinable = false;
    std::string file;
    int line = 0;
};

struct Macro
{
    std::vector<std::string> params;
    std::vector<SourceLine> body;
};

class AssemblyProgram
{
public:
    AssemblyProgram(Encoding encoding, int generation);

    Encoding encoding() const { return encoding_; }

    void addError(const std::string& file, int line, const std::string& message);
    void error(const SourceLine& at, const std::string& message);
    bool hasErrors() const { return !result_.errors.empty(); }

    // Names as expressions see them: symbols, and "." for `here` once the
    // layout has placed it.
    Expression::Resolver resolver(uint32_t here, bool herePlaced) const;
    // A value needed while reading: constants only.
    bool constantValue(const SourceLine& line, const std::string& text, int64_t& value);

    // Defines a constant that is known from the start.
    void defineConstant(const std::string& name, int64_t value);

    std::map<std::string, Symbol>& symbols() { return symbols_; }
    std::map<std::string, Macro>& macros() { return macros_; }
    std::vector<Item>& items() { return items_; }
    AssemblyResult& result() { return result_; }

private:
    Encoding encoding_;
    AssemblyResult result_;
    std::map<std::string, Symbol> symbols_;
    std::map<std::string, Macro> macros_;
    std::vector<Item> items_;
};

bool isSpace(char c);
std::string trim(const std::string& s);
// The words of structured control and branches: no symbol or macro may take
// their names.
bool isControlWord(const std::string& w);

} // namespace coproasm
