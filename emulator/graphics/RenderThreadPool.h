#pragma once

#include "graphics/BitmapHandleTable.h"
#include "graphics/DisplayListInterpreter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qb2xxemu {

class GraphicsProcessor;

// The worker threads ("VX1XXEMU Graphics Slave") that render lines of a
// frame beside the thread that calls GraphicsProcessor::process. Each
// worker keeps its own copy of the bitmap handle table and runs the
// interpreter on the lines of its job; a start event hands a job over, a
// done event reports it finished. No lock is taken while rendering.
class RenderThreadPool
{
public:
    // The lines one worker renders: its processPart call.
    using Job = DisplayListInterpreter::Frame;

    explicit RenderThreadPool(GraphicsProcessor& processor);
    ~RenderThreadPool();
    RenderThreadPool(const RenderThreadPool&) = delete;
    RenderThreadPool& operator=(const RenderThreadPool&) = delete;

    uint32_t workerCount() const { return static_cast<uint32_t>(m_workers.size()); }
    // Stops every worker and starts the number wanted, each with a fresh
    // copy of the processor's persistent table; nothing happens when the
    // number is already right.
    void resize(uint32_t workers);
    // Hands worker i a job; it starts at once.
    void start(uint32_t worker, const Job& job);
    // Waits until worker i has finished its job.
    void wait(uint32_t worker);
    // Copies the table into every (idle) worker's own table.
    void copyTable(const BitmapHandleTable& table);
    // Worker i's own table; read it only while the worker is idle.
    const BitmapHandleTable& table(uint32_t worker) const;

private:
    struct ThreadInfo;

    void slaveThread(ThreadInfo& info);
    void stopAll();

    GraphicsProcessor& m_processor;
    std::vector<std::unique_ptr<ThreadInfo>> m_workers;
};

} // namespace qb2xxemu
