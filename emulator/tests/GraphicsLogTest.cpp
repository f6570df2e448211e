#include "DisplayListEncoder.h"
#include "GraphicsChip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts the allocations made on a thread while it asks for counting. The
// replacements pair malloc with free, which the compiler cannot see through.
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qb2xxemu::test {
namespace {

using D = DisplayListEncoder;

// A fill of 100 pixels on each of 272 lines, blended with `source`.
std::vector<uint32_t> fill(uint32_t source)
{
    return {D::clipOrigin(0, 0), D::clipExtent(100, 272), D::blend(source, 4), D::begin(D::EdgeRight),
            D::vertex(0, 0), D::vertex(0, 16 * 272), D::end()};
}

TEST(GraphicsLog, EveryFragmentLogsWithoutAllocating)
{
    GraphicsChip chip;
    long messages = 0;
    chip.system.setLogCallback([&](int, const char*) { ++messages; });

    long quiet, noisy;
    chip.setList(fill(2));
    chip.render(480, 272); // first use of every path
    std::vector<uint32_t> frame(480 * 272);
    counting = true;
    allocations = 0;
    chip.processor->process(frame.data(), false, false, false, 480, 272, 0, 1);
    quiet = allocations;
    counting = false;
    EXPECT_EQ(messages, 0);

    chip.setList(fill(6));
    counting = true;
    allocations = 0;
    chip.processor->process(frame.data(), false, false, false, 480, 272, 0, 1);
    noisy = allocations;
    counting = false;
    EXPECT_EQ(messages, 27200);
    EXPECT_EQ(noisy, quiet);
}

} // namespace
} // namespace qb2xxemu::test
