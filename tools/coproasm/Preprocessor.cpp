/*
 * Decides for each source line whether it is used up here or is code for the caller. Lines go into
 * a macro body while one is being recorded; otherwise a leading dot and letter select a handler
 * from a table, and the innermost conditional decides whether remaining lines are dropped or
 * passed on. Handlers add items, symbols and macros to the shared program, or push a file whose
 * lines are then read next. Constants, origins and conditions are evaluated at once, while data
 * and assertions are stored as text for the layout. finish() belongs after the last line.
 */
#include "Preprocessor.h"

#include "Encoding.h"
#include "Expression.h"

#include <cctype>
#include <map>

namespace coproasm {

namespace {

// Drops a "\ comment" from a directive line (outside quotes).
std::string stripLineComment(const std::string& s)
{
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"')
            quoted = !quoted;
        if (!quoted && s[i] == '\\' && (i == 0 || isSpace(s[i - 1])) && (i + 1 == s.size() || isSpace(s[i + 1])))
            return s.substr(0, i);
    }
    return s;
}

// Splits at the first blank or comma, so 'SIZE 4+1' and 'SIZE, 4+1' both give 'SIZE' and '4+1'.
// Returns false if no name comes first.
bool splitName(const std::string& rest, std::string& name, std::string& tail)
{
    size_t i = 0;
    while (i < rest.size() && !isSpace(rest[i]) && rest[i] != ',')
        ++i;
    name = rest.substr(0, i);
    tail = trim(rest.substr(i));
    if (!tail.empty() && tail[0] == ',')
        tail = trim(tail.substr(1));
    return !name.empty();
}

// Text without quotes and an empty pair of quotes both give an empty string, so callers cannot
// tell them apart. The length test keeps a single quote mark from serving as both ends.
std::string unquote(const std::string& s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return {};
}

// Splits only at commas outside parentheses and single quotes: "1, (2, 3), ','" gives three parts.
std::vector<std::string> splitList(const std::string& s)
{
    std::vector<std::string> parts;
    int depth = 0;
    std::string cur;
    bool quoted = false;
    for (char c : s) {
        if (c == '\'')
            quoted = !quoted;
        if (!quoted && c == '(')
            ++depth;
        if (!quoted && c == ')')
            --depth;
        if (!quoted && c == ',' && depth == 0) {
            parts.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A trailing comma yields an empty last part, so '1,' gives two parts and the caller can
    // report the gap. Blank text gives no parts at all.
    if (!trim(cur).empty() || !parts.empty())
        parts.push_back(trim(cur));
    return parts;
}

// Blanks and commas separate equally and runs of them collapse, so 'SWAP a, b' gives three words
// and no word is ever empty.
std::vector<std::string> splitWords(const std::string& s)
{
    std::vector<std::string> words;
    std::string cur;
    for (char c : s) {
        if (isSpace(c) || c == ',') {
            if (!cur.empty())
                words.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        words.push_back(cur);
    return words;
}

} // namespace

Preprocessor::Preprocessor(AssemblyProgram& program, SourceStack& sources)
    : program_(program)
    , sources_(sources)
{ }

bool Preprocessor::take(const SourceLine& line)
{
    std::string trimmed = trim(line.text);
    // Comes first so that directives inside a macro body are recorded instead of carried out
    // during the definition.
    if (macroBeingDefined_) {
        recordMacroLine(line);
        return true;
    }
    // Tested before active(), because '.else' and '.endif' must be seen inside a skipped section.
    // The letter is required so that a word such as '.' or '."' remains code.
    if (trimmed.size() >= 2 && trimmed[0] == '.' && std::isalpha(static_cast<unsigned char>(trimmed[1]))) {
        directive(line, trim(stripLineComment(trimmed)));
        return true;
    }
    return !active();
}

// The conditional stack is not tied to a file, so a section left open in an included file shows up
// only here, at the place where it was opened.
void Preprocessor::finish()
{
    if (macroBeingDefined_)
        program_.error(macroStart_, "'.macro " + macroName_ + "' without '.endm'");
    for (const Conditional& c : conditionals_)
        program_.addError(c.file, c.line, "'.if' without '.endif'");
}

void Preprocessor::recordMacroLine(const SourceLine& line)
{
    std::string d = trim(stripLineComment(trim(line.text)));
    if (d == ".endm") {
        // The macro enters the table only now, replacing one of the same name, so '.ifdef' does
        // not find a new macro before its '.endm'.
        program_.macros()[macroName_] = std::move(macroBody_);
        macroBody_ = {};
        macroBeingDefined_ = false;
    } else if (d.compare(0, 7, ".macro ") == 0 || d == ".macro") {
        // The inner '.macro' line is dropped and recording goes on, so the next '.endm' closes the
        // outer macro.
        program_.error(line, "'.macro' inside a macro definition");
    } else {
        macroBody_.body.push_back(line);
    }
}

void Preprocessor::directive(const SourceLine& line, const std::string& text)
{
    struct Entry
    {
        Handler handler;
        // Conditional sections are followed even where lines are skipped.
        bool evenWhenSkipped;
    };
    static const std::map<std::string, Entry> table = {
        {".if", {&Preprocessor::openConditional, true}},
        {".ifdef", {&Preprocessor::openConditional, true}},
        {".ifndef", {&Preprocessor::openConditional, true}},
        {".elif", {&Preprocessor::elseIf, true}},
        {".else", {&Preprocessor::otherwise, true}},
        {".endif", {&Preprocessor::endConditional, true}},
        {".org", {&Preprocessor::origin, false}},
        {".word", {&Preprocessor::dataWords, false}},
        {".equ", {&Preprocessor::constant, false}},
        {".set", {&Preprocessor::constant, false}},
        {".include", {&Preprocessor::include, false}},
        {".macro", {&Preprocessor::startMacro, false}},
        {".endm", {&Preprocessor::strayEndMacro, false}},
        {".error", {&Preprocessor::userError, false}},
        {".assert", {&Preprocessor::assertion, false}},
    };

    size_t sp = 0;
    while (sp < text.size() && !isSpace(text[sp]))
        ++sp;
    const std::string name = text.substr(0, sp);
    const std::string rest = trim(text.substr(sp));
    auto it = table.find(name);
    // In a skipped section even unknown directives pass silently. A '.macro' there starts no
    // recording, so conditionals inside its body are still followed and must balance.
    if (!active() && (it == table.end() || !it->second.evenWhenSkipped))
        return;
    if (it == table.end()) {
        program_.error(line, "unknown directive '" + name + "'");
        return;
    }
    (this->*(it->second.handler))(Call{line, name, rest, text});
}

bool Preprocessor::condition(const SourceLine& line, const std::string& kind, const std::string& rest)
{
    if (kind == ".ifdef" || kind == ".ifndef") {
        // Only symbols and macros entered so far count, so the answer depends on where the line
        // stands in the source.
        bool defined = program_.symbols().count(rest) || program_.macros().count(rest);
        return kind == ".ifdef" ? defined : !defined;
    }
    int64_t v = 0;
    // A condition that cannot be evaluated counts as false, and its section is skipped.
    if (!program_.constantValue(line, rest, v))
        return false;
    return v != 0;
}

void Preprocessor::openConditional(const Call& call)
{
    Conditional c;
    // Must be read before the push below, after which active() would describe the new section
    // itself.
    c.parentActive = active();
    c.file = call.line.file;
    c.line = call.line.line;
    bool value = false;
    // Conditions in skipped code are not evaluated, so they may use names that do not exist there.
    // The section is pushed all the same, to pair with its '.endif'.
    if (c.parentActive)
        value = condition(call.line, call.name, call.rest);
    c.active = c.parentActive && value;
    c.anyTaken = c.active;
    conditionals_.push_back(c);
}

void Preprocessor::elseIf(const Call& call)
{
    if (conditionals_.empty() || conditionals_.back().elseSeen) {
        program_.error(call.line, "'.elif' without '.if'");
        return;
    }
    Conditional& c = conditionals_.back();
    bool take = false;
    // Once a branch was taken, later conditions are not evaluated: after a true '.if', an '.elif'
    // with an undefined name does no harm. The '.elif' text is read as an expression even after
    // '.ifdef'.
    if (c.parentActive && !c.anyTaken)
        take = condition(call.line, ".if", call.rest);
    c.active = take;
    c.anyTaken = c.anyTaken || take;
}

void Preprocessor::otherwise(const Call& call)
{
    if (conditionals_.empty() || conditionals_.back().elseSeen) {
        program_.error(call.line, "'.else' without '.if'");
        return;
    }
    Conditional& c = conditionals_.back();
    c.elseSeen = true;
    // Inside a skipped outer section no branch was taken either, so the parent's state has to be
    // checked as well.
    c.active = c.parentActive && !c.anyTaken;
    c.anyTaken = true;
}

void Preprocessor::endConditional(const Call& call)
{
    if (conditionals_.empty())
        program_.error(call.line, "'.endif' without '.if'");
    else
        conditionals_.pop_back();
}

void Preprocessor::origin(const Call& call)
{
    int64_t v = 0;
    if (!program_.constantValue(call.line, call.rest, v))
        return;
    // The last allowed address is programWords - 1, which lets the layout start from this origin
    // inside the image.
    if (v < 0 || v >= programWords(program_.encoding())) {
        program_.error(call.line, "'.org' address " + call.rest + " outside program memory");
        return;
    }
    Item it;
    it.kind = Item::Org;
    it.orgAddress = static_cast<uint32_t>(v);
    // An origin takes no room. Any other size would be added to the new address during placing.
    it.size = 0;
    it.where = call.line;
    it.source = call.text;
    program_.items().push_back(it);
}

void Preprocessor::dataWords(const Call& call)
{
    // Each value becomes an item with its own address and listing entry. The text is evaluated
    // during the layout, so it may name labels that come later.
    for (const std::string& e : splitList(call.rest)) {
        if (e.empty()) {
            program_.error(call.line, "empty value in '.word'");
            continue;
        }
        Item it;
        it.kind = Item::Data;
        it.expr = e;
        it.where = call.line;
        it.source = ".word " + e;
        program_.items().push_back(it);
    }
}

void Preprocessor::constant(const Call& call)
{
    const SourceLine& line = call.line;
    std::string sym, value;
    if (!splitName(call.rest, sym, value) || value.empty()) {
        program_.error(line, "'" + call.name + " NAME value' expected");
        return;
    }
    if (!Expression::isIdentifier(sym)) {
        program_.error(line, "constant name '" + sym + "' must be a plain identifier");
        return;
    }
    // Computed before the table entry is replaced, so in '.set N N+1' the N on the right still
    // stands for the old entry.
    int64_t v = 0;
    if (!program_.constantValue(line, value, v))
        return;
    auto& symbols = program_.symbols();
    auto it = symbols.find(sym);
    // A second definition is allowed only when both are '.set'. Mixing '.equ' and '.set' for one
    // name fails in either order, as does reusing the name of a label or word.
    if (it != symbols.end()
        && !(call.name == ".set" && it->second.kind == Symbol::Constant && it->second.redefinable)) {
        program_.error(line, "'" + sym + "' is already defined");
        return;
    }
    if (findBuiltin(program_.encoding(), sym) || isControlWord(sym)) {
        program_.error(line, "'" + sym + "' is a built-in word");
        return;
    }
    Symbol s;
    s.kind = Symbol::Constant;
    s.value = v;
    // A constant has its value already, so it does not wait for the layout to place it.
    s.placed = true;
    s.redefinable = call.name == ".set";
    s.file = line.file;
    s.line = line.line;
    symbols[sym] = s;
}

void Preprocessor::include(const Call& call)
{
    std::string file = unquote(call.rest);
    if (file.empty()) {
        program_.error(call.line, "'.include \"file\"' expected");
        return;
    }
    std::string err;
    // The file goes on top of the source stack, so its lines are read before the rest of the
    // current file. The current file's name is passed along to find relative paths.
    if (!sources_.pushFile(file, call.line.file, err))
        program_.error(call.line, err);
}

void Preprocessor::startMacro(const Call& call)
{
    const SourceLine& line = call.line;
    std::vector<std::string> parts = splitWords(call.rest);
    if (parts.empty()) {
        program_.error(line, "'.macro NAME [parameters]' expected");
        return;
    }
    macroName_ = parts[0];
    if (findBuiltin(program_.encoding(), macroName_) || isControlWord(macroName_) || macroName_ == ":"
        || macroName_ == ";") {
        // Recording starts in spite of this error, as it does after a bad parameter. The body is
        // then consumed up to '.endm' instead of being assembled as ordinary code.
        program_.error(line, "'" + macroName_ + "' is a built-in word");
    }
    macroBody_ = {};
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!Expression::isIdentifier(parts[i]))
            program_.error(line, "macro parameter '" + parts[i] + "' must be an identifier");
        macroBody_.params.push_back(parts[i]);
    }
    macroBeingDefined_ = true;
    // Kept so that finish() can point to the opening line if '.endm' never comes.
    macroStart_ = line;
}

// Reached only outside a recording, because recordMacroLine() handles the closing '.endm' itself.
void Preprocessor::strayEndMacro(const Call& call)
{
    program_.error(call.line, "'.endm' without '.macro'");
}

void Preprocessor::userError(const Call& call)
{
    // Quoted text is shown without its quotes, anything else as written.
    program_.error(call.line, unquote(call.rest).empty() ? call.rest : unquote(call.rest));
}

// Only stores the check. Layout::emit() evaluates it once the labels have their final addresses,
// so it can test the size or position of code. Text from the first double quote on is the message.
void Preprocessor::assertion(const Call& call)
{
    std::string expr = call.rest, message;
    size_t q = call.rest.find('"');
    if (q != std::string::npos) {
        expr = trim(call.rest.substr(0, q));
        message = unquote(trim(call.rest.substr(q)));
    }
    Item it;
    it.kind = Item::Assert;
    it.expr = expr;
    it.message = message.empty() ? "assertion '" + expr + "' failed" : message;
    // Takes no program memory, so adding an assertion does not move the code around it.
    it.size = 0;
    it.where = call.line;
    it.source = call.text;
    program_.items().push_back(it);
}

} // namespace coproasm
