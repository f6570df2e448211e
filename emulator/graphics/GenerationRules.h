#pragma once

#include "core/ChipMap.h"

#include <cstdint>

namespace qb2xxemu {

// What the display-list format allows in each chip generation.
struct GenerationRules
{
    Generation generation;
    uint32_t highestOpcode; // above it: an invalid entry
    uint32_t highestResolverOpcode; // above it: skipped by the handle resolver
    uint32_t maxLineLength; // pixels per line, also the scissor default
    bool hasExchangedAxes;
    bool hasVertexPrecision; // VERTEX_PRECISION and the vertex offsets
    bool hasExtendedFormats; // extFormat, swizzle, ASTC, flash sources

    static const GenerationRules& of(Generation generation)
    {
        static const GenerationRules first{Generation::First, 38, 37, 512, false, false, false};
        static const GenerationRules second{Generation::Second, 45, 41, 2048, true, true, false};
        static const GenerationRules third{Generation::Third, 48, 47, 2048, true, true, true};
        switch (generation) {
        case Generation::First:
            return first;
        case Generation::Second:
            return second;
        default:
            return third;
        }
    }

    bool isFirst() const { return generation == Generation::First; }
    bool isIgnoredOpcode(uint32_t op) const { return op == 45 || (generation == Generation::Third && op == 48); }
    // 1.0 of the bitmap transform: 1.15 in the third generation, else 8.8.
    int32_t transformOne() const { return generation == Generation::Third ? 0x8000 : 0x100; }
};

} // namespace qb2xxemu
