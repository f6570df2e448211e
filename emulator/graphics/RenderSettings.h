#pragma once

namespace qb2xxemu {

// The settings of the graphics processor that a pass reads.
struct RenderSettings
{
    int debugMode = 0; // 1 alpha, 2 tag, 3 stencil view
    int debugMultiplier = 1;
    int debugLimiter = 0; // entries per line, 0 = no limit
    bool pwmDimming = false;
};

} // namespace qb2xxemu
