/*
 * Turns assembly source into a memory image with one Session per call. The Session owns the shared
 * program and the source stack, offers each line to the preprocessor and passes it to the code
 * parser when it is not taken there. The layout runs only if reading left no errors. Instruction
 * sequences for large literals are worked out separately, from the encoding and the value alone.
 */
#include "Assembler.h"

#include "AssemblyProgram.h"
#include "CodeParser.h"
#include "Layout.h"
#include "Preprocessor.h"
#include "SourceStack.h"

#include <memory>

namespace coproasm {

std::string Diagnostic::text() const
{
    std::string where = file.empty() ? std::string("<input>") : file;
    if (line > 0)
        where += ":" + std::to_string(line);
    return where + ": error: " + message;
}

namespace {

// One assembly: reads every line through the preprocessor and the code
// parser, then lays the program out when nothing went wrong.
class Session
{
public:
    Session(const AssemblyOptions& options, Encoding encoding)
        : program_(encoding, options.generation)
        , sources_(options.fileReader, options.includeDirs)
        , preprocessor_(program_, sources_)
        , parser_(program_, sources_)
    {
        program_.defineConstant("GEN", options.generation);
        program_.defineConstant("ENCODING", encoding == Encoding::First ? 1 : 2);
        program_.defineConstant("PROGRAM_WORDS", programWords(encoding));
        program_.defineConstant("LITERAL_BITS", literalBits(encoding));
        for (const auto& d : options.defines)
            program_.defineConstant(d.first, d.second);
    }

    AssemblyResult runFile(const std::string& path)
    {
        std::string error;
        if (!sources_.pushFile(path, {}, error)) {
            program_.addError(path, 0, error);
            return finish();
        }
        return run();
    }

    AssemblyResult runText(const std::string& text, const std::string& name)
    {
        sources_.pushText(text, name);
        return run();
    }

private:
    AssemblyResult run()
    {
        SourceLine line;
        while (sources_.next(line)) {
            if (!preprocessor_.take(line))
                parser_.parse(line);
        }
        // Both finish calls come before the error check, so an unclosed definition or control
        // structure also keeps the layout from running.
        preprocessor_.finish();
        parser_.finish();
        if (!program_.hasErrors())
            Layout(program_).placeAndEmit();
        return finish();
    }

    AssemblyResult finish()
    {
        // The result is moved out of the program, so a Session serves for one run. ok is set here,
        // after the layout, so that its errors count as well.
        AssemblyResult& result = program_.result();
        result.filesRead = sources_.filesRead();
        result.ok = result.errors.empty();
        return std::move(result);
    }

    AssemblyProgram program_;
    SourceStack sources_;
    Preprocessor preprocessor_;
    CodeParser parser_;
};

} // namespace

Assembler::Assembler(AssemblyOptions options)
    : options_(std::move(options))
{ }

AssemblyResult Assembler::assembleFile(const std::string& path) const
{
    Encoding encoding;
    if (!encodingForGeneration(options_.generation, encoding)) {
        AssemblyResult r;
        r.errors.push_back({path, 0, "generation must be 1, 2 or 3"});
        return r;
    }
    return Session(options_, encoding).runFile(path);
}

AssemblyResult Assembler::assembleText(const std::string& text, const std::string& name) const
{
    Encoding encoding;
    if (!encodingForGeneration(options_.generation, encoding)) {
        AssemblyResult r;
        r.errors.push_back({name, 0, "generation must be 1, 2 or 3"});
        return r;
    }
    return Session(options_, encoding).runText(text, name);
}

std::vector<uint16_t> Assembler::literalSequence(Encoding encoding, uint32_t value)
{
    const uint32_t limit = literalLimit(encoding);
    const unsigned bits = literalBits(encoding);
    AluFields join;
    join.op = 14;
    join.dmove = MoveDrop;
    const uint16_t joinWord = encodeAlu(encoding, join);
    // The high part is pushed first, by recursion, then the low bits, then the join. The mask
    // needs limit to be 1 << bits; value == limit then gives literal 1, literal 0, join. The
    // lambda is a std::function so that it can call itself.
    std::function<std::vector<uint16_t>(uint32_t)> direct = [&](uint32_t v) {
        if (v < limit)
            return std::vector<uint16_t>{encodeLiteral(encoding, v)};
        std::vector<uint16_t> out = direct(v >> bits);
        out.push_back(encodeLiteral(encoding, v & (limit - 1)));
        out.push_back(joinWord);
        return out;
    };
    std::vector<uint16_t> plain = direct(value);
    // For 0xFFFFFFFF the inverse is 0, so literal 0 and the invert make two words, while the plain
    // form takes at least three. On equal length the plain form wins.
    std::vector<uint16_t> inverted = direct(~value);
    AluFields invert;
    invert.op = 6;
    inverted.push_back(encodeAlu(encoding, invert));
    return inverted.size() < plain.size() ? inverted : plain;
}

} // namespace coproasm
