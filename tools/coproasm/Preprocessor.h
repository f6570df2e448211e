#pragma once
// The assembler's line stage: directives (.org, .word, .equ/.set,
// .include, .macro/.endm, .error, .assert and the conditional sections),
// the recording of macro bodies and the skipping of lines that a false
// condition leaves out. Lines of code it passes on to the code parser.

#include "AssemblyProgram.h"
#include "SourceStack.h"

#include <string>
#include <vector>

namespace coproasm {

class Preprocessor
{
public:
    Preprocessor(AssemblyProgram& program, SourceStack& sources);

    // Takes a line when it is the preprocessor's: part of a macro body being
    // recorded, a directive, or a line a false condition skips. False for a
    // line of code to assemble.
    bool take(const SourceLine& line);
    // Reports a macro or conditional section still open at the end.
    void finish();

private:
    struct Conditional
    {
        bool active = false; // lines are assembled
        bool anyTaken = false; // an earlier branch of this .if was taken
        bool parentActive = false;
        bool elseSeen = false;
        std::string file;
        int line = 0;
    };

    // One directive as written: its name, the text after it and the whole.
    struct Call
    {
        const SourceLine& line;
        const std::string& name;
        const std::string& rest;
        const std::string& text;
    };
    using Handler = void (Preprocessor::*)(const Call& call);

    bool active() const { return conditionals_.empty() || conditionals_.back().active; }
    void recordMacroLine(const SourceLine& line);
    void directive(const SourceLine& line, const std::string& text);
    bool condition(const SourceLine& line, const std::string& kind, const std::string& rest);

    // The handlers of the directive table.
    void openConditional(const Call& call);
    void elseIf(const Call& call);
    void otherwise(const Call& call);
    void endConditional(const Call& call);
    void origin(const Call& call);
    void dataWords(const Call& call);
    void constant(const Call& call);
    void include(const Call& call);
    void startMacro(const Call& call);
    void strayEndMacro(const Call& call);
    void userError(const Call& call);
    void assertion(const Call& call);

    AssemblyProgram& program_;
    SourceStack& sources_;
    std::vector<Conditional> conditionals_;
    bool macroBeingDefined_ = false;
    std::string macroName_;
    Macro macroBody_;
    SourceLine macroStart_;
};

} // namespace coproasm
