#pragma once

#include <cstdint>

namespace qb2xxemu {

class System;

// What every primitive reaches through the graphics state: the emulator's
// log, and the trace target that the trace forms record into. Outside a
// trace the target has capacity 0, so nothing can be recorded.
class RenderContext
{
public:
    explicit RenderContext(System* system = nullptr) : system_(system) {}
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    System* system() const { return system_; }

    // Error-level messages, printf-formatted into a fixed buffer by the
    // System, so a message costs no allocation however often it repeats.
    void logError(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Trace target.
    void beginTrace(int32_t* result, int32_t* size, int32_t x);
    void endTrace();
    void setTraceIndex(int32_t index) { traceIndex_ = index; }
    int32_t traceX() const { return traceX_; }
    int32_t traceIndex() const { return traceIndex_; }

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
    System* system_;
    int32_t traceX_ = -1;
    int32_t traceIndex_ = 0;
    int32_t* traceResult_ = nullptr;
    int32_t traceCapacity_ = 0;
    int32_t idleCount_ = 0;
    int32_t* traceCount_ = &idleCount_;
};

} // namespace qb2xxemu
