#pragma once

#include <cstdint>

namespace qb2xxemu {

// The three buffers of the output line being drawn, and its index. The
// colour line is a row of the caller's frame; stencil and tag lines belong
// to the interpreter pass.
struct LineTarget
{
    uint32_t* color = nullptr;
    uint8_t* stencil = nullptr;
    uint8_t* tag = nullptr;
    int32_t y = 0;
};

} // namespace qb2xxemu
