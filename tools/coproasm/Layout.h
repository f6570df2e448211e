#pragma once
// The assembler's last stage: places the items (literals take as many
// words as their values need, which may move labels, so the placing repeats
// until nothing moves), then writes the image, the listing and the labels
// into the result.

#include "AssemblyProgram.h"

#include <cstdint>
#include <string>

namespace coproasm {

class Layout
{
public:
    explicit Layout(AssemblyProgram& program);

    void placeAndEmit();

private:
    bool place();
    void emit();
    bool evaluate(const Item& item, const std::string& expr, uint32_t here, bool final, int64_t& value);
    bool branchTarget(const Item& item, uint32_t addr, int64_t& target);

    AssemblyProgram& program_;
    const Encoding encoding_;
};

} // namespace coproasm
