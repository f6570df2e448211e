#pragma once
// The lines the assembler reads, in order: source files, the files they
// include and the bodies of expanded macros.

#include <functional>
#include <string>
#include <vector>

namespace coproasm {

struct SourceLine
{
    std::string text;
    std::string file;
    int line = 0;
    std::string macro; // name of the macro whose body this line is, if any
};

class SourceStack
{
public:
    // Reads a whole file; false when it cannot be read.
    using FileReader = std::function<bool(const std::string& path, std::string& contents)>;

    SourceStack(FileReader reader, std::vector<std::string> includeDirs);

    // Opens a file given on the command line or by ".include"; a relative
    // name is looked for beside the including file, then in the include
    // folders.
    bool pushFile(const std::string& name, const std::string& includingFile, std::string& error);
    void pushText(const std::string& text, const std::string& name);
    bool pushLines(std::vector<SourceLine> lines, std::string& error);

    bool next(SourceLine& line);
    const std::vector<std::string>& filesRead() const { return filesRead_; }

    static bool readFromDisk(const std::string& path, std::string& contents);

private:
    struct Frame
    {
        std::vector<SourceLine> lines;
        size_t next = 0;
        std::string file; // empty for macro bodies
    };
    static std::vector<SourceLine> split(const std::string& text, const std::string& name);

    FileReader reader_;
    std::vector<std::string> includeDirs_;
    std::vector<Frame> frames_;
    std::vector<std::string> filesRead_;
};

} // namespace coproasm
