#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qb2xxemu {

class System;

// What every primitive reaches through the graphics state: the emulator's
// log, and the trace target that the trace forms record into. Outside a
// trace the target has capacity 0, so nothing can be recorded.
//
// A bad display list can report the same error for every fragment of every
// line. Within a frame (beginFrame to endFrame) each distinct error (its
// text and its numbers) is therefore counted, on whichever render thread
// it arises, and logged once when the frame ends, with its repeat count.
// Outside a frame an error is logged at once. When no one receives the
// log, errors are neither counted nor formatted.
class RenderContext
{
public:
    explicit RenderContext(System* system = nullptr);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    System* system() const { return system_; }

    // An error-level message: a fixed text, or a printf format that takes
    // (at most) the two int arguments. Costs no allocation.
    void logError(const char* message) const { logError(message, 0, 0); }
    void logError(const char* format, int first, int second) const;

    // The frame's errors: collected from beginFrame on. Every thread that
    // rendered part of the frame calls endPart when its part is done (it
    // hands over what it counted last); endFrame, after all parts, logs
    // each distinct error once.
    void beginFrame();
    void endPart() const;
    void endFrame();
    // Distinct errors a frame keeps apart; any further ones are counted
    // together.
    static constexpr uint32_t MaxDistinctErrors = 1024;

    // Trace target.
    void beginTrace(int32_t* result, int32_t* size, int32_t x);
    void endTrace();
    void setTraceIndex(int32_t index) { traceIndex_ = index; }
    int32_t traceX() const { return traceX_; }

    // The trace record of one fragment written at column x.
    void record(int32_t x)
    {
        if (x == traceX_ && *traceCount_ < traceCapacity_)
            traceResult_[(*traceCount_)++] = traceIndex_;
    }
    // The same for an entry that touches the traced column directly
    // (CLEAR_BUFFERS), without a column test.
    void recordIndex()
    {
        if (*traceCount_ < traceCapacity_)
            traceResult_[(*traceCount_)++] = traceIndex_;
    }

private:
    struct Error
    {
        const char* format = nullptr;
        int first = 0;
        int second = 0;
        uint64_t count = 0;
    };

    void deliver(const Error& error) const;
    void add(const Error& error) const;

    System* system_;
    std::atomic<bool> collecting_{false};
    // The frame's distinct errors: an open-addressed table with the slots in
    // the order they were first used; all of it allocated up front.
    mutable std::mutex errorsMutex_;
    mutable std::vector<Error> slots_;
    mutable std::vector<uint32_t> used_;
    mutable uint64_t further_ = 0;

    int32_t traceX_ = -1;
    int32_t traceIndex_ = 0;
    int32_t* traceResult_ = nullptr;
    int32_t traceCapacity_ = 0;
    int32_t idleCount_ = 0;
    int32_t* traceCount_ = &idleCount_;
};

} // namespace qb2xxemu
