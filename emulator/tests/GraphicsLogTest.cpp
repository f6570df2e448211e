#include "DisplayListEncoder.h"
#include "GraphicsChip.h"

#include "graphics/InterpreterLimits.h"
#include "graphics/RenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counts the allocations made on a thread while it asks for counting. The
// replacements pair malloc with free, which the compiler cannot see through.
// The plain and the nothrow forms are replaced together (the array forms
// call them), so that every allocation of the program, the flash library's
// nothrow ones included, is freed by the function that matches its maker;
// AddressSanitizer checks that pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
thread_local bool counting = false;
} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

// A fill of 100 pixels on each of 272 lines, blended with `source`.
std::vector<uint32_t> fill(uint32_t source)
{
    return {D::clipOrigin(0, 0), D::clipExtent(100, 272), D::blend(source, 4), D::begin(D::EdgeRight), D::vertex(0, 0),
        D::vertex(0, 16 * 272), D::end()};
}

TEST(GraphicsLog, AFrameLogsEachErrorOnceWithItsCountWithoutAllocating)
{
    GraphicsChip chip;
    // Kept without allocating, so that only the frame's own allocations count.
    std::vector<std::array<char, 64>> lines;
    lines.reserve(16);
    chip.system.setLogCallback([&](int, const char* message) {
        std::array<char, 64> line{};
        std::snprintf(line.data(), line.size(), "%s", message);
        lines.push_back(line);
    });

    long quiet, noisy;
    chip.setList(fill(2));
    chip.render(480, 272); // first use of every path
    std::vector<uint32_t> frame(480 * 272);
    counting = true;
    allocations = 0;
    chip.processor->process(frame.data(), false, false, false, 480, 272, 0, 1);
    quiet = allocations;
    counting = false;
    EXPECT_TRUE(lines.empty());

    chip.setList(fill(6));
    counting = true;
    allocations = 0;
    chip.processor->process(frame.data(), false, false, false, 480, 272, 0, 1);
    noisy = allocations;
    counting = false;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_STREQ(lines[0].data(), "Invalid blend func (27200 times in this frame)");
    EXPECT_EQ(noisy, quiet);
}

TEST(GraphicsLog, DistinctErrorsOfAFrameAreCountedOverEveryRenderThread)
{
    // Invalid entries with their indices, a refused push on every line, and
    // an invalid blend: each distinct message once per frame, however many
    // threads rendered it, and again in the next frame.
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        GraphicsChip chip;
        chip.processor->setProcessorCount(threads);
        chip.processor->enableMultithread(threads > 1);
        std::vector<uint32_t> list = {D::cmd(60), D::cmd(61)};
        for (int i = 0; i < InterpreterLimits::StateDepth + 4; ++i)
            list.push_back(D::push()); // four more than the state stack holds
        const std::vector<uint32_t> rest = fill(6);
        list.insert(list.end(), rest.begin(), rest.end());
        chip.setList(list);
        for (int round = 0; round < 2; ++round) {
            chip.log.clear();
            chip.render(480, 272);
            std::vector<std::string> messages;
            for (const GraphicsChip::Line& line : chip.log)
                messages.push_back(line.message);
            std::sort(messages.begin(), messages.end());
            ASSERT_EQ(messages.size(), 4u) << testing::PrintToString(messages);
            EXPECT_EQ(messages[0], "0: Invalid display list entry 60 (272 times in this frame)");
            EXPECT_EQ(messages[1], "1: Invalid display list entry 61 (272 times in this frame)");
            EXPECT_EQ(messages[2],
                "Invalid STATE_PUSH() in display list (" + std::to_string(272 * 4) + " times in this frame)");
            EXPECT_EQ(messages[3], "Invalid blend func (27200 times in this frame)");
        }
    }
}

TEST(GraphicsLog, OutsideAFrameEachErrorIsLoggedAtOnce)
{
    System system;
    RenderContext context(&system);
    std::vector<std::string> lines;
    context.logError("before anyone listens");
    system.setLogCallback([&](int, const char* message) { lines.push_back(message); });
    context.logError("Invalid blend func");
    context.logError("%i: Invalid display list entry %i", 3, 99);
    EXPECT_EQ(lines, (std::vector<std::string>{"Invalid blend func", "3: Invalid display list entry 99"}));
}

} // namespace
} // namespace qb2xxemu::test
