/*
 * Turns code lines into Items, the pieces the layout later places, and enters labels and
 * definitions in the symbol table. A line is split into tokens, and the form of each token decides
 * what handles it. Branches carry the name of their target rather than an address, so code may
 * refer to names defined further on. The open definition and the stack of open control structures
 * last across lines, which is why finish must run after the last line. Errors are recorded in the
 * program, and reading goes on with the next line.
 */
#include "CodeParser.h"

#include "Encoding.h"
#include "Expression.h"

#include <cctype>
#include <map>

namespace coproasm {

namespace {

const size_t kMaxStringWords = 15; // with the count, half the data stack

bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces whole identifiers of a macro body line.
std::string substitute(const std::string& line, const std::map<std::string, std::string>& args)
{
    if (args.empty())
        return line;
    // One pass from left to right that does not look at inserted text again, so an argument that
    // equals another parameter's name stays as it is. With n = 5, "n n1 [n+1]" becomes "5 n1
    // [5+1]".
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (isIdentChar(line[i]) && (i == 0 || !isIdentChar(line[i - 1]))) {
            size_t j = i;
            while (j < line.size() && isIdentChar(line[j]))
                ++j;
            std::string word = line.substr(i, j - i);
            auto it = args.find(word);
            out += it == args.end() ? word : it->second;
            i = j;
        } else {
            out += line[i++];
        }
    }
    return out;
}

} // namespace

CodeParser::CodeParser(AssemblyProgram& program, SourceStack& sources)
    : program_(program)
    , sources_(sources)
    , encoding_(program.encoding())
{ }

void CodeParser::parse(const SourceLine& line)
{
    std::vector<Token> tokens;
    if (!lex(line, tokens))
        return;
    processTokens(line, tokens);
}

void CodeParser::finish()
{
    if (inDefinition_)
        program_.error(definitionStart_, "definition of '" + definitionName_ + "' without ';'");
    for (const Control& c : controls_)
        program_.error(c.where, "unclosed control structure");
}

// White space ends a token, except inside brackets and strings. A backslash or '(' opens a comment
// only when it stands alone, so "(x)" is an ordinary token. Each token keeps its column, from
// which expandMacro cuts the rest of the line. After a false return, parse drops the tokens found
// so far and the line yields no code.
bool CodeParser::lex(const SourceLine& line, std::vector<Token>& tokens)
{
    const std::string& s = line.text;
    size_t i = 0;
    while (i < s.size()) {
        if (isSpace(s[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        bool alone = i + 1 == s.size() || isSpace(s[i + 1]);
        if (s[i] == '\\' && alone)
            break;
        if (s[i] == '(' && alone) {
            size_t end = s.find(')', i + 1);
            if (end == std::string::npos) {
                program_.error(line, "'(' comment not closed on its line");
                return false;
            }
            i = end + 1;
            continue;
        }
        if (s[i] == '[') {
            // Nested brackets are counted, so "[a+[b]]" ends at its second ']'.
            int depth = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '[')
                    ++depth;
                if (s[i] == ']' && --depth == 0)
                    break;
            }
            if (i >= s.size()) {
                program_.error(line, "'[' without ']'");
                return false;
            }
            ++i;
            while (i < s.size() && !isSpace(s[i]))
                ++i; // "[T]->latch" is one token
        } else if (s[i] == '"') {
            size_t end = s.find('"', i + 1);
            if (end == std::string::npos) {
                program_.error(line, "unterminated string");
                return false;
            }
            i = end + 1;
        } else {
            while (i < s.size() && !isSpace(s[i]))
                ++i;
        }
        tokens.push_back({s.substr(start, i - start), start});
    }
    return true;
}

void CodeParser::processTokens(const SourceLine& line, const std::vector<Token>& tokens)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].text;
        // Macros are looked up before any other form. The loop stops after one because expandMacro
        // queues the rest of the line again behind the body. Tokens consumed as a name, a branch
        // target or a brace field skip this lookup.
        auto macro = program_.macros().find(t);
        if (macro != program_.macros().end()) {
            expandMacro(line, tokens, i, macro->first, macro->second);
            return;
        }
        if (t == ":") {
            if (i + 1 >= tokens.size()) {
                program_.error(line, "':' needs a name on the same line");
                return;
            }
            startDefinition(line, tokens[++i].text);
        } else if (t == ";") {
            endDefinition(line);
        } else if (t.size() > 1 && t.back() == ':' && t[0] != '[' && t[0] != '"') {
            defineLabel(line, t.substr(0, t.size() - 1), Symbol::Label);
        } else if (t == "{") {
            size_t end = i + 1;
            while (end < tokens.size() && tokens[end].text != "}")
                ++end;
            if (end >= tokens.size()) {
                program_.error(line, "'{' without '}' on its line");
                return;
            }
            std::vector<std::string> fields;
            for (size_t k = i + 1; k < end; ++k)
                fields.push_back(tokens[k].text);
            braceInstruction(line, fields);
            i = end;
        } else if (t == "}") {
            program_.error(line, "'}' without '{'");
        } else if (t[0] == '[') {
            if (t.back() != ']') {
                program_.error(line, "bad expression '" + t + "'");
                continue;
            }
            std::string expr = t.substr(1, t.size() - 2);
            addLiteral(line, expr, t);
        } else if (t[0] == '"') {
            stringLiteral(line, t);
        } else if (isControlWord(t)) {
            if (t == "jump" || t == "call" || t == "jz") {
                if (i + 1 >= tokens.size()) {
                    program_.error(line, "'" + t + "' needs a target on the same line");
                    return;
                }
                InstructionClass k = t == "jump" ? InstructionClass::Jump
                    : t == "call"                ? InstructionClass::Call
                                                 : InstructionClass::JumpIfZero;
                branchTo(line, k, tokens[++i].text);
            } else {
                control(line, t);
            }
        } else {
            word(line, t);
        }
    }
}

// Binds one token to each parameter and hands the substituted body back to the source stack
// instead of parsing it here, so body lines pass through the preprocessor and may use macros
// themselves. Arguments must stand on the line of the use; when one is missing, the rest of that
// line is dropped.
void CodeParser::expandMacro(
    const SourceLine& line, const std::vector<Token>& tokens, size_t at, const std::string& name, const Macro& macro)
{
    std::map<std::string, std::string> args;
    size_t next = at + 1;
    for (const std::string& p : macro.params) {
        if (next >= tokens.size()) {
            program_.error(line,
                "macro '" + name + "' needs " + std::to_string(macro.params.size()) + " argument(s) on the same line");
            return;
        }
        args[p] = tokens[next++].text;
    }
    std::vector<SourceLine> lines;
    for (const SourceLine& body : macro.body) {
        SourceLine l = body;
        l.text = substitute(body.text, args);
        // Body lines take the position of the use, so errors point there. For a macro used inside
        // another, that position is already the outermost use, while the macro name is the
        // innermost one.
        l.file = line.file;
        l.line = line.line;
        l.macro = name;
        lines.push_back(l);
    }
    // If a macro m has one parameter, "m 5 dup" binds 5 and queues "dup" as a line of its own
    // after the body.
    if (next < tokens.size()) {
        SourceLine rest = line;
        rest.text = line.text.substr(tokens[next].column);
        lines.push_back(rest);
    }
    std::string err;
    if (!sources_.pushLines(std::move(lines), err))
        program_.error(line, err);
}

// Refuses names that another token form would hide, since numbers, built-ins, control words and
// macros are recognised before a user's name. Only built-ins of the current encoding count. A
// second definition is an error and leaves the first in place.
bool CodeParser::validNewName(const SourceLine& line, const std::string& name)
{
    int64_t ignored;
    if (name.empty() || Expression::parseNumber(name, ignored) || name[0] == '[' || name[0] == '"' || name[0] == '{'
        || name == ":" || name == ";" || name == "}") {
        program_.error(line, "'" + name + "' cannot be a name");
        return false;
    }
    if (findBuiltin(encoding_, name) || isControlWord(name) || program_.macros().count(name)) {
        program_.error(line, "'" + name + "' is a built-in word or macro");
        return false;
    }
    auto it = program_.symbols().find(name);
    if (it != program_.symbols().end()) {
        program_.error(line,
            "'" + name + "' is already defined"
                + (it->second.file.empty() ? std::string()
                                           : " at " + it->second.file + ":" + std::to_string(it->second.line)));
        return false;
    }
    return true;
}

void CodeParser::defineLabel(const SourceLine& line, const std::string& name, Symbol::Kind kind)
{
    if (!validNewName(line, name))
        return;
    Symbol s;
    s.kind = kind;
    s.file = line.file;
    s.line = line.line;
    // Entered unplaced, so constantValue refuses the label while reading instead of using its
    // provisional 0.
    program_.symbols()[name] = s;
    addLabelItem(line, name);
}

// Marks a spot in the item list and takes no word. As the last item it also stops emitExit from
// merging a return into the code before the label.
void CodeParser::addLabelItem(const SourceLine& line, const std::string& name)
{
    Item it;
    it.kind = Item::Label;
    it.label = name;
    it.size = 0;
    it.where = line;
    program_.items().push_back(it);
}

// Makes only the symbol. The caller places it with addLabelItem, at once for a loop start and
// later for a forward branch.
std::string CodeParser::newInternalLabel()
{
    std::string name = std::string(1, kInternalPrefix) + std::to_string(internalCount_++);
    Symbol s;
    s.kind = Symbol::Label;
    program_.symbols()[name] = s;
    return name;
}

void CodeParser::startDefinition(const SourceLine& line, const std::string& name)
{
    if (inDefinition_) {
        program_.error(line, "':' inside the definition of '" + definitionName_ + "'");
        return;
    }
    // The definition opens even if defineLabel refuses the name, so its body and ';' are still
    // read as usual.
    inDefinition_ = true;
    definitionName_ = name;
    definitionStart_ = line;
    controlBase_ = controls_.size();
    defineLabel(line, name, Symbol::Word);
}

void CodeParser::endDefinition(const SourceLine& line)
{
    if (!inDefinition_) {
        program_.error(line, "';' outside a definition (use 'exit' to return)");
        return;
    }
    if (controls_.size() > controlBase_) {
        program_.error(line, "'" + definitionName_ + "' ends inside an unclosed if or begin");
        // Dropped so that finish does not report them a second time and later code cannot close
        // them.
        controls_.resize(controlBase_);
    }
    emitExit(line, ";");
    inDefinition_ = false;
}

// A return joins the instruction before it when that is an ALU
// instruction that leaves R alone; a call before it becomes a jump.
void CodeParser::emitExit(const SourceLine& line, const std::string& source)
{
    // Only the very last item may change. In ": a if b then ;" that is the label of 'then', where
    // the untaken branch lands, so the call of b stays a call and a separate return follows.
    if (!program_.items().empty()) {
        Item& last = program_.items().back();
        if (last.kind == Item::Fixed && last.alu) {
            AluFields f = decodeAlu(last.word);
            bool usesR = f.ret || f.rmove != MoveNone || f.store == StoreTToR || f.op == 11
                || (encoding_ == Encoding::First && (f.store == StoreRIncrement || f.op == 22));
            if (!usesR) {
                // The return address must also leave the return stack, so the joined instruction
                // drops one entry there. That is why an instruction with an R move of its own
                // cannot take part.
                f.ret = true;
                f.rmove = MoveDrop;
                last.word = encodeAlu(encoding_, f);
                last.source += " " + source;
                return;
            }
        }
        if (last.kind == Item::Branch && last.branch == InstructionClass::Call) {
            // In ": a b ;" the call of b becomes a jump, and the return in b goes straight to the
            // caller of a. This saves a word and a return stack entry.
            last.branch = InstructionClass::Jump;
            last.source += " " + source;
            return;
        }
    }
    addAlu(line, findBuiltin(encoding_, "exit")->code[0], source);
}

void CodeParser::addAlu(const SourceLine& line, const AluFields& f, const std::string& source)
{
    Item it;
    it.kind = Item::Fixed;
    it.alu = true;
    it.word = encodeAlu(encoding_, f);
    it.where = line;
    it.source = source;
    program_.items().push_back(it);
}

// The text is stored unevaluated, so it may name labels that have no address yet.
void CodeParser::addLiteral(const SourceLine& line, const std::string& expr, const std::string& source)
{
    Item it;
    it.kind = Item::Literal;
    it.expr = expr;
    it.where = line;
    it.source = source;
    program_.items().push_back(it);
}

// A string in code pushes its bytes, NUL-terminated and zero-padded,
// packed little-endian into words: the last word first, then the number
// of words ( -- wn-1 ... w0 n ). Short texts only: they live on the
// 32-entry data stack.
void CodeParser::stringLiteral(const SourceLine& line, const std::string& token)
{
    const std::string text = token.substr(1, token.size() - 2);
    // "ABCD" has 4 characters, so 4 / 4 + 1 = 2 words: word 0 is 0x44434241 and word 1 is 0, which
    // holds the NUL. The literals pushed are 0, 0x44434241 and 2. The + 1 leaves room for the NUL
    // at every length. 59 characters still fit, as 59 / 4 + 1 = 15, while 60 would need 16 words.
    std::vector<uint32_t> packed(text.size() / 4 + 1, 0);
    for (size_t i = 0; i < text.size(); ++i)
        packed[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * (i % 4));
    if (packed.size() > kMaxStringWords) {
        program_.error(line,
            "string of " + std::to_string(text.size()) + " characters is too long (at most "
                + std::to_string(kMaxStringWords * 4 - 1) + ")");
        return;
    }
    for (size_t k = packed.size(); k-- > 0;)
        addLiteral(line, std::to_string(packed[k]), token);
    addLiteral(line, std::to_string(packed.size()), token);
}

// A number is kept as expression text, like a bracketed target without its brackets, so an item
// holds either an expression or a name. Whether the name exists is not checked here, because it
// may be defined later.
void CodeParser::branchTo(const SourceLine& line, InstructionClass kind, const std::string& target)
{
    Item it;
    it.kind = Item::Branch;
    it.branch = kind;
    it.where = line;
    it.source = (kind == InstructionClass::Jump ? "jump " : kind == InstructionClass::Call ? "call " : "jz ") + target;
    int64_t number;
    if (!target.empty() && target[0] == '[') {
        if (target.back() != ']') {
            program_.error(line, "bad target '" + target + "'");
            return;
        }
        it.target = target.substr(1, target.size() - 2);
        it.targetIsExpr = true;
    } else if (Expression::parseNumber(target, number)) {
        it.target = target;
        it.targetIsExpr = true;
    } else {
        it.target = target;
    }
    program_.items().push_back(it);
}

void CodeParser::branchInternal(
    const SourceLine& line, InstructionClass kind, const std::string& label, const std::string& source)
{
    Item it;
    it.kind = Item::Branch;
    it.branch = kind;
    it.target = label;
    it.where = line;
    it.source = source;
    program_.items().push_back(it);
}

// Writes branches and labels as the words are met; the stack remembers the label still to be
// placed or jumped back to. "if x else y then" gives jz L0, x, jump L1, L0:, y, L1:. "begin x
// while y repeat" gives L0:, x, jz L1, y, jump L0, L1:. "begin x until" gives L0:, x, jz L0, so
// that loop ends on a nonzero value.
void CodeParser::control(const SourceLine& line, const std::string& t)
{
    // Inside a definition only structures opened since its ':' are visible, so an 'else' there
    // cannot pair with an 'if' from before it.
    size_t base = inDefinition_ ? controlBase_ : 0;
    auto top = [&]() -> Control* { return controls_.size() > base ? &controls_.back() : nullptr; };
    if (t == "if") {
        std::string l = newInternalLabel();
        branchInternal(line, InstructionClass::JumpIfZero, l, "if");
        controls_.push_back({Control::If, l, line});
    } else if (t == "else") {
        Control* c = top();
        if (!c || c->kind != Control::If) {
            program_.error(line, "'else' without 'if'");
            return;
        }
        std::string l = newInternalLabel();
        // The jump must come before the label: the true part has to skip the else part, and the jz
        // of 'if' has to land behind this jump.
        branchInternal(line, InstructionClass::Jump, l, "else");
        addLabelItem(line, c->label);
        *c = {Control::Else, l, line};
    } else if (t == "then") {
        Control* c = top();
        if (!c || (c->kind != Control::If && c->kind != Control::Else)) {
            program_.error(line, "'then' without 'if'");
            return;
        }
        addLabelItem(line, c->label);
        controls_.pop_back();
    } else if (t == "begin") {
        std::string l = newInternalLabel();
        addLabelItem(line, l);
        controls_.push_back({Control::Begin, l, line});
    } else if (t == "while") {
        Control* c = top();
        if (!c || c->kind != Control::Begin) {
            program_.error(line, "'while' without 'begin'");
            return;
        }
        std::string l = newInternalLabel();
        branchInternal(line, InstructionClass::JumpIfZero, l, "while");
        controls_.push_back({Control::While, l, line});
    } else if (t == "repeat") {
        Control* c = top();
        if (!c || c->kind != Control::While) {
            program_.error(line, "'repeat' without 'while'");
            return;
        }
        // Copied because the entry is popped before its exit label is placed. The Begin below it
        // supplies the way back.
        Control w = *c;
        controls_.pop_back();
        Control* b = top();
        if (!b || b->kind != Control::Begin) {
            program_.error(line, "'repeat' without 'begin'");
            return;
        }
        branchInternal(line, InstructionClass::Jump, b->label, "repeat");
        addLabelItem(line, w.label);
        controls_.pop_back();
    } else if (t == "until" || t == "again") {
        Control* c = top();
        if (!c || c->kind != Control::Begin) {
            program_.error(line, "'" + t + "' without 'begin'");
            return;
        }
        branchInternal(line, t == "until" ? InstructionClass::JumpIfZero : InstructionClass::Jump, c->label, t);
        controls_.pop_back();
    } else if (t == "recurse") {
        if (!inDefinition_) {
            program_.error(line, "'recurse' outside a definition");
            return;
        }
        branchInternal(line, InstructionClass::Call, definitionName_, "recurse");
    }
}

// Builds one instruction from fields in any order; a field not given keeps its default from
// AluFields. After a bad field the remaining ones are still checked, and the recorded error keeps
// the layout from running. Here ret sets only the return flag, so r-1 has to be written out,
// whereas emitExit sets both.
void CodeParser::braceInstruction(const SourceLine& line, const std::vector<std::string>& fields)
{
    AluFields f;
    bool haveOp = false, haveStore = false, haveR = false, haveD = false;
    std::string text = "{";
    for (const std::string& field : fields) {
        text += " " + field;
        int n = -1;
        if (field == "ret") {
            f.ret = true;
        } else if (field == "d+1" || field == "d-1" || field == "d-2" || field == "r+1" || field == "r-1"
            || field == "r-2") {
            unsigned m = field[1] == '+' ? MovePush : field[2] == '1' ? MoveDrop : MoveDrop2;
            bool& seen = field[0] == 'd' ? haveD : haveR;
            if (seen)
                program_.error(line, "two " + std::string(1, field[0]) + " moves in one instruction");
            seen = true;
            (field[0] == 'd' ? f.dmove : f.rmove) = m;
        } else if (field.compare(0, 3, "op=") == 0 || (n = aluOpByName(encoding_, field)) >= 0) {
            // In this branch n is negative only for the "op=" form, which skips the name lookup.
            // "op=7" parses "7" and selects operation 7; "op=32" is refused. The store field below
            // works the same way with 0 to 7.
            if (n < 0) {
                int64_t v = -1;
                if (!Expression::parseNumber(field.substr(3), v) || v < 0 || v > 31) {
                    program_.error(line, "bad operation number '" + field + "'");
                    continue;
                }
                n = static_cast<int>(v);
            }
            if (haveOp)
                program_.error(line, "two operations in one instruction");
            haveOp = true;
            f.op = static_cast<unsigned>(n);
        } else if (field.compare(0, 2, "s=") == 0 || (n = storeByName(encoding_, field)) >= 0) {
            if (n < 0) {
                int64_t v = -1;
                if (!Expression::parseNumber(field.substr(2), v) || v < 0 || v > 7) {
                    program_.error(line, "bad store number '" + field + "'");
                    continue;
                }
                n = static_cast<int>(v);
            }
            if (haveStore)
                program_.error(line, "two store fields in one instruction");
            haveStore = true;
            f.store = static_cast<unsigned>(n);
        } else if (aluOpNameInOtherEncoding(encoding_, field) || storeNameInOtherEncoding(encoding_, field)) {
            program_.error(line,
                "'" + field + "' does not exist in the "
                    + (encoding_ == Encoding::First ? "first-generation" : "second/third-generation") + " encoding");
        } else {
            program_.error(line, "unknown ALU field '" + field + "'");
        }
    }
    addAlu(line, f, text + " }");
}

// The order of the tests decides what a token means: number, exit, built-in, constant, and last a
// call. A constant contributes the value it has at this point, so it must be defined above its
// use; until then the same name is read as a call.
void CodeParser::word(const SourceLine& line, const std::string& t)
{
    int64_t number;
    if (Expression::parseNumber(t, number)) {
        addLiteral(line, t, t);
        return;
    }
    if (t == "exit") {
        emitExit(line, "exit");
        return;
    }
    if (const BuiltinWord* b = findBuiltin(encoding_, t)) {
        for (size_t k = 0; k < b->code.size(); ++k)
            addAlu(line, b->code[k], k == 0 ? t : t + " (cont.)");
        return;
    }
    auto it = program_.symbols().find(t);
    if (it != program_.symbols().end() && it->second.kind == Symbol::Constant) {
        addLiteral(line, std::to_string(it->second.value), t);
        return;
    }
    // Tested after built-ins and constants, so those may begin with a digit. A mistyped number
    // gets its own message here instead of becoming a call to an unknown name.
    if (std::isdigit(static_cast<unsigned char>(t[0]))
        || (t[0] == '-' && t.size() > 1 && std::isdigit(static_cast<unsigned char>(t[1])))) {
        program_.error(line, "bad number '" + t + "'");
        return;
    }
    // Any other name calls a colon definition or label, perhaps one
    // defined further on.
    branchTo(line, InstructionClass::Call, t);
}

} // namespace coproasm
