/*
 * Counts errors per thread, merges them under a lock and logs them at the end of the frame; it
 * also switches the trace target. Between beginFrame and endFrame, logError counts in the calling
 * thread's small pending list, and entries move through add into the shared table when their slot
 * is needed or endPart runs. endFrame has to follow the other threads' endPart calls, since it can
 * reach only its own thread's list. Outside a frame logError goes straight to deliver, without the
 * lock.
 */
#include "graphics/RenderContext.h"

#include "core/System.h"

#include <cinttypes>
#include <cstdio>
#include <functional>

namespace qb2xxemu {

namespace {

// At most half the table is filled, so the probing in add always ends at a matching or an empty
// slot. The masks there and in slotOf need the power of two.
constexpr uint32_t SlotCount = 2 * RenderContext::MaxDistinctErrors; // a power of two

// The errors a thread is counting: repeats of the same few errors (the
// common flood: one or two per fragment) cost a few comparisons and no
// lock. An error is handed to its context when it makes room for another,
// and at the end of each part.
struct PendingError
{
    const RenderContext* owner = nullptr;
    const char* format = nullptr;
    int first = 0;
    int second = 0;
    uint64_t count = 0;
};
constexpr int PendingSlots = 4;
struct PendingErrors
{
    PendingError slot[PendingSlots];
    int next = 0; // the slot given up next
};
// Initial-exec: a plain offset from the thread pointer, no lookup call per
// error.
thread_local PendingErrors pending __attribute__((tls_model("initial-exec")));

uint32_t slotOf(const char* format, int first, int second)
{
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(format));
    h = (h ^ uint32_t(first)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ uint32_t(second)) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 40) & (SlotCount - 1);
}

} // namespace

RenderContext::RenderContext(System* system)
    : system_(system)
{
    slots_.resize(SlotCount);
    used_.reserve(MaxDistinctErrors);
}

RenderContext::~RenderContext()
{
    // An entry naming this context would later call into a destroyed object. Only the destroying
    // thread's list can be reached from here.
    for (PendingError& p : pending.slot)
        if (p.owner == this)
            p = PendingError();
}

void RenderContext::logError(const char* format, int first, int second) const
{
    if (!system_ || !system_->hasLogReceiver())
        return;
    if (!collecting_.load(std::memory_order_relaxed)) {
        deliver({format, first, second, 1});
        return;
    }
    PendingErrors& errors = pending;
    for (PendingError& p : errors.slot) {
        // Formats are compared and kept as pointers, so the text has to stay valid until the
        // frame's errors are logged.
        if (p.format == format && p.owner == this && p.first == first && p.second == second) {
            ++p.count;
            return;
        }
    }
    PendingError& p = errors.slot[errors.next];
    errors.next = (errors.next + 1) % PendingSlots;
    if (p.owner && p.count > 0)
        p.owner->add({p.format, p.first, p.second, p.count});
    p = {this, format, first, second, 1};
}

void RenderContext::endPart() const
{
    for (PendingError& p : pending.slot) {
        if (p.owner && p.count > 0)
            p.owner->add({p.format, p.first, p.second, p.count});
        p = PendingError();
    }
}

void RenderContext::add(const Error& error) const
{
    std::lock_guard<std::mutex> lock(errorsMutex_);
    for (uint32_t i = slotOf(error.format, error.first, error.second);; i = (i + 1) & (SlotCount - 1)) {
        Error& slot = slots_[i];
        if (slot.count == 0) {
            // At the limit, errors already in the table still add to their own counts; only new
            // ones are lumped into further_.
            if (used_.size() >= MaxDistinctErrors) {
                further_ += error.count;
                return;
            }
            slot = error;
            used_.push_back(i);
            return;
        }
        if (slot.format == error.format && slot.first == error.first && slot.second == error.second) {
            slot.count += error.count;
            return;
        }
    }
}

void RenderContext::beginFrame()
{
    collecting_.store(true, std::memory_order_relaxed);
}

void RenderContext::endFrame()
{
    endPart();
    collecting_.store(false, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(errorsMutex_);
    for (uint32_t i : used_) {
        deliver(slots_[i]);
        slots_[i] = Error();
    }
    used_.clear();
    if (further_ > 0 && system_)
        system_->log(LOG_ERROR, "%" PRIu64 " further display list errors in this frame", further_);
    further_ = 0;
}

void RenderContext::deliver(const Error& error) const
{
    if (!system_ || !system_->hasLogReceiver())
        return;
    char text[System::LOG_BUFFER_SIZE];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, error.format, error.first, error.second);
#pragma GCC diagnostic pop
    // The finished text is passed through %s, so a percent sign in it isn't read as a format
    // again.
    if (error.count > 1)
        system_->log(LOG_ERROR, "%s (%" PRIu64 " times in this frame)", text, error.count);
    else
        system_->log(LOG_ERROR, "%s", text);
}

void RenderContext::beginTrace(int32_t* result, int32_t* size, int32_t x)
{
    traceX_ = x;
    traceResult_ = result;
    // size brings the capacity in and carries the record count out: it is read before it is
    // zeroed, and must stay valid until endTrace.
    traceCapacity_ = *size;
    *size = 0;
    traceCount_ = size;
}

void RenderContext::endTrace()
{
    traceX_ = -1;
    traceResult_ = nullptr;
    traceCapacity_ = 0;
    idleCount_ = 0;
    // The record functions read through this pointer without a null test, so it returns to a real
    // counter.
    traceCount_ = &idleCount_;
}

} // namespace qb2xxemu
