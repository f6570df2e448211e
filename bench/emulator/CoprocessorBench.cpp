// Coprocessor instructions per second, single thread.
#include "Assembler.h"
#include "TestChip.h"
#include "core/Coprocessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace qb2xxemu;

namespace {

struct Chip : TestChip
{
    explicit Chip(const std::string& source)
    {
        cop = std::make_unique<Coprocessor>(system, *memory, std::string(), 0x815);
        coproasm::AssemblyOptions options;
        options.generation = 3;
        coproasm::AssemblyResult r = coproasm::Assembler(options).assembleText(source);
        if (!r.ok)
            std::fprintf(stderr, "%s\n", r.errors.front().text().c_str());
        cop->loadProgram(r.image);
    }
    std::unique_ptr<Coprocessor> cop;
};

void run(benchmark::State& state, const std::string& source)
{
    Chip chip(source);
    const uint64_t perIteration = 1000000;
    uint64_t total = 0;
    for (auto _ : state)
        total += chip.cop->runInstructions(perIteration);
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.counters["Minstr/s"] = benchmark::Counter(static_cast<double>(total) / 1e6, benchmark::Counter::kIsRate);
}

// Arithmetic on the stack, one jump per loop.
void AluLoop(benchmark::State& state)
{
    run(state, "0 begin 1+ dup 2* xor 4+ 1- 3 and + again");
}

// Copies 4 KB word by word through the latch, over and over.
void MemoryCopyLoop(benchmark::State& state)
{
    run(state, R"(
        jump main
        : copy ( src dst n -- )
            begin dup while
                >r over @ over ! 4+ swap 4+ swap r> 4 -
            repeat drop drop drop ;
        main: begin [0x10000] [0x20000] 4096 copy again
    )");
}

// Streams 4 KB through the CRC step, over and over.
void CrcLoop(benchmark::State& state)
{
    run(state, R"(
        jump main
        : crc-words ( addr n -- )
            swap { top [T]->latch } 4+ swap
            begin dup while
                swap crc-step swap 1-
            repeat drop drop ;
        main: begin -1 [0x302178] ! [0x10000] 1024 crc-words again
    )");
}

} // namespace

BENCHMARK(AluLoop);
BENCHMARK(MemoryCopyLoop);
BENCHMARK(CrcLoop);
