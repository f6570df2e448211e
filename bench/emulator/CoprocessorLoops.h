#pragma once

// Coprocessor programs run on the calling thread, the measure of the
// coprocessor benchmark. Its ALU loop is also the yardstick the other
// emulator benchmarks report beside their own figures, so that a run on a
// busy or slower machine can be read against the processor's own pace.

#include "Assembler.h"
#include "TestChip.h"
#include "core/Coprocessor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace qb2xxemu::bench {

// Arithmetic on the stack, one jump per loop.
inline const char* const kAluLoop = "0 begin 1+ dup 2* xor 4+ 1- 3 and + again";

// A chip whose coprocessor runs an assembled program, with the polling
// boost on as in a running emulator.
struct CoprocessorChip : TestChip
{
    explicit CoprocessorChip(const std::string& source)
    {
        memory->setPollingBoost(true);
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

// Runs the program a million instructions per iteration; reports millions
// of instructions per second.
inline void runCoprocessorLoop(benchmark::State& state, const std::string& source)
{
    CoprocessorChip chip(source);
    const uint64_t perIteration = 1000000;
    uint64_t total = 0;
    for (auto _ : state)
        total += chip.cop->runInstructions(perIteration);
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.counters["Minstr/s"] = benchmark::Counter(static_cast<double>(total) / 1e6, benchmark::Counter::kIsRate);
}

} // namespace qb2xxemu::bench
