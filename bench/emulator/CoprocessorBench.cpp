// Coprocessor instructions per second, single thread: the ALU loop (the
// yardstick), and loops that copy memory and stream it through the CRC
// step. Goal: the memory loops at 1,000 M instructions/s or more, about the
// pace of the ALU loop.
#include "CoprocessorLoops.h"

#include <benchmark/benchmark.h>

namespace {

using qb2xxemu::bench::runCoprocessorLoop;

void AluLoop(benchmark::State& state)
{
    runCoprocessorLoop(state, qb2xxemu::bench::kAluLoop);
}

// Copies 4 KB word by word through the latch, over and over.
void MemoryCopyLoop(benchmark::State& state)
{
    runCoprocessorLoop(state, R"(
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
    runCoprocessorLoop(state, R"(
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
