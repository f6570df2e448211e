#pragma once

#include "CommandSetModel.h"
#include "EmulatorTarget.h"
#include "FirmwareHost.h"
#include "TestChip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The built-in firmware on a chip and the command-set model on a chip of
// its own, fed the same batches, their results compared. The firmware runs
// stepped on the test's thread, or on a running emulator's coprocessor
// thread.
struct FirmwareRig
{
    enum class On {
        Steps,
        Emulator
    };

    explicit FirmwareRig(int mode, On on = On::Steps)
        : modelChip(mode)
        , model(*modelChip.memory)
    {
        if (on == On::Steps) {
            stepped = std::make_unique<FirmwareHost>(mode);
            stepped->start();
            target = stepped.get();
        } else {
            emulator = std::make_unique<EmulatorTarget>(mode);
            target = emulator.get();
        }
        model.start();
    }

    const qb2xxemu::ChipMap& map() const { return modelChip.map(); }
    qb2xxemu::Generation generation() const { return map().generation; }
    // The stepped chip, for tests that drive the processor themselves.
    FirmwareHost& host() { return *stepped; }

    // The same bytes into both chips.
    void poke(uint32_t address, const std::vector<uint8_t>& bytes)
    {
        target->poke(address, bytes.data(), bytes.size());
        std::memcpy(modelChip.memory->ram() + address, bytes.data(), bytes.size());
    }
    // A host register write on both.
    void write32(uint32_t address, uint32_t value)
    {
        target->write32(address, value);
        modelChip.memory->hostWrite32(address, value);
    }
    uint32_t load32(uint32_t address) { return target->load32(address); }
    uint32_t readOffset() { return load32(map().REG_RING_READ_OFFSET); }
    uint32_t writeOffset() { return load32(map().REG_RING_WRITE_OFFSET); }
    uint32_t listOffset() { return load32(map().REG_COPRO_LIST_OFFSET); }
    bool faulted() { return readOffset() == 0xFFF; }
    std::string errorMessage() { return target->text(CommandSetModel::errorArea(generation()), 128); }
    uint32_t ringWord(uint32_t offset) { return load32(map().RAM_COMMAND + (offset & 0xFFC)); }

    // Runs a batch on both; the model's copy of the words holds the results.
    void run(const std::vector<uint32_t>& words)
    {
        expected = words;
        model.run(expected);
        first = target->execute(words);
    }

    // After a fault: a coprocessor reset on the chip, a start on the model.
    void reset()
    {
        target->resetCoprocessor();
        model.start();
    }

    // Everything a host can see of the batch: the ring (idle, or the fault
    // state with its message), results, the display list shown and the one
    // being written, the list offset, RAM_G and the coprocessor's interrupt.
    void expectSame(const std::string& what)
    {
        SCOPED_TRACE(what);
        if (model.faulted()) {
            EXPECT_TRUE(faulted()) << "read offset " << std::hex << readOffset();
            EXPECT_EQ(errorMessage(), model.faultMessage());
            return;
        }
        ASSERT_EQ(readOffset(), writeOffset()) << "the ring is idle; error '" << errorMessage() << "'";
        // The words still in the ring (a batch larger than the ring overwrote
        // its first ones).
        for (size_t i = expected.size() > 1023 ? expected.size() - 1023 : 0; i < expected.size(); ++i)
            ASSERT_EQ(ringWord(first + 4 * static_cast<uint32_t>(i)), expected[i]) << "ring word " << i;
        qb2xxemu::Memory& m = *modelChip.memory;
        EXPECT_EQ(listOffset(), m.load32(map().REG_COPRO_LIST_OFFSET));
        for (uint32_t i = 0; i < qb2xxemu::ChipMap::DISPLAY_LIST_WORDS; ++i) {
            ASSERT_EQ(load32(map().RAM_DL + 4 * i), m.load32(map().RAM_DL + 4 * i)) << "RAM_DL word " << i;
            ASSERT_EQ(target->shownWord(i), m.displayList()[i]) << "shown word " << i;
        }
        EXPECT_EQ(load32(map().REG_INTERRUPT_FLAGS) & 0x20, m.load32(map().REG_INTERRUPT_FLAGS) & 0x20);
        const uint8_t* b = m.ram();
        for (uint32_t i = 0; i < map().RAM_G_SIZE; ++i) {
            const uint8_t a = target->load8(i);
            if (a != b[i]) {
                ADD_FAILURE() << "RAM_G differs first at " << std::hex << i << ": " << int(a) << " vs " << int(b[i]);
                break;
            }
        }
    }

    // The display-list words from offset 0 up to the list offset.
    std::vector<uint32_t> listWords()
    {
        std::vector<uint32_t> words;
        for (uint32_t offset = 0; offset < listOffset(); offset += 4)
            words.push_back(load32(map().RAM_DL + offset));
        return words;
    }

    TestChip modelChip;
    CommandSetModel model;
    std::unique_ptr<FirmwareHost> stepped;
    std::unique_ptr<EmulatorTarget> emulator;
    FirmwareTarget* target = nullptr;
    std::vector<uint32_t> expected;
    uint32_t first = 0;
};
