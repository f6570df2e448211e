/*
 * Holds the state the assembler's stages share: symbols, macros, items and the result with its
 * errors. Expressions reach the symbols through a resolver, which tells known values from labels
 * that have no address yet.
 */
#include "AssemblyProgram.h"

#include <cctype>
#include <set>

namespace coproasm {

AssemblyProgram::AssemblyProgram(Encoding encoding, int generation)
    : encoding_(encoding)
{
    result_.encoding = encoding;
    result_.generation = generation;
}

void AssemblyProgram::addError(const std::string& file, int line, const std::string& message)
{
    // Past 200 errors further ones are dropped; hasErrors still holds, so the assembly fails all
    // the same.
    if (result_.errors.size() < 200)
        result_.errors.push_back({file, line, message});
}

void AssemblyProgram::error(const SourceLine& at, const std::string& message)
{
    addError(at.file, at.line, at.macro.empty() ? message : message + " (in macro '" + at.macro + "')");
}

Expression::Resolver AssemblyProgram::resolver(uint32_t here, bool herePlaced) const
{
    // The lambda reads the symbols when it is called, not when it is made, and keeps a pointer to
    // this program, which must outlive it.
    return [this, here, herePlaced](const std::string& name, int64_t& value) {
        if (name == ".") {
            value = here;
            return herePlaced ? Expression::NameState::Known : Expression::NameState::Pending;
        }
        auto it = symbols_.find(name);
        if (it == symbols_.end()) {
            return Expression::NameState::Unknown;
        }
        value = it->second.value;
        return it->second.placed ? Expression::NameState::Known : Expression::NameState::Pending;
    };
}

bool AssemblyProgram::constantValue(const SourceLine& line, const std::string& text, int64_t& value)
{
    // With here unplaced, "." counts as pending just like a label, so both are refused below
    // instead of yielding a provisional 0.
    Expression::Result r = Expression::evaluate(text, resolver(0, false));
    if (!r.ok) {
        error(line, r.error + " in '" + text + "'");
        return false;
    }
    if (r.pending) {
        error(line, "'" + text + "' is not known here (labels are placed later)");
        return false;
    }
    value = r.value;
    return true;
}

void AssemblyProgram::defineConstant(const std::string& name, int64_t value)
{
    Symbol s;
    s.kind = Symbol::Constant;
    s.value = value;
    s.placed = true;
    // Replaces any earlier symbol of that name, so the last definition wins.
    symbols_[name] = s;
}

bool isSpace(char c)
{
    // isspace is undefined for negative values, which a plain char above 127 may have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a]))
        ++a;
    while (b > a && isSpace(s[b - 1]))
        --b;
    // For text of spaces only, a has reached b and the result is empty.
    return s.substr(a, b - a);
}

bool isControlWord(const std::string& w)
{
    static const std::set<std::string> words
        = {"if", "else", "then", "begin", "while", "repeat", "until", "again", "recurse", "jump", "call", "jz"};
    return words.count(w) != 0;
}

} // namespace coproasm
