/*
 * Declares a parser that takes its input one source line per call to parse, followed by a call to
 * finish after the last line. A definition or control structure may stay open across lines, so
 * what is open is kept in members between calls, and lines must arrive in source order. The
 * program and the source stack are held by reference, so both must outlive the parser.
 */
#pragma once
// The assembler's code stage: splits lines of code into tokens and turns
// them into items (instructions, literals, branches, labels), with colon
// definitions, structured control and macro calls.

#include "AssemblyProgram.h"
#include "SourceStack.h"

#include <string>
#include <vector>

namespace coproasm {

class CodeParser
{
public:
    CodeParser(AssemblyProgram& program, SourceStack& sources);

    void parse(const SourceLine& line);
    // Reports a definition or control structure still open at the end.
    void finish();

private:
    struct Token
    {
        std::string text;
        size_t column = 0;
    };

    struct Control
    {
        enum Kind {
            If,
            Else,
            Begin,
            While
        };
        // Has no default value, so whoever creates a Control must set it.
        Kind kind;
        std::string label;
        // A copy rather than a reference, since the structure can stay open after the call to
        // parse that brought this line has returned.
        SourceLine where;
    };

    bool lex(const SourceLine& line, std::vector<Token>& tokens);
    void processTokens(const SourceLine& line, const std::vector<Token>& tokens);
    void expandMacro(const SourceLine& line, const std::vector<Token>& tokens, size_t at, const std::string& name,
        const Macro& macro);
    bool validNewName(const SourceLine& line, const std::string& name);
    void defineLabel(const SourceLine& line, const std::string& name, Symbol::Kind kind);
    void addLabelItem(const SourceLine& line, const std::string& name);
    std::string newInternalLabel();
    void startDefinition(const SourceLine& line, const std::string& name);
    void endDefinition(const SourceLine& line);
    void emitExit(const SourceLine& line, const std::string& source);
    void addAlu(const SourceLine& line, const AluFields& f, const std::string& source);
    void addLiteral(const SourceLine& line, const std::string& expr, const std::string& source);
    void stringLiteral(const SourceLine& line, const std::string& token);
    void branchTo(const SourceLine& line, InstructionClass kind, const std::string& target);
    void branchInternal(
        const SourceLine& line, InstructionClass kind, const std::string& label, const std::string& source);
    void control(const SourceLine& line, const std::string& t);
    void braceInstruction(const SourceLine& line, const std::vector<std::string>& fields);
    void word(const SourceLine& line, const std::string& t);

    AssemblyProgram& program_;
    SourceStack& sources_;
    // Fixed for the life of the parser, which therefore cannot switch encodings midway.
    const Encoding encoding_;
    std::vector<Control> controls_;
    size_t controlBase_ = 0;
    bool inDefinition_ = false;
    std::string definitionName_;
    SourceLine definitionStart_;
    int internalCount_ = 0;
};

} // namespace coproasm
