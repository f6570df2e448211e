/*
 * Supplies source lines from a stack of frames, each holding the split lines of a file, a text or
 * a macro expansion. next() reads the top frame and drops it when used up, so whatever is pushed
 * while a line is handled comes before the rest of the frame below. Files are read whole when
 * pushed.
 */
#include "SourceStack.h"

#include <fstream>
#include <sstream>

namespace coproasm {

namespace {
// Shared by includes and macro expansions, since both occupy frames of the same stack.
const size_t kMaxDepth = 64;

// Keeps the slash so a name can be appended directly: 'a/b.s' gives 'a/', and 'b.s' gives an empty
// string.
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

SourceStack::SourceStack(FileReader reader, std::vector<std::string> includeDirs)
    : reader_(reader ? std::move(reader) : FileReader(&SourceStack::readFromDisk))
    , includeDirs_(std::move(includeDirs))
{ }

bool SourceStack::readFromDisk(const std::string& path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Checks the input stream, not the buffer: copying an empty file sets the buffer's fail state,
    // yet the file was read correctly.
    if (in.bad())
        return false;
    contents = buffer.str();
    return true;
}

std::vector<SourceLine> SourceStack::split(const std::string& text, const std::string& name)
{
    std::vector<SourceLine> lines;
    size_t start = 0;
    int number = 1;
    // With '<=', text ending in a newline yields a last empty line, and empty text yields one
    // line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back({line, name, number++, {}});
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

bool SourceStack::pushFile(const std::string& name, const std::string& includingFile, std::string& error)
{
    if (frames_.size() >= kMaxDepth) {
        error = "includes nested too deeply";
        return false;
    }
    std::vector<std::string> candidates;
    if (!name.empty() && name[0] == '/') {
        candidates.push_back(name);
    } else {
        // The including file's folder comes before the include directories, and the first readable
        // candidate wins.
        candidates.push_back(includingFile.empty() ? name : folderOf(includingFile) + name);
        for (const std::string& dir : includeDirs_)
            candidates.push_back(dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name);
    }
    for (const std::string& path : candidates) {
        std::string contents;
        if (!reader_(path, contents))
            continue;
        // Only files still open on the stack count, so including a file twice in a row is allowed.
        for (const Frame& f : frames_)
            if (f.file == path) {
                error = "'" + path + "' includes itself";
                return false;
            }
        filesRead_.push_back(path);
        frames_.push_back({split(contents, path), 0, path});
        return true;
    }
    error = "cannot open '" + name + "'";
    return false;
}

void SourceStack::pushText(const std::string& text, const std::string& name)
{
    frames_.push_back({split(text, name), 0, name});
}

bool SourceStack::pushLines(std::vector<SourceLine> lines, std::string& error)
{
    // Stops a macro that expands itself, which would otherwise push frames without end.
    if (frames_.size() >= kMaxDepth) {
        error = "macros nested too deeply (a macro that expands itself?)";
        return false;
    }
    frames_.push_back({std::move(lines), 0, {}});
    return true;
}

bool SourceStack::next(SourceLine& line)
{
    while (!frames_.empty()) {
        Frame& top = frames_.back();
        if (top.next < top.lines.size()) {
            // Copied out, so the line stays valid when the caller pushes or drops frames.
            line = top.lines[top.next++];
            return true;
        }
        frames_.pop_back();
    }
    return false;
}

} // namespace coproasm
