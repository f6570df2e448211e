#pragma once

#include "graphics/BitmapHandleTable.h"
#include "graphics/DisplayListInterpreter.h"
#include "graphics/GenerationRules.h"
#include "graphics/RenderContext.h"
#include "graphics/RenderThreadPool.h"

#include <atomic>
#include <cstdint>

namespace qb2xxemu {

class Memory;
class System;
class Touch;

// The graphics engine of one emulated chip: the persistent bitmap handle
// table (handles 16 to 31 from the ROM fonts), the debug and dimming
// settings, the display-list interpreter in its render and trace forms and
// the handle resolver for lists that are shown without being rendered.
class GraphicsProcessor
{
public:
    // Memory must already hold the ROM image; touch may be null (the
    // touch tag then uses the single-point pressure test).
    GraphicsProcessor(System* system, Memory* memory, Touch* touch, bool noMmcss);
    ~GraphicsProcessor();
    GraphicsProcessor(const GraphicsProcessor&) = delete;
    GraphicsProcessor& operator=(const GraphicsProcessor&) = delete;

    // Renders one frame or field: latches the touch position for the tag
    // lookup, then renders the lines firstLine, firstLine + lineStep, …
    // below vsize, spread over the calling thread (on the persistent table)
    // and the render workers (on their own copies); returns when all are
    // done.
    void process(uint32_t* buffer, bool upsideDown, bool mirrored, bool swapXY, uint32_t hsize, uint32_t vsize,
        uint32_t firstLine, uint32_t lineStep);
    // Brings the persistent table up to date with the list shown, for a
    // list that becomes current without being rendered, and copies it to
    // every render worker.
    void updateBitmapHandles();

    // Render threads, the caller of process included: the processor count
    // when on, else 1. Logs the count and restarts the workers.
    void enableMultithread(bool on);
    // The most render threads reduceThreads gives.
    static constexpr int MaxThreadCount = 256;
    // n fewer render threads; fewer than 2 left gives 1.
    void reduceThreads(int n);
    int threadCount() const { return threadCount_; }
    const RenderThreadPool& threadPool() const { return pool_; }
    // The processor count enableMultithread uses (the platform's by default).
    void setProcessorCount(int count) { processorCount_ = count; }

    // The interpreter: renders lines y = firstLine, firstLine + lineStep, …
    // below vsize into rows of buffer (hsize × vsize pixels), with the given
    // table. Receiving no line, it resolves that table instead.
    void processPart(uint32_t* buffer, bool upsideDown, bool mirrored, bool swapXY, uint32_t hsize, uint32_t vsize,
        uint32_t firstLine, uint32_t lineStep, BitmapHandleTable& table);
    // The same for the lines a frame record names (a render worker's job).
    void processPart(const DisplayListInterpreter::Frame& frame, BitmapHandleTable& table);
    // Fills result with the indices of the entries that write pixel (x, y)
    // of a line hsize pixels long, in the order they ran; *size holds the
    // capacity on entry and the count on return. Renders into a private
    // line, on a copy of the persistent table.
    void processTrace(int32_t* result, int32_t* size, uint32_t x, uint32_t y, uint32_t hsize);

    // Applies the bitmap entries of the list shown to the table.
    void resolveBitmapHandles(BitmapHandleTable& table);

    BitmapHandleTable& bitmapHandles() { return bitmapHandles_; }
    const GenerationRules& rules() const { return rules_; }

    // The debug keys set these on the audio thread while frames are drawn:
    // each is an atomic of its own, and a pass takes a copy when it starts.
    void setDebugMode(int mode) { debugMode_.store(mode, std::memory_order_relaxed); }
    int debugMode() const { return debugMode_.load(std::memory_order_relaxed); }
    void setDebugMultiplier(int multiplier) { debugMultiplier_.store(multiplier, std::memory_order_relaxed); }
    int debugMultiplier() const { return debugMultiplier_.load(std::memory_order_relaxed); }
    void setDebugLimiter(int limiter) { debugLimiter_.store(limiter, std::memory_order_relaxed); }
    int getDebugLimiter() const { return debugLimiter_.load(std::memory_order_relaxed); }
    bool getDebugLimiterEffective() const { return limiter_.effective; }
    int getDebugLimiterIndex() const { return limiter_.index; }
    void enablePwmDimming(bool enabled) { pwmDimming_.store(enabled, std::memory_order_relaxed); }
    bool pwmDimming() const { return pwmDimming_.load(std::memory_order_relaxed); }
    void setRealtimePriority(bool enabled) { realtimePriority_ = enabled; }
    bool realtimePriority() const { return realtimePriority_; }
    bool noMmcss() const { return noMmcss_; }

private:
    template <bool Trace>
    void runPart(const DisplayListInterpreter::Frame& frame, BitmapHandleTable& table);
    template <bool Trace>
    void runPartOf(const DisplayListInterpreter::Frame& frame, BitmapHandleTable& table);

    System* system_;
    Memory* memory_;
    Touch* touch_;
    const GenerationRules& rules_;
    RenderContext context_;
    BitmapHandleTable bitmapHandles_;
    std::atomic<int> debugMode_{0};
    std::atomic<int> debugMultiplier_{1};
    std::atomic<int> debugLimiter_{0};
    std::atomic<bool> pwmDimming_{false};
    LimiterReport limiter_;
    bool realtimePriority_ = true;
    bool noMmcss_;
    int threadCount_ = 1;
    int processorCount_;
    RenderThreadPool pool_;
};

} // namespace qb2xxemu
