#pragma once

#include "graphics/BitmapHandleTable.h"
#include "graphics/BitmapPrimitive.h"
#include "graphics/GenerationRules.h"
#include "graphics/GraphicsState.h"
#include "graphics/InterpreterLimits.h"
#include "graphics/LimiterReport.h"
#include "graphics/LineTarget.h"
#include "graphics/PendingVertex.h"
#include "graphics/RenderSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qb2xxemu {

class Memory;
class RenderContext;
class Touch;

// Runs the whole display list once for every line it is given, drawing
// each line into a row of the caller's frame. One pass owns its stencil
// and tag lines, its state and its stacks; the handle table is the
// caller's (entries change it directly).
class DisplayListInterpreter
{
public:
    struct Frame
    {
        uint32_t* buffer = nullptr; // hsize × vsize pixels
        bool upsideDown = false;
        bool mirrored = false;
        bool swapXY = false;
        uint32_t hsize = 0;
        uint32_t vsize = 0;
        uint32_t firstLine = 0;
        uint32_t lineStep = 1;
        bool singleRow = false; // every line goes to the buffer's first row
    };

    DisplayListInterpreter(const GenerationRules& rules, Memory& memory, Touch* touch, RenderContext& context,
        const RenderSettings& settings);

    // Renders lines firstLine, firstLine + lineStep, … below vsize. Returns
    // the line-0 limiter record.
    template <bool Trace>
    LimiterReport run(const Frame& frame, BitmapHandleTable& table);

private:
    enum : int64_t {
        EndOfLine = -1
    };

    template <bool Trace>
    void renderLine(const Frame& frame, uint32_t y, uint32_t* row, BitmapHandleTable& table, LimiterReport& report);
    void setUpLine(const Frame& frame, uint32_t* row);
    // Inlined into the entry loop: every line runs the whole list.
    template <bool Trace>
    __attribute__((always_inline)) inline int64_t dispatch(uint32_t word, uint32_t index, BitmapHandleTable& table);
    template <bool Trace>
    __attribute__((always_inline)) inline void vertex(uint32_t word, BitmapHandleTable& table);
    template <bool Trace>
    void clearBuffers(uint32_t word);
    void finishLine(uint32_t y, uint32_t* row);

    const GenerationRules& rules_;
    Memory& memory_;
    Touch* touch_;
    RenderContext& context_;
    const RenderSettings settings_;
    const uint32_t* list_ = nullptr;
    BitmapPrimitive bitmaps_;

    // Per line.
    GraphicsState state_;
    GraphicsState lineDefaults_;
    GraphicsState popDefaults_;
    uint8_t kind_ = 0;
    PendingVertex pending_;
    std::array<uint16_t, InterpreterLimits::CallDepth> calls_;
    int callDepth_ = 0;
    std::vector<GraphicsState> states_;
    LineTarget line_;
    uint32_t hsize_ = 0;
    bool swapXY_ = false;
    bool mirrored_ = false;

    // Zero until a line sets them up, so that a line the limiter stops
    // before its first clear shows defined values.
    alignas(64) uint8_t stencil_[InterpreterLimits::LineLength] = {};
    alignas(64) uint8_t tag_[InterpreterLimits::LineLength] = {};
};

} // namespace qb2xxemu
