/*
 * Runs worker threads that wait for a job, render it with their own bitmap handle table and report
 * back. Calls to start and wait come in pairs: start fills in the job and wakes the worker, wait
 * blocks until the job is done and rearms the done event. Between the two the job and table belong
 * to the worker, and the caller must leave them alone.
 */
#include "graphics/RenderThreadPool.h"

#include "core/ThreadState.h"
#include "graphics/GraphicsProcessor.h"
#include "platform/Event.h"
#include "platform/Thread.h"

#include <atomic>

namespace qb2xxemu {

struct RenderThreadPool::ThreadInfo
{
    std::atomic<bool> running{false};
    Thread thread;
    Event startEvent{Event::Reset::Auto};
    Event doneEvent{Event::Reset::Manual};
    Job job;
    BitmapHandleTable bitmapHandles;
};

RenderThreadPool::RenderThreadPool(GraphicsProcessor& processor)
    : m_processor(processor)
{ }

RenderThreadPool::~RenderThreadPool()
{
    stopAll();
}

void RenderThreadPool::stopAll()
{
    for (auto& info : m_workers) {
        // The flag drops before the event is set, so the woken worker sees it and leaves its loop
        // instead of rendering again.
        info->running.store(false, std::memory_order_release);
        info->startEvent.set();
        info->thread.join();
    }
    m_workers.clear();
}

void RenderThreadPool::resize(uint32_t workers)
{
    if (workers == m_workers.size())
        return;
    stopAll();
    m_workers.reserve(workers);
    for (uint32_t i = 0; i < workers; ++i) {
        auto info = std::make_unique<ThreadInfo>();
        info->bitmapHandles = m_processor.bitmapHandles();
        // Table and flag are set before the thread starts. The raw pointer stays valid because
        // moving the unique_ptr doesn't move the ThreadInfo.
        info->running.store(true, std::memory_order_release);
        ThreadInfo* raw = info.get();
        info->thread.start("VX1XXEMU Graphics Slave", [this, raw] { slaveThread(*raw); });
        m_workers.push_back(std::move(info));
    }
}

void RenderThreadPool::start(uint32_t worker, const Job& job)
{
    ThreadInfo& info = *m_workers[worker];
    info.job = job;
    info.startEvent.set();
}

void RenderThreadPool::wait(uint32_t worker)
{
    ThreadInfo& info = *m_workers[worker];
    info.doneEvent.wait();
    // The done event stays set until this reset; a second wait without a new start would block.
    info.doneEvent.reset();
}

void RenderThreadPool::copyTable(const BitmapHandleTable& table)
{
    for (auto& info : m_workers)
        info->bitmapHandles = table;
}

const BitmapHandleTable& RenderThreadPool::table(uint32_t worker) const
{
    return m_workers[worker]->bitmapHandles;
}

void RenderThreadPool::slaveThread(ThreadInfo& info)
{
    ThreadState state;
    state.enter(info.thread.name(), ThreadHandle::Priority::TimeCritical, !m_processor.noMmcss());

    // Matches the priority entered above, so the first job changes it only if the setting differs.
    bool realtime = true;
    info.startEvent.wait();
    while (info.running.load(std::memory_order_acquire)) {
        const bool wanted = m_processor.realtimePriority();
        if (wanted != realtime) {
            realtime = wanted;
            if (realtime)
                state.setTimeCriticalPriority();
            else
                state.setHighestPriority();
        }
        m_processor.processPart(info.job, info.bitmapHandles);
        info.doneEvent.set();
        info.startEvent.wait();
    }
    state.reset();
}

} // namespace qb2xxemu
