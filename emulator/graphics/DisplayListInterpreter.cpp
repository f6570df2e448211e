/*
 * Executes the display list once for every rendered line, filling a row of colours along with
 * one-line stencil and tag buffers. run() prepares the starting states and walks the lines; for
 * each, renderLine() resets the working state with setUpLine(), feeds words to dispatch(), which
 * returns where to go on, and closes with finishLine(). State entries change state_, and a vertex
 * is drawn at once by the primitive that PRIMITIVE_BEGIN chose. Bitmap entries change the caller's
 * handle table, which is not reset between lines, so its settings carry over while the state, both
 * stacks and the pending vertices start afresh.
 */
#include "graphics/DisplayListInterpreter.h"

#include "core/Memory.h"
#include "core/Touch.h"
#include "graphics/BitmapPrimitive.h"
#include "graphics/DisplayListEntry.h"
#include "graphics/EdgeStripPrimitive.h"
#include "graphics/LinePrimitive.h"
#include "graphics/PointPrimitive.h"
#include "graphics/RectanglePrimitive.h"
#include "graphics/RenderContext.h"

#include <algorithm>

namespace qb2xxemu {

using E = DisplayListEntry;

// touch may be null; finishLine() then judges a touch by the pressure registers.
DisplayListInterpreter::DisplayListInterpreter(
    const GenerationRules& rules, Memory& memory, Touch* touch, RenderContext& context, const RenderSettings& settings)
    : rules_(rules)
    , memory_(memory)
    , touch_(touch)
    , context_(context)
    , settings_(settings)
    , bitmaps_(rules, memory)
{
    // Room for the full depth that STATE_PUSH allows, so that a push does not have to reallocate
    // in the middle of a line.
    states_.reserve(InterpreterLimits::StateDepth);
}

template <bool Trace>
LimiterReport DisplayListInterpreter::run(const Frame& frame, BitmapHandleTable& table)
{
    LimiterReport report;
    list_ = memory_.displayList();
    hsize_ = frame.hsize;
    swapXY_ = frame.swapXY && rules_.hasExchangedAxes;
    mirrored_ = frame.mirrored;
    lineDefaults_ = GraphicsState::defaults(rules_, frame.hsize, swapXY_, &context_);
    // The state that STATE_POP gives when the stack is empty. Its scissor rectangle is set to the
    // size of the frame, so it is kept apart from the state a line starts with.
    popDefaults_ = lineDefaults_;
    popDefaults_.scissorWidth = popDefaults_.scissorRight = frame.hsize;
    popDefaults_.scissorHeight = popDefaults_.scissorBottom = frame.vsize;
    line_.stencil = stencil_;
    line_.tag = tag_;

    // A step of zero would repeat the first line for ever.
    const uint32_t step = std::max<uint32_t>(frame.lineStep, 1);
    // y has 64 bits so that adding a large step cannot wrap round below vsize and keep the loop
    // going.
    for (uint64_t y = frame.firstLine; y < frame.vsize; y += step) {
        const uint32_t rowIndex = frame.upsideDown ? frame.vsize - 1 - uint32_t(y) : uint32_t(y);
        uint32_t* row = frame.singleRow ? frame.buffer : frame.buffer + size_t(rowIndex) * frame.hsize;
        renderLine<Trace>(frame, uint32_t(y), row, table, report);
    }
    return report;
}

void DisplayListInterpreter::setUpLine(const Frame& frame, uint32_t* row)
{
    state_ = lineDefaults_;
    kind_ = E::PRIM_NONE;
    pending_.clear();
    callDepth_ = 0;
    states_.clear();
    bitmaps_.beginLine();

    // A list that begins by clearing a buffer (maybe after setting the
    // clear colour) keeps what the row held for that buffer.
    const uint32_t d0 = list_[0];
    const uint32_t d1 = list_[1];
    uint32_t keep = 0;
    if (E::opcode(d0) == E::CLEAR_BUFFERS)
        keep = d0 & 7;
    else if (E::opcode(d0) == E::CLEAR_RGB && E::opcode(d1) == E::CLEAR_BUFFERS)
        keep = d1 & 7;
    // What is not kept starts as opaque black, stencil 0 and tag 255. If the list opens with a
    // CLEAR_BUFFERS for colour alone, keep is 4: this fill is left out and the other two are done.
    if (!(keep & E::ClearColor))
        std::fill(row, row + frame.hsize, 0xFF000000u);
    // stencil_ and tag_ are single rows used again for every line, so leaving out their fill means
    // the clear works on the values of the line rendered before.
    if (!(keep & E::ClearStencil))
        std::fill(stencil_, stencil_ + frame.hsize, uint8_t(0));
    if (!(keep & E::ClearTag))
        std::fill(tag_, tag_ + frame.hsize, uint8_t(255));
}

template <bool Trace>
void DisplayListInterpreter::renderLine(
    const Frame& frame, uint32_t y, uint32_t* row, BitmapHandleTable& table, LimiterReport& report)
{
    setUpLine(frame, row);
    line_.color = row;
    line_.y = int32_t(y);

    const int limiter = settings_.debugLimiter;
    uint32_t index = 0;
    int count = 0;
    for (;;) {
        if (limiter != 0) {
            // With a limit of 3, three entries run and the fourth pass stops here. effective thus
            // says that the list had more to run: had the third entry been LIST_END, the loop
            // would have ended below without setting it.
            if (count >= limiter) {
                if (y == 0)
                    report.effective = true;
                break;
            }
            if (y == 0)
                report.index = int(index);
        }
        // Stops lists that never end, such as one with a JUMP to its own index. The line still
        // goes through finishLine() with what has been drawn so far.
        if (count > InterpreterLimits::MaxEntryCount) {
            context_.logError("JUMP loop");
            break;
        }
        ++count;
        if (Trace)
            context_.setTraceIndex(int32_t(index));
        const int64_t next = dispatch<Trace>(list_[index], index, table);
        // The one place where the range is checked: it catches the end of the line, running past
        // the last word, and a CALL or JUMP to a destination beyond the list.
        if (next < 0 || next >= InterpreterLimits::ListWords)
            break;
        index = uint32_t(next);
    }
    finishLine(y, row);
}

template <bool Trace>
int64_t DisplayListInterpreter::dispatch(uint32_t word, uint32_t index, BitmapHandleTable& table)
{
    // Signed and wider than an index, so that one return value can hold either an index or
    // EndOfLine.
    const int64_t next = int64_t(index) + 1;
    bool fromMacro = false;
    for (;;) {
        switch (E::form(word)) {
        case E::VertexFractional:
        case E::VertexInteger:
            vertex<Trace>(word, table);
            return next;
        case E::Ignored:
            return next;
        case E::Command:
            break;
        }
        // Comes before the opcode checks, so an entry accepted here is finished and is not
        // compared with highestOpcode.
        if (state_.applyFieldEntry(word))
            return next;
        const uint32_t op = E::opcode(word);
        if (op > rules_.highestOpcode || (op == E::MACRO_WORD && fromMacro)) {
            // A macro word whose register holds a macro word would be
            // substituted for ever; it is refused like an unknown entry.
            context_.logError("%i: Invalid display list entry %i", int(index), int(op));
            return next;
        }
        if (rules_.isIgnoredOpcode(op))
            return next;
        switch (op) {
        case E::LIST_END:
            return EndOfLine;
        case E::CALL:
            if (callDepth_ == InterpreterLimits::CallDepth) {
                context_.logError("Invalid CALL() in display list");
                return EndOfLine;
            }
            // The index of the CALL itself is kept and RETURN adds one. For a CALL that came out
            // of a macro register it is the index of the macro entry, so the list goes on behind
            // that.
            calls_[callDepth_++] = uint16_t(index);
            return E::bits(word, 15, 0);
        case E::JUMP:
            return E::bits(word, 15, 0);
        case E::RETURN:
            // A RETURN without a CALL is logged and passed over, whereas a CALL that is too deep
            // ends the line.
            if (callDepth_ == 0) {
                context_.logError("Invalid RETURN() in display list");
                return next;
            }
            return int64_t(calls_[--callDepth_]) + 1;
        case E::MACRO_WORD: {
            // The macro register's word in place of the entry, at its index.
            const ChipMap& map = memory_.map();
            // Bit 0 picks the register. The continue goes back to the outer loop, which decodes
            // the new word from the start, so the register may hold a vertex or a CALL as well as
            // a state entry.
            word = memory_.load32((word & 1) ? map.REG_DL_MACRO_1 : map.REG_DL_MACRO_0);
            fromMacro = true;
            continue;
        }
        case E::PRIMITIVE_BEGIN:
            kind_ = uint8_t(E::bits(word, 3, 0));
            // Drops vertices left from the previous primitive, so that a new line or strip does
            // not join on to them.
            pending_.clear();
            return next;
        case E::PRIMITIVE_END:
            kind_ = E::PRIM_NONE;
            return next;
        case E::STATE_PUSH:
            // A push on a full stack is dropped, so the STATE_POP meant for it restores an older
            // state instead.
            if (states_.size() == size_t(InterpreterLimits::StateDepth))
                context_.logError("Invalid STATE_PUSH() in display list");
            else
                states_.push_back(state_);
            return next;
        case E::STATE_POP:
            if (states_.empty()) {
                state_ = popDefaults_;
            } else {
                state_ = states_.back();
                states_.pop_back();
            }
            return next;
        case E::CLEAR_BUFFERS:
            clearBuffers<Trace>(word);
            return next;
        default:
            if (BitmapHandleTable::isBitmapEntry(op)) {
                // The handle number belongs to the state but its settings to the table. STATE_POP
                // therefore brings back the selected handle, not the settings written to it in the
                // meantime.
                if (!table.applyEntry(rules_, state_.bitmapHandle, word))
                    context_.logError("Invalid bitmap layout format");
            } else {
                state_.applyEntry(rules_, word, swapXY_, hsize_);
            }
            return next;
        }
    }
}

template <bool Trace>
void DisplayListInterpreter::vertex(uint32_t word, BitmapHandleTable& table)
{
    int32_t x, y;
    int handle, cell;
    if (E::form(word) == E::VertexFractional) {
        // The mask keeps the shift count below 32, and the unsigned arithmetic below lets negative
        // coordinates be shifted and sums wrap without undefined behaviour.
        const uint32_t shift = uint32_t(state_.vertexShift) & 31;
        // The result is in sixteenths of a pixel. With a shift of 2 the word counts quarter
        // pixels: 3 becomes 12, which is 0.75 pixel.
        x = int32_t((uint32_t(E::signedBits(word, 29, 15)) << shift) + uint32_t(state_.vertexOffsetX));
        y = int32_t((uint32_t(E::signedBits(word, 14, 0)) << shift) + uint32_t(state_.vertexOffsetY));
        handle = state_.bitmapHandle;
        cell = state_.bitmapCell;
    } else {
        // This form holds whole pixels, so 100 becomes 1600 before the offset is added. Its handle
        // and cell come from the word and leave those in the state unchanged.
        x = int32_t(16 * E::bits(word, 29, 21) + uint32_t(state_.vertexOffsetX));
        y = int32_t(16 * E::bits(word, 20, 12) + uint32_t(state_.vertexOffsetY));
        handle = int(E::bits(word, 11, 7));
        cell = int(E::bits(word, 6, 0));
    }
    // Done after the offsets are added, so these are exchanged along with the coordinates.
    if (swapXY_)
        std::swap(x, y);

    switch (kind_) {
    case E::PRIM_BITMAPS:
        bitmaps_.drawBitmap<Trace>(state_, line_, x, y, handle, cell, swapXY_, table);
        break;
    case E::PRIM_POINTS:
        PointPrimitive::drawPoint<Trace>(state_, state_.pointSize, state_.scissorX, state_.scissorY,
            state_.scissorRight, state_.scissorBottom, line_, x, y);
        break;
    case E::PRIM_LINES:
        LinePrimitive::lineVertex<Trace>(state_, line_, pending_, x, y);
        break;
    case E::PRIM_LINE_STRIP:
        LinePrimitive::lineStripVertex<Trace>(state_, line_, pending_, x, y);
        break;
    // Exchanging the axes turns a growing x into a growing y, so what lay to the right of an edge
    // lies below it. Left and above change places in the same way in the cases that follow.
    case E::PRIM_EDGE_RIGHT:
        if (swapXY_)
            EdgeStripPrimitive::drawEdgeBelow<Trace>(state_, line_, pending_, x, y);
        else
            EdgeStripPrimitive::drawEdgeRight<Trace>(state_, line_, pending_, x, y);
        break;
    case E::PRIM_EDGE_LEFT:
        if (swapXY_)
            EdgeStripPrimitive::drawEdgeAbove<Trace>(state_, line_, pending_, x, y);
        else
            EdgeStripPrimitive::drawEdgeLeft<Trace>(state_, line_, pending_, x, y);
        break;
    case E::PRIM_EDGE_ABOVE:
        if (swapXY_)
            EdgeStripPrimitive::drawEdgeLeft<Trace>(state_, line_, pending_, x, y);
        else
            EdgeStripPrimitive::drawEdgeAbove<Trace>(state_, line_, pending_, x, y);
        break;
    case E::PRIM_EDGE_BELOW:
        if (swapXY_)
            EdgeStripPrimitive::drawEdgeRight<Trace>(state_, line_, pending_, x, y);
        else
            EdgeStripPrimitive::drawEdgeBelow<Trace>(state_, line_, pending_, x, y);
        break;
    case E::PRIM_RECTANGLES:
        RectanglePrimitive::rectangleVertex<Trace>(state_, line_, pending_, x, y);
        break;
    default:
        break;
    }
}

template <bool Trace>
void DisplayListInterpreter::clearBuffers(uint32_t word)
{
    const uint32_t y = uint32_t(line_.y);
    if (y < state_.scissorY || y >= state_.scissorBottom)
        return;
    const uint32_t first = state_.scissorX;
    const uint32_t end = state_.scissorRight;
    // Noted before anything is written: the clear counts for the traced column if that lies within
    // the scissor, whichever buffers the word selects.
    if (Trace && int64_t(first) <= context_.traceX() && context_.traceX() < int64_t(end))
        context_.recordIndex();
    if (first >= end)
        return;
    if (word & E::ClearColor) {
        const uint32_t mask = state_.colorWriteMask;
        // Bits outside the mask keep their old value. With a mask of 0x00FFFFFF, clearing
        // 0x80000000 to 0xFF102030 leaves 0x80102030.
        const uint32_t value = state_.clearColor & mask;
        uint32_t* color = line_.color;
        if (mask == 0xFFFFFFFF)
            std::fill(color + first, color + end, value);
        else
            for (uint32_t i = first; i < end; ++i)
                color[i] = value | (color[i] & ~mask);
    }
    if (word & E::ClearStencil) {
        const uint8_t mask = state_.stencilWriteMask;
        const uint8_t value = state_.clearStencil & mask;
        if (mask == 0xFF)
            std::fill(stencil_ + first, stencil_ + end, value);
        else
            for (uint32_t i = first; i < end; ++i)
                stencil_[i] = uint8_t(value | (stencil_[i] & ~mask));
    }
    // Tags have an on/off switch instead of a bit mask, so the whole value is replaced or none of
    // it.
    if ((word & E::ClearTag) && state_.tagWriteEnable == 1)
        std::fill(tag_ + first, tag_ + end, state_.clearTag);
}

void DisplayListInterpreter::finishLine(uint32_t y, uint32_t* row)
{
    const ChipMap& map = memory_.map();
    const uint32_t hsize = hsize_;

    // The result is stored when the probed line is the one just finished; on other lines, or with
    // a column beyond the row, the register is not written here.
    const uint32_t probeX = memory_.load32(map.REG_TAG_PROBE_X);
    if (memory_.load32(map.REG_TAG_PROBE_Y) == y && probeX < hsize)
        memory_.store32(map.REG_TAG_PROBE_RESULT, tag_[probeX]);

    // The column is in the upper 16 bits and the line in the lower 16.
    const uint32_t touchAt = memory_.load32(map.REG_TOUCH_TAG_POSITION);
    const uint32_t touchX = touchAt >> 16;
    if ((touchAt & 0xFFFF) == y && touchX < hsize) {
        bool touched;
        if (touch_ && touch_->isMultiTouch())
            touched = memory_.load32(map.REG_TOUCH_SCREEN_POSITION) != 0x80008000u;
        else
            touched = memory_.load32(map.REG_TOUCH_PRESSURE_THRESHOLD) >= memory_.load32(map.REG_TOUCH_PRESSURE);
        if (touched)
            memory_.store32(map.REG_TOUCH_TAG_RESULT, tag_[touchX]);
    }

    const int mode = settings_.debugMode;
    // Replaces the picture by a grey view of alpha (1), tags (2) or stencil (3). With a multiplier
    // of 10, a tag of 5 becomes 0xFF323232. The dimming below is left out in these modes.
    if (mode >= 1 && mode <= 3) {
        const uint32_t multiplier = uint32_t(settings_.debugMultiplier);
        for (uint32_t i = 0; i < hsize; ++i) {
            const uint32_t source = mode == 1 ? row[i] >> 24 : mode == 2 ? tag_[i] : stencil_[i];
            const uint32_t v = source * multiplier;
            row[i] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    } else if (mode == 0 && settings_.pwmDimming) {
        const uint32_t duty = memory_.load32(map.REG_BACKLIGHT_DUTY);
        // 128 and above mean full brightness. A duty of 64 turns a channel of 200 into 200 * 64 >>
        // 7 = 100, and alpha is scaled like the colours.
        if (duty < 128) {
            for (uint32_t i = 0; i < hsize; ++i) {
                const uint32_t p = row[i];
                row[i] = ((((p >> 24) * duty) >> 7) << 24) | (((((p >> 16) & 0xFF) * duty) >> 7) << 16)
                    | (((((p >> 8) & 0xFF) * duty) >> 7) << 8) | (((p & 0xFF) * duty) >> 7);
            }
        }
    }
    // Comes last because the debug views pair row, tag_ and stencil_ by column. The tag buffer is
    // not reversed, so both tag lookups above count columns as the list drew them.
    if (mirrored_)
        std::reverse(row, row + hsize);
}

// The template bodies are in this source file, so callers elsewhere link against these two
// instantiations.
template LimiterReport DisplayListInterpreter::run<false>(const Frame&, BitmapHandleTable&);
template LimiterReport DisplayListInterpreter::run<true>(const Frame&, BitmapHandleTable&);

} // namespace qb2xxemu
