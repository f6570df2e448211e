#pragma once

#include "graphics/BitmapHandleTable.h"
#include "graphics/GenerationRules.h"

#include <cstdint>

namespace qb2xxemu {

class Memory;
class RenderContext;

// Brings a handle table up to date with a display list without drawing:
// walks the list as one line would and applies only the bitmap entries,
// following calls, jumps, returns, macros and the state stack (which
// carries the current handle).
class BitmapHandleResolver
{
public:
    BitmapHandleResolver(const GenerationRules& rules, const Memory& memory, const RenderContext& context);

    void resolve(const uint32_t* list, BitmapHandleTable& table) const;

private:
    const GenerationRules& rules_;
    const Memory& memory_;
    const RenderContext& context_;
};

} // namespace qb2xxemu
