#pragma once

#include "core/ChipMap.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qb2xxemu {

class FlashSequencer;
class JpegAssist;
class Memory;
class System;

// The chip's command coprocessor: a stack processor with 16-bit instructions
// and 32-bit data that runs the firmware in its program memory one
// instruction at a time. Second and third generation share one encoding
// (with the read latch, the patch window, the CRC step, the register-address
// mapping and the JPEG assist; the third adds the flash sequencer); the first
// generation has its own encoding and none of the assists.
//
// The emulator's coprocessor thread calls run() once and stop() from another
// thread to end it. Tests and tools drive the processor directly with step()
// and runInstructions() instead, on one thread, without run().
//
// The object holds its dispatch table, about a megabyte: create it on the
// heap.
class Coprocessor
{
public:
    static constexpr unsigned STACK_DEPTH = 32;
    // Instructions run between two looks at the running flag and the reset
    // request; a write of the coprocessor's own to REG_COPRO_RESET ends a
    // batch at once, so the processor cannot tell the difference.
    static constexpr unsigned BATCH = 1024;

    // Loads the firmware: the file when a path is given (little-endian
    // 16-bit words, at most the program size; a short file leaves the rest
    // 0), else the built-in image of the mode. A file that cannot be read is
    // logged as an error and the built-in image is used. The mode must be one
    // the chip map accepts.
    Coprocessor(System& system, Memory& memory, const std::string& firmwarePath, int mode);
    ~Coprocessor();
    Coprocessor(const Coprocessor&) = delete;
    Coprocessor& operator=(const Coprocessor&) = delete;

    // --- The coprocessor thread -----------------------------------------------
    // Fetches and executes until stop(); while the chip holds the coprocessor
    // in reset, resets it and sleeps 1 ms per check.
    void run();
    // Ends run() after the instructions in hand; callable from any thread.
    void stop();
    bool isRunning() const { return m_running.load(std::memory_order_relaxed); }

    // --- Driving it directly (tests, tools) -------------------------------------
    // One turn of the loop: the reset check (resetting without sleeping),
    // else one instruction and one flash-sequencer step.
    void step();
    // Up to count instructions; returns early (with the reset applied) when
    // the chip holds the processor in reset. Returns the number executed.
    uint64_t runInstructions(uint64_t count);
    // Executes one instruction word as if fetched at the current PC.
    void execute(uint16_t word);

    // --- Program memory ---------------------------------------------------------
    Generation generation() const { return m_generation; }
    size_t programSize() const { return m_program.size(); }
    const uint16_t* program() const { return m_program.data(); }
    // Replaces words from a word address on (clipped to program memory).
    void loadProgram(const uint16_t* words, size_t count, uint32_t address = 0);
    void loadProgram(const std::vector<uint16_t>& words, uint32_t address = 0)
    {
        loadProgram(words.data(), words.size(), address);
    }

    // --- Registers ----------------------------------------------------------------
    uint16_t pc() const { return static_cast<uint16_t>(m_pc); }
    uint32_t top() const { return m_t; }
    uint32_t second() const { return m_dataStack[m_dataIndex]; }
    uint32_t returnTop() const { return m_returnStack[m_returnIndex]; }
    unsigned dataIndex() const { return m_dataIndex; }
    unsigned returnIndex() const { return m_returnIndex; }
    uint32_t latch() const { return m_latch; }
    void setPc(uint16_t pc) { m_pc = pc; }
    void setTop(uint32_t value) { m_t = value; }
    void setDataIndex(unsigned index) { m_dataIndex = index % STACK_DEPTH; }
    void setReturnIndex(unsigned index) { m_returnIndex = index % STACK_DEPTH; }
    void setDataStackEntry(unsigned index, uint32_t value) { m_dataStack[index % STACK_DEPTH] = value; }
    void setReturnStackEntry(unsigned index, uint32_t value) { m_returnStack[index % STACK_DEPTH] = value; }
    void setLatch(uint32_t value) { m_latch = value; }
    // Instructions executed since construction.
    uint64_t instructionCount() const { return m_instructions; }

    JpegAssist* jpegAssist() { return m_jpeg.get(); }
    FlashSequencer* flashSequencer() { return m_sequencer.get(); }

    // One CRC-32 step (reflected polynomial 0xEDB88320, no inversions) over
    // the four bytes of word, least significant first: the result of
    // stepping its eight nibbles in turn (computed a word at a time).
    static uint32_t crc32NibbleStep(uint32_t crc, uint32_t word);

private:
    // An instruction word decoded once, when it enters program memory, so
    // that the interpreter jumps straight to its handler instead of taking
    // the word apart on every fetch. Sixteen bytes: the handler's address
    // itself saves the fetch a table look-up, and the decoded copy of
    // program memory still stays small enough for the caches.
    struct Decoded
    {
        const void* handler; // the interpreter's handler of the kind
        uint16_t kind; // an ALU operation with its shape, or another class (see the .cpp)
        uint16_t operand; // jump/call target, conditional jump target, or literal value
        uint16_t moves; // ALU: the stack index steps, modulo 32, as a StackIndices step
        uint8_t store; // ALU: the store field
        uint8_t unused;
    };

    void loadFirmware(const std::string& path, int mode);
    void applyReset();
    // Decodes one word as fetched at a PC (the conditional jump's target
    // depends on the half of program memory it sits in).
    Decoded decode(uint16_t word, uint32_t pc) const;
    // Brings the decoded copy of program words [begin, end) up to date.
    void decodeProgram(size_t begin, size_t end);
    // Stores one decoded program word, for the fetch and the dispatch.
    void setDecoded(size_t address, const Decoded& decoded);
    uint64_t executeBatch(uint64_t count);
    template <bool FIRST>
    uint64_t executeBatchOf(uint64_t count);
    template <bool FIRST>
    // With handlers given, runs nothing and gives the handler addresses
    // instead (labels inside it, known nowhere else).
    uint64_t interpret(uint64_t count, bool& endBatch, const void* const** handlers = nullptr);
    template <bool FIRST>
    const Decoded* fetchOutsideDecoded(uint32_t pc, Decoded& scratch) const;
    template <bool FIRST, unsigned OP, unsigned SHAPE>
    bool aluStep(
        const Decoded& d, uint32_t& pc, uint32_t& t, uint32_t& n, unsigned& indices, uint32_t& lastAlu, bool& endBatch);
    template <bool FIRST, unsigned OP>
    uint32_t aluOperation(uint32_t t, uint32_t n, uint32_t r, uint32_t lastAlu);
    template <bool FIRST>
    bool store(unsigned field, uint32_t t, uint32_t n);

    // Every value of the 16-bit PC, and one past the last.
    static constexpr size_t DISPATCH_ENTRIES = 0x10001;
    // What the interpreter dispatches on, one entry for each PC value: the
    // decoded program below the patch window (the first generation: all of
    // it), elsewhere a mark that sends the fetch to fetchOutsideDecoded. So
    // no fetch has to test the PC. The object's first member: an entry's
    // address is the object's plus the PC's multiple, with no register of
    // its own for the table in the interpreter.
    std::array<Decoded, DISPATCH_ENTRIES> m_dispatch;
    System& m_system;
    Memory& m_memory;
    const ChipMap& m_map;
    const Generation m_generation;
    // REG_COPRO_CRC in chip memory (second and third generation), which the
    // CRC step reads and writes directly, as the other direct paths do: an
    // aligned word, loaded and stored as a relaxed atomic.
    uint32_t* const m_crcRegister;
    std::vector<uint16_t> m_program;
    // m_program decoded, word for word; every change of m_program goes
    // through decodeProgram, every change of m_decoded through setDecoded.
    // The patch window is not decoded: the host may rewrite it at any time,
    // so it is read and decoded on each fetch.
    std::vector<Decoded> m_decoded;
    uint32_t m_programMask;
    // The interpreter's handler addresses, by kind (for the generation),
    // which decode() puts into each decoded word.
    const void* const* m_handlers = nullptr;

    uint32_t m_pc = 0;
    uint32_t m_t = 0;
    unsigned m_dataIndex = 0;
    unsigned m_returnIndex = 0;
    std::array<uint32_t, STACK_DEPTH> m_dataStack{};
    std::array<uint32_t, STACK_DEPTH> m_returnStack{};
    uint32_t m_latch = 0;
    uint32_t m_lastAluResult = 0;
    uint64_t m_instructions = 0;
    bool m_sequencerActive = false;

    std::atomic<bool> m_running{false};
    std::unique_ptr<JpegAssist> m_jpeg;
    std::unique_ptr<FlashSequencer> m_sequencer;
};

} // namespace qb2xxemu
