/*
 * Computes integer expressions while reading them, without building a tree. Control goes from run
 * through parseBinary, one call per precedence level, down to parseUnary and parsePrimary, and
 * parentheses lead back to the loosest level. Names are looked up through the caller's resolver,
 * which may answer that a value is still pending; the result then carries that mark. Methods
 * report failure by recording an error and returning some number, so a value counts only once run
 * has checked the error.
 */
#include "Expression.h"

#include <cctype>

namespace coproasm {

namespace {

// Good for one run, since the position, the error and the pending mark are not reset. It refers to
// the caller's text and resolver, which must outlive it.
class Parser
{
public:
    Parser(const std::string& text, const Expression::Resolver& resolver)
        : text_(text)
        , resolver_(resolver)
    { }

    Expression::Result run()
    {
        Expression::Result result;
        int64_t value = parseBinary(0);
        skipSpace();
        // Text left over after a complete expression is an error, as in "1 2". An earlier error is
        // kept instead, since it is the likelier cause.
        if (error_.empty() && pos_ != text_.size())
            fail("unexpected '" + text_.substr(pos_) + "'");
        result.ok = error_.empty();
        result.error = error_;
        result.pending = pending_;
        result.value = result.ok ? value : 0;
        return result;
    }

private:
    // The first message wins; later ones tend to follow from it.
    void fail(const std::string& message)
    {
        if (error_.empty())
            error_ = message;
    }
    void skipSpace()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    // Skips spaces even when the operator does not match, but moves past the operator only on
    // success.
    bool take(const char* op)
    {
        skipSpace();
        size_t n = std::char_traits<char>::length(op);
        if (text_.compare(pos_, n, op) != 0)
            return false;
        // Do not split "<<" into "<" or "&&" into "&" and so on.
        if (n == 1 && pos_ + 1 < text_.size()) {
            char c = text_[pos_], d = text_[pos_ + 1];
            if ((c == '<' || c == '>') && (d == c || d == '='))
                return false;
            if ((c == '&' || c == '|') && d == c)
                return false;
            if ((c == '=' || c == '!') && d == '=')
                return false;
        }
        pos_ += n;
        return true;
    }

    // Binary levels from loosest to tightest.
    int64_t parseBinary(int level)
    {
        // Each row ends at a null pointer. A new operator also needs a case in apply, where one
        // that is not recognised ends up as a remainder.
        static const char* const levels[][6] = {
            {"||", nullptr},
            {"&&", nullptr},
            {"|", nullptr},
            {"^", nullptr},
            {"&", nullptr},
            {"==", "!=", nullptr},
            {"<=", ">=", "<", ">", nullptr},
            {"<<", ">>", nullptr},
            {"+", "-", nullptr},
            {"*", "/", "%", nullptr},
        };
        const int count = static_cast<int>(sizeof(levels) / sizeof(levels[0]));
        if (level == count)
            return parseUnary();
        int64_t left = parseBinary(level + 1);
        for (;;) {
            const char* matched = nullptr;
            for (int i = 0; levels[level][i]; ++i)
                if (take(levels[level][i])) {
                    matched = levels[level][i];
                    break;
                }
            if (!matched || !error_.empty())
                return left;
            // The right side is read one level tighter, which makes operators group to the left:
            // 10-4-3 gives 6, then 3. Both sides are computed even for "||" and "&&", so "1 ||
            // 1/0" still fails.
            int64_t right = parseBinary(level + 1);
            left = apply(matched, left, right);
        }
    }

    int64_t apply(const std::string& op, int64_t a, int64_t b)
    {
        // Sums, differences, products and left shifts use the unsigned copies, where overflow
        // wraps around; on signed values it would be undefined.
        uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
        if (op == "||")
            return (a || b) ? 1 : 0;
        if (op == "&&")
            return (a && b) ? 1 : 0;
        if (op == "|")
            return static_cast<int64_t>(ua | ub);
        if (op == "^")
            return static_cast<int64_t>(ua ^ ub);
        if (op == "&")
            return static_cast<int64_t>(ua & ub);
        if (op == "==")
            return a == b;
        if (op == "!=")
            return a != b;
        if (op == "<=")
            return a <= b;
        if (op == ">=")
            return a >= b;
        if (op == "<")
            return a < b;
        if (op == ">")
            return a > b;
        // Shifting by a negative count or by more than 63 is undefined in C++, so the result is
        // set here: 0 for a left shift, and for a right shift 0 or -1 by the sign of the left
        // operand.
        if (op == "<<")
            return (b < 0 || b > 63) ? 0 : static_cast<int64_t>(ua << b);
        if (op == ">>")
            return (b < 0 || b > 63) ? (a < 0 ? -1 : 0) : (a >> b);
        if (op == "+")
            return static_cast<int64_t>(ua + ub);
        if (op == "-")
            return static_cast<int64_t>(ua - ub);
        if (op == "*")
            return static_cast<int64_t>(ua * ub);
        if (b == 0) {
            // A pending name counts as 0 for now, so "8/LATER" must not fail before LATER has its
            // value. With no pending name read so far, the zero is real.
            if (!pending_)
                fail("division by zero");
            return 0;
        }
        if (op == "/")
            return a / b;
        return a % b;
    }

    int64_t parseUnary()
    {
        // Calls itself for its operand, so prefixes can be stacked: "-~1" gives 2. They bind
        // tighter than the binary operators.
        if (take("-"))
            return static_cast<int64_t>(0 - static_cast<uint64_t>(parseUnary()));
        if (take("+"))
            return parseUnary();
        if (take("~"))
            return ~parseUnary();
        if (take("!"))
            return !parseUnary();
        return parsePrimary();
    }

    int64_t parsePrimary()
    {
        skipSpace();
        if (pos_ >= text_.size()) {
            fail("missing value");
            return 0;
        }
        if (take("(")) {
            int64_t v = parseBinary(0);
            if (!take(")"))
                fail("missing ')'");
            return v;
        }
        char c = text_[pos_];
        if (c == '\'') {
            size_t end = text_.find('\'', pos_ + 1);
            if (end == std::string::npos) {
                fail("unterminated character");
                return 0;
            }
            // The token keeps both quotes, because parseNumber recognises a character by them.
            std::string token = text_.substr(pos_, end - pos_ + 1);
            pos_ = end + 1;
            int64_t v = 0;
            if (!Expression::parseNumber(token, v))
                fail("bad character " + token);
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = pos_;
            // Takes the whole run of letters and digits, so "12ab" is reported as one bad number
            // and prefixes such as 0x need no care here.
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            std::string token = text_.substr(start, pos_ - start);
            int64_t v = 0;
            if (!Expression::parseNumber(token, v))
                fail("bad number '" + token + "'");
            return v;
        }
        // A dot is accepted only as the first character of a name.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            size_t start = pos_;
            ++pos_;
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            std::string name = text_.substr(start, pos_ - start);
            if (name == "defined") {
                if (!take("(")) {
                    fail("defined needs (name)");
                    return 0;
                }
                skipSpace();
                size_t s = pos_;
                while (pos_ < text_.size()
                    && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                    ++pos_;
                std::string inner = text_.substr(s, pos_ - s);
                if (!take(")"))
                    fail("defined needs (name)");
                int64_t ignored = 0;
                // Asks just whether the name exists. A pending name counts as defined and does not
                // mark the result as pending, since its value is not used.
                return resolver_(inner, ignored) != Expression::NameState::Unknown;
            }
            int64_t v = 0;
            switch (resolver_(name, v)) {
            case Expression::NameState::Known:
                return v;
            // Not an error: reading goes on with 0, and the mark tells the caller that the value
            // is not final.
            case Expression::NameState::Pending:
                pending_ = true;
                return 0;
            case Expression::NameState::Unknown:
                fail("unknown name '" + name + "'");
                return 0;
            }
        }
        fail(std::string("unexpected '") + c + "'");
        return 0;
    }

    const std::string& text_;
    const Expression::Resolver& resolver_;
    size_t pos_ = 0;
    bool pending_ = false;
    std::string error_;
};

} // namespace

Expression::Result Expression::evaluate(const std::string& text, const Resolver& resolver)
{
    return Parser(text, resolver).run();
}

// Writes the value only on success. The sign is for direct callers, as the parser handles minus
// itself and passes tokens that start with a digit or a quote.
bool Expression::parseNumber(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i >= text.size())
        return false;
    uint64_t v = 0;
    if (text[i] == '\'') {
        // 'c' or an escape '\n', '\0', '\\', '\''
        std::string body = text.substr(i + 1);
        // Needs at least one character and the closing quote: for 'a' the body is a and a quote,
        // which leaves 97 once the quote is removed.
        if (body.size() < 2 || body.back() != '\'')
            return false;
        body.pop_back();
        if (body.size() == 1) {
            // The cast keeps bytes above 127 from turning negative.
            v = static_cast<unsigned char>(body[0]);
        } else if (body.size() == 2 && body[0] == '\\') {
            switch (body[1]) {
            case 'n':
                v = '\n';
                break;
            case 't':
                v = '\t';
                break;
            case 'r':
                v = '\r';
                break;
            case '0':
                v = 0;
                break;
            case '\\':
                v = '\\';
                break;
            case '\'':
                v = '\'';
                break;
            default:
                return false;
            }
        } else {
            return false;
        }
    } else {
        unsigned base = 10;
        if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
            base = 16;
            i += 2;
        } else if (text.compare(i, 2, "0b") == 0 || text.compare(i, 2, "0B") == 0) {
            base = 2;
            i += 2;
        }
        if (i >= text.size())
            return false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            // Underscores merely group digits: 0b1010_0001 is 161.
            if (c == '_')
                continue;
            unsigned d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            // Letters are decoded before the base is known to allow them, so this is what refuses
            // "a" in a decimal number or "2" in a binary one.
            if (d >= base)
                return false;
            // Leaves room for one more digit in the largest base: 16 times this bound plus 15 is
            // exactly UINT64_MAX.
            if (v > (UINT64_MAX >> 4))
                return false;
            v = v * base + d;
        }
    }
    // Allows magnitudes up to 0x1FFFFFFFE, far inside int64_t, so the conversion and the negation
    // below cannot overflow.
    if (v > 0xFFFFFFFFull * 2)
        return false;
    value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// Stricter than the names parsePrimary reads: a leading dot is refused here.
bool Expression::isIdentifier(const std::string& text)
{
    if (text.empty())
        return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0])) && text[0] != '_')
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

} // namespace coproasm
