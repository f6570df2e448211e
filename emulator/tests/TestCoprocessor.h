#pragma once

#include "TestChip.h"

#include "Assembler.h"
#include "Encoding.h"
#include "core/Coprocessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A chip with its coprocessor, driven one instruction at a time, and the
// assembler to write its programs.
struct TestCoprocessor
{
    explicit TestCoprocessor(int mode = 0x815, const std::string& firmwarePath = std::string())
        : chip(mode)
    {
        cop = std::make_unique<qb2xxemu::Coprocessor>(chip.system, *chip.memory, firmwarePath, mode);
        generation = mode < 0x810 ? 1 : (mode < 0x815 ? 2 : 3);
    }

    qb2xxemu::Memory& memory() { return *chip.memory; }
    const qb2xxemu::ChipMap& map() const { return chip.map(); }

    // Assembles a program and loads it at address 0, with PC and stacks at 0.
    coproasm::AssemblyResult load(const std::string& source)
    {
        coproasm::AssemblyOptions options;
        options.generation = generation;
        coproasm::AssemblyResult r = coproasm::Assembler(options).assembleText(source, "test.cas");
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? std::string() : r.errors.front().text());
        cop->loadProgram(r.image);
        cop->setPc(0);
        cop->setDataIndex(0);
        cop->setReturnIndex(0);
        return r;
    }

    // Runs until PC reaches the label (or the budget is used up).
    bool runTo(const coproasm::AssemblyResult& program, const std::string& label, uint64_t budget = 1000000)
    {
        const uint32_t target = program.labels.at(label);
        for (uint64_t i = 0; i < budget; ++i) {
            if (cop->pc() == target)
                return true;
            cop->step();
        }
        return cop->pc() == target;
    }

    uint16_t alu(const coproasm::AluFields& f) const
    {
        return coproasm::encodeAlu(generation == 1 ? coproasm::Encoding::First : coproasm::Encoding::Second, f);
    }

    TestChip chip;
    std::unique_ptr<qb2xxemu::Coprocessor> cop;
    int generation = 3;
};
