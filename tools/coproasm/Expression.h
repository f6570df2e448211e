#pragma once
// Integer expressions of the assembler: C operators and precedence on 64-bit
// values, names resolved by the caller.

#include <cstdint>
#include <functional>
#include <string>

namespace coproasm {

class Expression
{
public:
    enum class NameState {
        Known,
        Pending,
        Unknown
    };
    // Gives a name's value; Pending names (labels not yet placed) evaluate
    // as 0 and mark the result as pending.
    using Resolver = std::function<NameState(const std::string& name, int64_t& value)>;

    struct Result
    {
        bool ok = false;
        bool pending = false;
        int64_t value = 0;
        std::string error;
    };

    static Result evaluate(const std::string& text, const Resolver& resolver);
    // A number as the assembler writes it: decimal, 0x.., 0b.., 'c', with an
    // optional leading minus sign.
    static bool parseNumber(const std::string& text, int64_t& value);
    static bool isIdentifier(const std::string& text);
};

} // namespace coproasm
