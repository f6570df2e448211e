#include "Assembler.h"

#include "Expression.h"
#include "SourceStack.h"

#include <cctype>
#include <memory>
#include <set>

namespace coproasm {

std::string Diagnostic::text() const {
    std::string where = file.empty() ? std::string("<input>") : file;
    if (line > 0) where += ":" + std::to_string(line);
    return where + ": error: " + message;
}

namespace {

const int kMaxLayoutPasses = 64;
const char kInternalPrefix = '\x01';
const size_t kMaxStringWords = 15;  // with the count, half the data stack

struct Token {
    std::string text;
    size_t column = 0;
};

struct Item {
    enum Kind { Fixed, Literal, Branch, Label, Org, Data, Assert };
    Kind kind = Fixed;
    uint16_t word = 0;                              // Fixed
    bool alu = false;                               // Fixed: an ALU instruction that a return may join
    std::string expr;                               // Literal, Data, Assert
    std::string message;                            // Assert
    InstructionClass branch = InstructionClass::Jump;  // Branch
    std::string target;                             // Branch: a name, or an expression when targetIsExpr
    bool targetIsExpr = false;
    std::string label;                              // Label
    uint32_t orgAddress = 0;                        // Org
    unsigned size = 1;
    SourceLine where;
    std::string source;
};

struct Symbol {
    enum Kind { Constant, Label, Word };
    Kind kind = Constant;
    int64_t value = 0;
    bool placed = false;
    bool redefinable = false;
    std::string file;
    int line = 0;
};

struct Macro {
    std::vector<std::string> params;
    std::vector<SourceLine> body;
};

struct Conditional {
    bool active = false;       // lines are assembled
    bool anyTaken = false;     // an earlier branch of this .if was taken
    bool parentActive = false;
    bool elseSeen = false;
    std::string file;
    int line = 0;
};

struct Control {
    enum Kind { If, Else, Begin, While };
    Kind kind;
    std::string label;
    SourceLine where;
};

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a])) ++a;
    while (b > a && isSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Drops a "\ comment" from a directive line (outside quotes).
std::string stripLineComment(const std::string& s) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        if (!quoted && s[i] == '\\' && (i == 0 || isSpace(s[i - 1])) && (i + 1 == s.size() || isSpace(s[i + 1])))
            return s.substr(0, i);
    }
    return s;
}

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces whole identifiers of a macro body line.
std::string substitute(const std::string& line, const std::map<std::string, std::string>& args) {
    if (args.empty()) return line;
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (isIdentChar(line[i]) && (i == 0 || !isIdentChar(line[i - 1]))) {
            size_t j = i;
            while (j < line.size() && isIdentChar(line[j])) ++j;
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

class Session {
public:
    Session(const AssemblyOptions& options, Encoding encoding)
        : options_(options), encoding_(encoding), sources_(options.fileReader, options.includeDirs) {
        result_.encoding = encoding;
        result_.generation = options.generation;
        defineBuiltinConstant("GEN", options.generation);
        defineBuiltinConstant("ENCODING", encoding == Encoding::First ? 1 : 2);
        defineBuiltinConstant("PROGRAM_WORDS", programWords(encoding));
        defineBuiltinConstant("LITERAL_BITS", literalBits(encoding));
        for (const auto& d : options.defines) {
            Symbol s;
            s.kind = Symbol::Constant;
            s.value = d.second;
            s.placed = true;
            symbols_[d.first] = s;
        }
    }

    AssemblyResult runFile(const std::string& path) {
        std::string error;
        if (!sources_.pushFile(path, {}, error)) {
            addError(path, 0, error);
            return finish();
        }
        return run();
    }

    AssemblyResult runText(const std::string& text, const std::string& name) {
        sources_.pushText(text, name);
        return run();
    }

private:
    void defineBuiltinConstant(const std::string& name, int64_t value) {
        Symbol s;
        s.kind = Symbol::Constant;
        s.value = value;
        s.placed = true;
        symbols_[name] = s;
    }

    void addError(const std::string& file, int line, const std::string& message) {
        if (result_.errors.size() < 200) result_.errors.push_back({file, line, message});
    }
    void error(const SourceLine& at, const std::string& message) {
        addError(at.file, at.line, at.macro.empty() ? message : message + " (in macro '" + at.macro + "')");
    }

    bool active() const { return conditionals_.empty() || conditionals_.back().active; }

    AssemblyResult run() {
        SourceLine line;
        while (sources_.next(line)) processLine(line);
        if (macroBeingDefined_) error(macroStart_, "'.macro " + macroName_ + "' without '.endm'");
        for (const Conditional& c : conditionals_) addError(c.file, c.line, "'.if' without '.endif'");
        if (inDefinition_) error(definitionStart_, "definition of '" + definitionName_ + "' without ';'");
        for (const Control& c : controls_) error(c.where, "unclosed control structure");
        if (result_.errors.empty()) layoutAndEmit();
        return finish();
    }

    AssemblyResult finish() {
        result_.filesRead = sources_.filesRead();
        result_.ok = result_.errors.empty();
        return std::move(result_);
    }

    // ---- lines and directives --------------------------------------------

    void processLine(const SourceLine& line) {
        std::string trimmed = trim(line.text);
        if (macroBeingDefined_) {
            std::string d = trim(stripLineComment(trimmed));
            if (d == ".endm") {
                macros_[macroName_] = std::move(macroBody_);
                macroBody_ = {};
                macroBeingDefined_ = false;
            } else if (d.compare(0, 7, ".macro ") == 0 || d == ".macro") {
                error(line, "'.macro' inside a macro definition");
            } else {
                macroBody_.body.push_back(line);
            }
            return;
        }
        if (trimmed.size() >= 2 && trimmed[0] == '.' && std::isalpha(static_cast<unsigned char>(trimmed[1]))) {
            directive(line, trim(stripLineComment(trimmed)));
            return;
        }
        if (!active()) return;
        std::vector<Token> tokens;
        if (!lex(line, tokens)) return;
        processTokens(line, tokens);
    }

    bool lex(const SourceLine& line, std::vector<Token>& tokens) {
        const std::string& s = line.text;
        size_t i = 0;
        while (i < s.size()) {
            if (isSpace(s[i])) {
                ++i;
                continue;
            }
            size_t start = i;
            bool alone = i + 1 == s.size() || isSpace(s[i + 1]);
            if (s[i] == '\\' && alone) break;
            if (s[i] == '(' && alone) {
                size_t end = s.find(')', i + 1);
                if (end == std::string::npos) {
                    error(line, "'(' comment not closed on its line");
                    return false;
                }
                i = end + 1;
                continue;
            }
            if (s[i] == '[') {
                int depth = 0;
                for (; i < s.size(); ++i) {
                    if (s[i] == '[') ++depth;
                    if (s[i] == ']' && --depth == 0) break;
                }
                if (i >= s.size()) {
                    error(line, "'[' without ']'");
                    return false;
                }
                ++i;
                while (i < s.size() && !isSpace(s[i])) ++i;  // "[T]->latch" is one token
            } else if (s[i] == '"') {
                size_t end = s.find('"', i + 1);
                if (end == std::string::npos) {
                    error(line, "unterminated string");
                    return false;
                }
                i = end + 1;
            } else {
                while (i < s.size() && !isSpace(s[i])) ++i;
            }
            tokens.push_back({s.substr(start, i - start), start});
        }
        return true;
    }

    Expression::Resolver resolver(uint32_t here, bool herePlaced) {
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

    // A value needed while reading: constants only.
    bool constantValue(const SourceLine& line, const std::string& text, int64_t& value) {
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

    static bool splitName(const std::string& rest, std::string& name, std::string& tail) {
        size_t i = 0;
        while (i < rest.size() && !isSpace(rest[i]) && rest[i] != ',') ++i;
        name = rest.substr(0, i);
        tail = trim(rest.substr(i));
        if (!tail.empty() && tail[0] == ',') tail = trim(tail.substr(1));
        return !name.empty();
    }

    void directive(const SourceLine& line, const std::string& text) {
        size_t sp = 0;
        while (sp < text.size() && !isSpace(text[sp])) ++sp;
        std::string name = text.substr(0, sp);
        std::string rest = trim(text.substr(sp));

        // Conditional sections are followed even where lines are skipped.
        if (name == ".if" || name == ".ifdef" || name == ".ifndef") {
            Conditional c;
            c.parentActive = active();
            c.file = line.file;
            c.line = line.line;
            bool value = false;
            if (c.parentActive) value = condition(line, name, rest);
            c.active = c.parentActive && value;
            c.anyTaken = c.active;
            conditionals_.push_back(c);
            return;
        }
        if (name == ".elif") {
            if (conditionals_.empty() || conditionals_.back().elseSeen) {
                error(line, "'.elif' without '.if'");
                return;
            }
            Conditional& c = conditionals_.back();
            bool take = false;
            if (c.parentActive && !c.anyTaken) take = condition(line, ".if", rest);
            c.active = take;
            c.anyTaken = c.anyTaken || take;
            return;
        }
        if (name == ".else") {
            if (conditionals_.empty() || conditionals_.back().elseSeen) {
                error(line, "'.else' without '.if'");
                return;
            }
            Conditional& c = conditionals_.back();
            c.elseSeen = true;
            c.active = c.parentActive && !c.anyTaken;
            c.anyTaken = true;
            return;
        }
        if (name == ".endif") {
            if (conditionals_.empty()) error(line, "'.endif' without '.if'");
            else conditionals_.pop_back();
            return;
        }
        if (!active()) return;

        if (name == ".org") {
            int64_t v = 0;
            if (!constantValue(line, rest, v)) return;
            if (v < 0 || v >= programWords(encoding_)) {
                error(line, "'.org' address " + rest + " outside program memory");
                return;
            }
            Item it;
            it.kind = Item::Org;
            it.orgAddress = static_cast<uint32_t>(v);
            it.size = 0;
            it.where = line;
            it.source = text;
            items_.push_back(it);
        } else if (name == ".word") {
            for (const std::string& e : splitList(rest)) {
                if (e.empty()) {
                    error(line, "empty value in '.word'");
                    continue;
                }
                Item it;
                it.kind = Item::Data;
                it.expr = e;
                it.where = line;
                it.source = ".word " + e;
                items_.push_back(it);
            }
        } else if (name == ".equ" || name == ".set") {
            std::string sym, value;
            if (!splitName(rest, sym, value) || value.empty()) {
                error(line, "'" + name + " NAME value' expected");
                return;
            }
            if (!Expression::isIdentifier(sym)) {
                error(line, "constant name '" + sym + "' must be a plain identifier");
                return;
            }
            int64_t v = 0;
            if (!constantValue(line, value, v)) return;
            auto it = symbols_.find(sym);
            if (it != symbols_.end() &&
                !(name == ".set" && it->second.kind == Symbol::Constant && it->second.redefinable)) {
                error(line, "'" + sym + "' is already defined");
                return;
            }
            if (findBuiltin(encoding_, sym) || isControlWord(sym)) {
                error(line, "'" + sym + "' is a built-in word");
                return;
            }
            Symbol s;
            s.kind = Symbol::Constant;
            s.value = v;
            s.placed = true;
            s.redefinable = name == ".set";
            s.file = line.file;
            s.line = line.line;
            symbols_[sym] = s;
        } else if (name == ".include") {
            std::string file = unquote(rest);
            if (file.empty()) {
                error(line, "'.include \"file\"' expected");
                return;
            }
            std::string err;
            if (!sources_.pushFile(file, line.file, err)) error(line, err);
        } else if (name == ".macro") {
            std::vector<std::string> parts = splitWords(rest);
            if (parts.empty()) {
                error(line, "'.macro NAME [parameters]' expected");
                return;
            }
            macroName_ = parts[0];
            if (findBuiltin(encoding_, macroName_) || isControlWord(macroName_) || macroName_ == ":" ||
                macroName_ == ";") {
                error(line, "'" + macroName_ + "' is a built-in word");
            }
            macroBody_ = {};
            for (size_t i = 1; i < parts.size(); ++i) {
                if (!Expression::isIdentifier(parts[i])) error(line, "macro parameter '" + parts[i] + "' must be an identifier");
                macroBody_.params.push_back(parts[i]);
            }
            macroBeingDefined_ = true;
            macroStart_ = line;
        } else if (name == ".endm") {
            error(line, "'.endm' without '.macro'");
        } else if (name == ".error") {
            error(line, unquote(rest).empty() ? rest : unquote(rest));
        } else if (name == ".assert") {
            std::string expr = rest, message;
            size_t q = rest.find('"');
            if (q != std::string::npos) {
                expr = trim(rest.substr(0, q));
                message = unquote(trim(rest.substr(q)));
            }
            Item it;
            it.kind = Item::Assert;
            it.expr = expr;
            it.message = message.empty() ? "assertion '" + expr + "' failed" : message;
            it.size = 0;
            it.where = line;
            it.source = text;
            items_.push_back(it);
        } else {
            error(line, "unknown directive '" + name + "'");
        }
    }

    bool condition(const SourceLine& line, const std::string& kind, const std::string& rest) {
        if (kind == ".ifdef" || kind == ".ifndef") {
            bool defined = symbols_.count(rest) || macros_.count(rest);
            return kind == ".ifdef" ? defined : !defined;
        }
        int64_t v = 0;
        if (!constantValue(line, rest, v)) return false;
        return v != 0;
    }

    static std::string unquote(const std::string& s) {
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
        return {};
    }

    static std::vector<std::string> splitList(const std::string& s) {
        std::vector<std::string> parts;
        int depth = 0;
        std::string cur;
        bool quoted = false;
        for (char c : s) {
            if (c == '\'') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')') --depth;
            if (!quoted && c == ',' && depth == 0) {
                parts.push_back(trim(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!trim(cur).empty() || !parts.empty()) parts.push_back(trim(cur));
        return parts;
    }

    static std::vector<std::string> splitWords(const std::string& s) {
        std::vector<std::string> words;
        std::string cur;
        for (char c : s) {
            if (isSpace(c) || c == ',') {
                if (!cur.empty()) words.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) words.push_back(cur);
        return words;
    }

    static bool isControlWord(const std::string& w) {
        static const std::set<std::string> words = {"if",   "else",  "then",    "begin", "while", "repeat",
                                                    "until", "again", "recurse", "jump",  "call",  "jz"};
        return words.count(w) != 0;
    }

    // ---- code ------------------------------------------------------------

    void processTokens(const SourceLine& line, const std::vector<Token>& tokens) {
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& t = tokens[i].text;
            auto macro = macros_.find(t);
            if (macro != macros_.end()) {
                expandMacro(line, tokens, i, macro->first, macro->second);
                return;
            }
            if (t == ":") {
                if (i + 1 >= tokens.size()) {
                    error(line, "':' needs a name on the same line");
                    return;
                }
                startDefinition(line, tokens[++i].text);
            } else if (t == ";") {
                endDefinition(line);
            } else if (t.size() > 1 && t.back() == ':' && t[0] != '[' && t[0] != '"') {
                defineLabel(line, t.substr(0, t.size() - 1), Symbol::Label);
            } else if (t == "{") {
                size_t end = i + 1;
                while (end < tokens.size() && tokens[end].text != "}") ++end;
                if (end >= tokens.size()) {
                    error(line, "'{' without '}' on its line");
                    return;
                }
                std::vector<std::string> fields;
                for (size_t k = i + 1; k < end; ++k) fields.push_back(tokens[k].text);
                braceInstruction(line, fields);
                i = end;
            } else if (t == "}") {
                error(line, "'}' without '{'");
            } else if (t[0] == '[') {
                if (t.back() != ']') {
                    error(line, "bad expression '" + t + "'");
                    continue;
                }
                std::string expr = t.substr(1, t.size() - 2);
                addLiteral(line, expr, t);
            } else if (t[0] == '"') {
                stringLiteral(line, t);
            } else if (isControlWord(t)) {
                if (t == "jump" || t == "call" || t == "jz") {
                    if (i + 1 >= tokens.size()) {
                        error(line, "'" + t + "' needs a target on the same line");
                        return;
                    }
                    InstructionClass k = t == "jump" ? InstructionClass::Jump
                                         : t == "call" ? InstructionClass::Call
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

    void expandMacro(const SourceLine& line, const std::vector<Token>& tokens, size_t at, const std::string& name,
                     const Macro& macro) {
        std::map<std::string, std::string> args;
        size_t next = at + 1;
        for (const std::string& p : macro.params) {
            if (next >= tokens.size()) {
                error(line, "macro '" + name + "' needs " + std::to_string(macro.params.size()) +
                                " argument(s) on the same line");
                return;
            }
            args[p] = tokens[next++].text;
        }
        std::vector<SourceLine> lines;
        for (const SourceLine& body : macro.body) {
            SourceLine l = body;
            l.text = substitute(body.text, args);
            l.file = line.file;
            l.line = line.line;
            l.macro = name;
            lines.push_back(l);
        }
        if (next < tokens.size()) {
            SourceLine rest = line;
            rest.text = line.text.substr(tokens[next].column);
            lines.push_back(rest);
        }
        std::string err;
        if (!sources_.pushLines(std::move(lines), err)) error(line, err);
    }

    bool validNewName(const SourceLine& line, const std::string& name) {
        int64_t ignored;
        if (name.empty() || Expression::parseNumber(name, ignored) || name[0] == '[' || name[0] == '"' ||
            name[0] == '{' || name == ":" || name == ";" || name == "}") {
            error(line, "'" + name + "' cannot be a name");
            return false;
        }
        if (findBuiltin(encoding_, name) || isControlWord(name) || macros_.count(name)) {
            error(line, "'" + name + "' is a built-in word or macro");
            return false;
        }
        auto it = symbols_.find(name);
        if (it != symbols_.end()) {
            error(line, "'" + name + "' is already defined" +
                            (it->second.file.empty() ? std::string()
                                                     : " at " + it->second.file + ":" + std::to_string(it->second.line)));
            return false;
        }
        return true;
    }

    void defineLabel(const SourceLine& line, const std::string& name, Symbol::Kind kind) {
        if (!validNewName(line, name)) return;
        Symbol s;
        s.kind = kind;
        s.file = line.file;
        s.line = line.line;
        symbols_[name] = s;
        addLabelItem(line, name);
    }

    void addLabelItem(const SourceLine& line, const std::string& name) {
        Item it;
        it.kind = Item::Label;
        it.label = name;
        it.size = 0;
        it.where = line;
        items_.push_back(it);
    }

    std::string newInternalLabel() {
        std::string name = std::string(1, kInternalPrefix) + std::to_string(internalCount_++);
        Symbol s;
        s.kind = Symbol::Label;
        symbols_[name] = s;
        return name;
    }

    void startDefinition(const SourceLine& line, const std::string& name) {
        if (inDefinition_) {
            error(line, "':' inside the definition of '" + definitionName_ + "'");
            return;
        }
        inDefinition_ = true;
        definitionName_ = name;
        definitionStart_ = line;
        controlBase_ = controls_.size();
        defineLabel(line, name, Symbol::Word);
    }

    void endDefinition(const SourceLine& line) {
        if (!inDefinition_) {
            error(line, "';' outside a definition (use 'exit' to return)");
            return;
        }
        if (controls_.size() > controlBase_) {
            error(line, "'" + definitionName_ + "' ends inside an unclosed if or begin");
            controls_.resize(controlBase_);
        }
        emitExit(line, ";");
        inDefinition_ = false;
    }

    // A return joins the instruction before it when that is an ALU
    // instruction that leaves R alone; a call before it becomes a jump.
    void emitExit(const SourceLine& line, const std::string& source) {
        if (!items_.empty()) {
            Item& last = items_.back();
            if (last.kind == Item::Fixed && last.alu) {
                AluFields f = decodeAlu(last.word);
                bool usesR = f.ret || f.rmove != MoveNone || f.store == StoreTToR || f.op == 11 ||
                             (encoding_ == Encoding::First && (f.store == StoreRIncrement || f.op == 22));
                if (!usesR) {
                    f.ret = true;
                    f.rmove = MoveDrop;
                    last.word = encodeAlu(encoding_, f);
                    last.source += " " + source;
                    return;
                }
            }
            if (last.kind == Item::Branch && last.branch == InstructionClass::Call) {
                last.branch = InstructionClass::Jump;
                last.source += " " + source;
                return;
            }
        }
        addAlu(line, findBuiltin(encoding_, "exit")->code[0], source);
    }

    void addAlu(const SourceLine& line, const AluFields& f, const std::string& source) {
        Item it;
        it.kind = Item::Fixed;
        it.alu = true;
        it.word = encodeAlu(encoding_, f);
        it.where = line;
        it.source = source;
        items_.push_back(it);
    }

    void addLiteral(const SourceLine& line, const std::string& expr, const std::string& source) {
        Item it;
        it.kind = Item::Literal;
        it.expr = expr;
        it.where = line;
        it.source = source;
        items_.push_back(it);
    }

    // A string in code pushes its bytes, NUL-terminated and zero-padded,
    // packed little-endian into words: the last word first, then the number
    // of words ( -- wn-1 ... w0 n ). Short texts only: they live on the
    // 32-entry data stack.
    void stringLiteral(const SourceLine& line, const std::string& token) {
        const std::string text = token.substr(1, token.size() - 2);
        std::vector<uint32_t> packed(text.size() / 4 + 1, 0);
        for (size_t i = 0; i < text.size(); ++i)
            packed[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * (i % 4));
        if (packed.size() > kMaxStringWords) {
            error(line, "string of " + std::to_string(text.size()) + " characters is too long (at most " +
                            std::to_string(kMaxStringWords * 4 - 1) + ")");
            return;
        }
        for (size_t k = packed.size(); k-- > 0;) addLiteral(line, std::to_string(packed[k]), token);
        addLiteral(line, std::to_string(packed.size()), token);
    }

    void branchTo(const SourceLine& line, InstructionClass kind, const std::string& target) {
        Item it;
        it.kind = Item::Branch;
        it.branch = kind;
        it.where = line;
        it.source = (kind == InstructionClass::Jump ? "jump " : kind == InstructionClass::Call ? "call " : "jz ") + target;
        int64_t number;
        if (!target.empty() && target[0] == '[') {
            if (target.back() != ']') {
                error(line, "bad target '" + target + "'");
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
        items_.push_back(it);
    }

    void branchInternal(const SourceLine& line, InstructionClass kind, const std::string& label,
                        const std::string& source) {
        Item it;
        it.kind = Item::Branch;
        it.branch = kind;
        it.target = label;
        it.where = line;
        it.source = source;
        items_.push_back(it);
    }

    void control(const SourceLine& line, const std::string& t) {
        size_t base = inDefinition_ ? controlBase_ : 0;
        auto top = [&]() -> Control* { return controls_.size() > base ? &controls_.back() : nullptr; };
        if (t == "if") {
            std::string l = newInternalLabel();
            branchInternal(line, InstructionClass::JumpIfZero, l, "if");
            controls_.push_back({Control::If, l, line});
        } else if (t == "else") {
            Control* c = top();
            if (!c || c->kind != Control::If) {
                error(line, "'else' without 'if'");
                return;
            }
            std::string l = newInternalLabel();
            branchInternal(line, InstructionClass::Jump, l, "else");
            addLabelItem(line, c->label);
            *c = {Control::Else, l, line};
        } else if (t == "then") {
            Control* c = top();
            if (!c || (c->kind != Control::If && c->kind != Control::Else)) {
                error(line, "'then' without 'if'");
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
                error(line, "'while' without 'begin'");
                return;
            }
            std::string l = newInternalLabel();
            branchInternal(line, InstructionClass::JumpIfZero, l, "while");
            controls_.push_back({Control::While, l, line});
        } else if (t == "repeat") {
            Control* c = top();
            if (!c || c->kind != Control::While) {
                error(line, "'repeat' without 'while'");
                return;
            }
            Control w = *c;
            controls_.pop_back();
            Control* b = top();
            if (!b || b->kind != Control::Begin) {
                error(line, "'repeat' without 'begin'");
                return;
            }
            branchInternal(line, InstructionClass::Jump, b->label, "repeat");
            addLabelItem(line, w.label);
            controls_.pop_back();
        } else if (t == "until" || t == "again") {
            Control* c = top();
            if (!c || c->kind != Control::Begin) {
                error(line, "'" + t + "' without 'begin'");
                return;
            }
            branchInternal(line, t == "until" ? InstructionClass::JumpIfZero : InstructionClass::Jump, c->label, t);
            controls_.pop_back();
        } else if (t == "recurse") {
            if (!inDefinition_) {
                error(line, "'recurse' outside a definition");
                return;
            }
            branchInternal(line, InstructionClass::Call, definitionName_, "recurse");
        }
    }

    void braceInstruction(const SourceLine& line, const std::vector<std::string>& fields) {
        AluFields f;
        bool haveOp = false, haveStore = false, haveR = false, haveD = false;
        std::string text = "{";
        for (const std::string& field : fields) {
            text += " " + field;
            int n = -1;
            if (field == "ret") {
                f.ret = true;
            } else if (field == "d+1" || field == "d-1" || field == "d-2" || field == "r+1" || field == "r-1" ||
                       field == "r-2") {
                unsigned m = field[1] == '+' ? MovePush : field[2] == '1' ? MoveDrop : MoveDrop2;
                bool& seen = field[0] == 'd' ? haveD : haveR;
                if (seen) error(line, "two " + std::string(1, field[0]) + " moves in one instruction");
                seen = true;
                (field[0] == 'd' ? f.dmove : f.rmove) = m;
            } else if (field.compare(0, 3, "op=") == 0 || (n = aluOpByName(encoding_, field)) >= 0) {
                if (n < 0) {
                    int64_t v = -1;
                    if (!Expression::parseNumber(field.substr(3), v) || v < 0 || v > 31) {
                        error(line, "bad operation number '" + field + "'");
                        continue;
                    }
                    n = static_cast<int>(v);
                }
                if (haveOp) error(line, "two operations in one instruction");
                haveOp = true;
                f.op = static_cast<unsigned>(n);
            } else if (field.compare(0, 2, "s=") == 0 || (n = storeByName(encoding_, field)) >= 0) {
                if (n < 0) {
                    int64_t v = -1;
                    if (!Expression::parseNumber(field.substr(2), v) || v < 0 || v > 7) {
                        error(line, "bad store number '" + field + "'");
                        continue;
                    }
                    n = static_cast<int>(v);
                }
                if (haveStore) error(line, "two store fields in one instruction");
                haveStore = true;
                f.store = static_cast<unsigned>(n);
            } else if (aluOpNameInOtherEncoding(encoding_, field) || storeNameInOtherEncoding(encoding_, field)) {
                error(line, "'" + field + "' does not exist in the " +
                                (encoding_ == Encoding::First ? "first-generation" : "second/third-generation") +
                                " encoding");
            } else {
                error(line, "unknown ALU field '" + field + "'");
            }
        }
        addAlu(line, f, text + " }");
    }

    void word(const SourceLine& line, const std::string& t) {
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
            for (size_t k = 0; k < b->code.size(); ++k) addAlu(line, b->code[k], k == 0 ? t : t + " (cont.)");
            return;
        }
        auto it = symbols_.find(t);
        if (it != symbols_.end() && it->second.kind == Symbol::Constant) {
            addLiteral(line, std::to_string(it->second.value), t);
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(t[0])) || (t[0] == '-' && t.size() > 1 && std::isdigit(static_cast<unsigned char>(t[1])))) {
            error(line, "bad number '" + t + "'");
            return;
        }
        // Any other name calls a colon definition or label, perhaps one
        // defined further on.
        branchTo(line, InstructionClass::Call, t);
    }

    // ---- layout and output --------------------------------------------

    bool evaluate(const Item& item, const std::string& expr, uint32_t here, bool final, int64_t& value) {
        Expression::Result r = Expression::evaluate(expr, resolver(here, true));
        if (!r.ok) {
            if (final) error(item.where, r.error + " in '" + expr + "'");
            return false;
        }
        if (r.pending && final) {
            error(item.where, "'" + expr + "' cannot be resolved");
            return false;
        }
        value = r.value;
        return true;
    }

    void layoutAndEmit() {
        bool stable = false;
        for (int pass = 0; pass < kMaxLayoutPasses && !stable; ++pass) {
            stable = pass > 0;
            uint32_t addr = 0;
            for (Item& item : items_) {
                switch (item.kind) {
                case Item::Org: addr = item.orgAddress; break;
                case Item::Label: {
                    Symbol& s = symbols_[item.label];
                    if (!s.placed || s.value != addr) {
                        s.value = addr;
                        s.placed = true;
                        stable = false;
                    }
                    break;
                }
                case Item::Literal: {
                    int64_t v = 0;
                    evaluate(item, item.expr, addr, false, v);
                    unsigned need =
                        static_cast<unsigned>(Assembler::literalSequence(encoding_, static_cast<uint32_t>(v)).size());
                    if (need > item.size) {
                        item.size = need;
                        stable = false;
                    }
                    break;
                }
                default: break;
                }
                addr += item.size;
            }
        }
        if (!stable) {
            addError("", 0, "layout did not settle");
            return;
        }

        const unsigned words = programWords(encoding_);
        result_.image.assign(words, 0);
        result_.used.assign(words, false);
        std::vector<const Item*> owner(words, nullptr);
        uint32_t addr = 0;
        for (const Item& item : items_) {
            std::vector<uint16_t> out;
            switch (item.kind) {
            case Item::Org: addr = item.orgAddress; continue;
            case Item::Label: continue;
            case Item::Assert: {
                int64_t v = 0;
                if (evaluate(item, item.expr, addr, true, v) && v == 0) error(item.where, item.message);
                continue;
            }
            case Item::Fixed: out.push_back(item.word); break;
            case Item::Data: {
                int64_t v = 0;
                if (!evaluate(item, item.expr, addr, true, v)) break;
                if (v < -32768 || v > 0xFFFF) error(item.where, "'.word' value " + item.expr + " needs more than 16 bits");
                out.push_back(static_cast<uint16_t>(v));
                break;
            }
            case Item::Literal: {
                int64_t v = 0;
                if (!evaluate(item, item.expr, addr, true, v)) break;
                if (v < -2147483648LL || v > 0xFFFFFFFFLL) {
                    error(item.where, "literal " + item.expr + " needs more than 32 bits");
                    break;
                }
                out = Assembler::literalSequence(encoding_, static_cast<uint32_t>(v));
                uint16_t nop = encodeAlu(encoding_, AluFields());
                while (out.size() < item.size) out.push_back(nop);
                break;
            }
            case Item::Branch: {
                int64_t target = 0;
                if (!branchTarget(item, addr, target)) break;
                if (target < 0 || target >= branchLimit(encoding_)) {
                    error(item.where, "target of '" + item.source + "' out of reach");
                    break;
                }
                uint32_t t = static_cast<uint32_t>(target);
                if (item.branch == InstructionClass::JumpIfZero) {
                    if (!canReachConditional(encoding_, addr, t)) {
                        error(item.where, "conditional jump at " + hex(addr) + " cannot reach " + hex(t) +
                                              " (it stays within its 8,192-word half)");
                        break;
                    }
                    out.push_back(encodeJumpIfZero(encoding_, t));
                } else if (item.branch == InstructionClass::Call) {
                    out.push_back(encodeCall(encoding_, t));
                } else {
                    out.push_back(encodeJump(encoding_, t));
                }
                break;
            }
            }
            if (out.empty()) {
                addr += item.size;
                continue;
            }
            ListingLine listing;
            listing.address = addr;
            listing.words = out;
            listing.file = item.where.file;
            listing.line = item.where.line;
            listing.source = item.source;
            for (uint16_t w : out) {
                if (addr >= words) {
                    error(item.where, "program memory full: address " + hex(addr) + " beyond the last word " +
                                          hex(words - 1));
                    break;
                }
                if (result_.used[addr]) {
                    const Item* o = owner[addr];
                    error(item.where, "address " + hex(addr) + " is used twice (also by " + o->where.file + ":" +
                                          std::to_string(o->where.line) + ")");
                }
                result_.image[addr] = w;
                result_.used[addr] = true;
                owner[addr] = &item;
                ++addr;
            }
            result_.listing.push_back(listing);
        }
        for (bool u : result_.used) result_.usedWords += u ? 1 : 0;
        for (const auto& s : symbols_)
            if ((s.second.kind == Symbol::Label || s.second.kind == Symbol::Word) && !s.first.empty() &&
                s.first[0] != kInternalPrefix)
                result_.labels[s.first] = static_cast<uint32_t>(s.second.value);
    }

    bool branchTarget(const Item& item, uint32_t addr, int64_t& target) {
        if (item.targetIsExpr) return evaluate(item, item.target, addr, true, target);
        auto it = symbols_.find(item.target);
        if (it == symbols_.end()) {
            error(item.where, "unknown word '" + item.target + "'");
            return false;
        }
        if (it->second.kind == Symbol::Constant) {
            error(item.where, "'" + item.target + "' is a constant, not a word or label");
            return false;
        }
        target = it->second.value;
        return true;
    }

    static std::string hex(uint32_t v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%04X", v);
        return buf;
    }

    const AssemblyOptions& options_;
    Encoding encoding_;
    SourceStack sources_;
    AssemblyResult result_;

    std::map<std::string, Symbol> symbols_;
    std::map<std::string, Macro> macros_;
    bool macroBeingDefined_ = false;
    std::string macroName_;
    Macro macroBody_;
    SourceLine macroStart_;
    std::vector<Conditional> conditionals_;
    std::vector<Control> controls_;
    size_t controlBase_ = 0;
    bool inDefinition_ = false;
    std::string definitionName_;
    SourceLine definitionStart_;
    std::vector<Item> items_;
    int internalCount_ = 0;
};

}  // namespace

Assembler::Assembler(AssemblyOptions options) : options_(std::move(options)) {}

AssemblyResult Assembler::assembleFile(const std::string& path) const {
    Encoding encoding;
    if (!encodingForGeneration(options_.generation, encoding)) {
        AssemblyResult r;
        r.errors.push_back({path, 0, "generation must be 1, 2 or 3"});
        return r;
    }
    return Session(options_, encoding).runFile(path);
}

AssemblyResult Assembler::assembleText(const std::string& text, const std::string& name) const {
    Encoding encoding;
    if (!encodingForGeneration(options_.generation, encoding)) {
        AssemblyResult r;
        r.errors.push_back({name, 0, "generation must be 1, 2 or 3"});
        return r;
    }
    return Session(options_, encoding).runText(text, name);
}

std::vector<uint16_t> Assembler::literalSequence(Encoding encoding, uint32_t value) {
    const uint32_t limit = literalLimit(encoding);
    const unsigned bits = literalBits(encoding);
    AluFields join;
    join.op = 14;
    join.dmove = MoveDrop;
    const uint16_t joinWord = encodeAlu(encoding, join);
    std::function<std::vector<uint16_t>(uint32_t)> direct = [&](uint32_t v) {
        if (v < limit) return std::vector<uint16_t>{encodeLiteral(encoding, v)};
        std::vector<uint16_t> out = direct(v >> bits);
        out.push_back(encodeLiteral(encoding, v & (limit - 1)));
        out.push_back(joinWord);
        return out;
    };
    std::vector<uint16_t> plain = direct(value);
    std::vector<uint16_t> inverted = direct(~value);
    AluFields invert;
    invert.op = 6;
    inverted.push_back(encodeAlu(encoding, invert));
    return inverted.size() < plain.size() ? inverted : plain;
}

}  // namespace coproasm
