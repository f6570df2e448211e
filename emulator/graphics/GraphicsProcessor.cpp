/*
 * Splits a frame's lines between the calling thread and the pool's workers, then closes the frame
 * once they have all finished. A pass goes from processPart through runPart to runPartOf, which
 * either interprets the list for its lines or, with no line to draw, just resolves the handle
 * table it was given. The calling thread works on the persistent table, which a ROM font load
 * fills at construction. processTrace sends a single line down the same path with tracing compiled
 * in.
 */
#include "graphics/GraphicsProcessor.h"

#include "core/Memory.h"
#include "core/System.h"
#include "graphics/AstcTables.h"
#include "graphics/BitmapHandleResolver.h"
#include "graphics/RomFontLoader.h"

#include <algorithm>

#include <cstdio>
#include <memory>
#include <vector>

namespace qb2xxemu {

// The pool is the last member declared, so it is built after the rules, memory pointer and context
// that its jobs use, and destroyed before them.
GraphicsProcessor::GraphicsProcessor(System* system, Memory* memory, Touch* touch, bool noMmcss)
    : system_(system)
    , memory_(memory)
    , touch_(touch)
    , rules_(GenerationRules::of(memory->generation()))
    , context_(system)
    , noMmcss_(noMmcss)
    , processorCount_(System::getCpuCount())
    , pool_(*this)
{
    // The process-wide ASTC tables, built once, before any line needs them.
    if (rules_.hasExtendedFormats)
        AstcTables::initAstcTables();
    RomFontLoader(rules_, *memory_, system_).load(bitmapHandles_);
}

GraphicsProcessor::~GraphicsProcessor() = default;

void GraphicsProcessor::process(uint32_t* buffer, bool upsideDown, bool mirrored, bool swapXY, uint32_t hsize,
    uint32_t vsize, uint32_t firstLine, uint32_t lineStep)
{
    const ChipMap& map = memory_->map();
    memory_->store32(map.REG_TOUCH_TAG_POSITION, memory_->load32(map.REG_TOUCH_SCREEN_POSITION));

    // Thread i draws lines firstLine + i × lineStep + k × n × lineStep.
    const uint32_t n = pool_.workerCount() + 1;
    // With 3 workers n is 4, so for firstLine 1 and lineStep 2 each thread steps by 8: the caller
    // draws 1, 9, 17 and the first worker 3, 11, 19. The product is clamped because a wrapped step
    // could be small and send a thread onto lines that belong to another.
    const uint64_t step = uint64_t(lineStep) * n;
    const uint32_t threadStep = uint32_t(std::min<uint64_t>(step, 0xFFFFFFFFu));
    const DisplayListInterpreter::Frame frame{
        buffer, upsideDown, mirrored, swapXY, hsize, vsize, firstLine, threadStep, false};
    context_.beginFrame();
    for (uint32_t i = 1; i < n; ++i) {
        const uint64_t first = uint64_t(firstLine) + uint64_t(i) * lineStep;
        RenderThreadPool::Job job = frame;
        job.firstLine = uint32_t(std::min<uint64_t>(first, 0xFFFFFFFFu)); // past vsize: the table is resolved
        pool_.start(i - 1, job);
    }
    processPart(frame, bitmapHandles_);
    for (uint32_t i = 1; i < n; ++i)
        pool_.wait(i - 1);
    context_.endFrame();
}

void GraphicsProcessor::updateBitmapHandles()
{
    resolveBitmapHandles(bitmapHandles_);
    pool_.copyTable(bitmapHandles_);
}

void GraphicsProcessor::enableMultithread(bool on)
{
    // A processor count of zero or less still leaves the caller as one thread. The pool gets one
    // fewer than the total because the caller draws a part itself.
    threadCount_ = on ? std::max(processorCount_, 1) : 1;
    if (system_)
        system_->log(LOG_MESSAGE, "Graphics processor threads: %i", threadCount_);
    pool_.resize(uint32_t(threadCount_ - 1));
}

void GraphicsProcessor::reduceThreads(int n)
{
    // In 64 bits, so that no reduction can overflow; a negative reduction
    // adds threads, but never more than a sane bound.
    const int64_t wanted = int64_t(threadCount_) - n;
    // From 8 threads, n = 3 leaves 5, n = 7 or more leaves 1, and n = -300 asks for 308 and gets
    // 256.
    threadCount_ = wanted < 2 ? 1 : int(std::min<int64_t>(wanted, MaxThreadCount));
    if (system_)
        system_->log(LOG_MESSAGE, "Graphics processor threads: %i", threadCount_);
    pool_.resize(uint32_t(threadCount_ - 1));
}

void GraphicsProcessor::resolveBitmapHandles(BitmapHandleTable& table)
{
    BitmapHandleResolver(rules_, *memory_, context_).resolve(memory_->displayList(), table);
}

// Wraps runPartOf so that endPart follows whichever of its return paths was taken.
template <bool Trace>
void GraphicsProcessor::runPart(const DisplayListInterpreter::Frame& frame, BitmapHandleTable& table)
{
    runPartOf<Trace>(frame, table);
    context_.endPart(); // this thread's last errors, before the frame ends
}

template <bool Trace>
void GraphicsProcessor::runPartOf(const DisplayListInterpreter::Frame& frame, BitmapHandleTable& table)
{
    if (frame.hsize > rules_.maxLineLength) {
        std::fprintf(stderr, "Graphics processor: line length %u exceeds %u\n", frame.hsize, rules_.maxLineLength);
        return;
    }
    if (frame.firstLine >= frame.vsize) {
        resolveBitmapHandles(table);
        if (frame.firstLine == 0)
            limiter_ = LimiterReport();
        return;
    }
    auto interpreter = std::make_unique<DisplayListInterpreter>(rules_, *memory_, touch_, context_,
        RenderSettings{debugMode(), debugMultiplier(), getDebugLimiter(), pwmDimming()});
    const LimiterReport report = interpreter->run<Trace>(frame, table);
    if (frame.firstLine == 0)
        limiter_ = report;
}

void GraphicsProcessor::processPart(uint32_t* buffer, bool upsideDown, bool mirrored, bool swapXY, uint32_t hsize,
    uint32_t vsize, uint32_t firstLine, uint32_t lineStep, BitmapHandleTable& table)
{
    processPart({buffer, upsideDown, mirrored, swapXY, hsize, vsize, firstLine, lineStep, false}, table);
}

void GraphicsProcessor::processPart(const DisplayListInterpreter::Frame& frame, BitmapHandleTable& table)
{
    runPart<false>(frame, table);
}

void GraphicsProcessor::processTrace(int32_t* result, int32_t* size, uint32_t x, uint32_t y, uint32_t hsize)
{
    if (!result || !size)
        return;
    // Checked before the pass because the private line holds LineLength pixels, and because the
    // caller must get a count of 0 when nothing is traced.
    if (hsize > uint32_t(InterpreterLimits::LineLength) || hsize > rules_.maxLineLength) {
        std::fprintf(stderr, "Graphics processor: trace line length %u exceeds %u\n", hsize, rules_.maxLineLength);
        *size = 0;
        return;
    }
    BitmapHandleTable table = bitmapHandles_;
    std::vector<uint32_t> line(InterpreterLimits::LineLength);
    context_.beginTrace(result, size, int32_t(x));
    context_.beginFrame();
    // Ending at y + 1 leaves y as the only line. For the highest y the sum wraps to 0, so vsize
    // stays at y and no line is rendered.
    const uint32_t vsize = y + 1 > y ? y + 1 : y;
    runPart<true>(
        {line.data(), false, false, false, hsize, vsize, y, uint32_t(InterpreterLimits::LineLength), true}, table);
    context_.endFrame();
    context_.endTrace();
}

} // namespace qb2xxemu
