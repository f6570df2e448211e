#pragma once

#include "CommandSetModel.h"
#include "FirmwareHost.h"
#include "TestChip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The built-in firmware on a chip and the command-set model on a chip of
// its own, fed the same batches, their results compared.
struct FirmwareRig {
    explicit FirmwareRig(int mode)
        : host(mode)
        , modelChip(mode)
        , model(*modelChip.memory)
    {
        startFirmware();
        model.start();
    }

    // Lets the firmware run its start-up; it then waits for the ring.
    void startFirmware() { host.coprocessor().runInstructions(200000); }

    qb2xxemu::Generation generation() { return host.memory().generation(); }
    uint32_t ramGSize() const { return host.map().RAM_G_SIZE; }

    // The same bytes into both chips.
    void poke(uint32_t address, const std::vector<uint8_t>& bytes)
    {
        std::memcpy(host.memory().ram() + address, bytes.data(), bytes.size());
        std::memcpy(modelChip.memory->ram() + address, bytes.data(), bytes.size());
    }

    // Runs a batch on both; the model's copy of the words holds the results.
    void run(const std::vector<uint32_t>& words)
    {
        expected = words;
        model.run(expected);
        first = host.execute(words);
    }

    // Everything a host can see of the batch: the ring (idle, or the fault
    // state with its message), results, the display list shown and the one
    // being written, the list offset, RAM_G and the interrupt flags.
    void expectSame(const std::string& what)
    {
        SCOPED_TRACE(what);
        if (model.faulted()) {
            EXPECT_TRUE(host.faulted()) << "read offset " << std::hex << host.readOffset();
            EXPECT_EQ(host.errorMessage(), model.faultMessage());
            return;
        }
        ASSERT_TRUE(host.idle()) << "read " << std::hex << host.readOffset() << " write " << host.writeOffset()
                                 << " pc " << host.coprocessor().pc() << " error '" << host.errorMessage() << "'";
        // The words still in the ring (a batch larger than the ring overwrote
        // its first ones).
        for (size_t i = expected.size() > 1023 ? expected.size() - 1023 : 0; i < expected.size(); ++i)
            ASSERT_EQ(host.ringWord(first + 4 * static_cast<uint32_t>(i)), expected[i]) << "ring word " << i;
        const qb2xxemu::ChipMap& map = host.map();
        EXPECT_EQ(host.listOffset(), modelChip.memory->load32(map.REG_COPRO_LIST_OFFSET));
        for (uint32_t i = 0; i < qb2xxemu::ChipMap::DISPLAY_LIST_WORDS; ++i) {
            ASSERT_EQ(host.memory().load32(map.RAM_DL + 4 * i), modelChip.memory->load32(map.RAM_DL + 4 * i))
                << "RAM_DL word " << i;
            ASSERT_EQ(host.memory().displayList()[i], modelChip.memory->displayList()[i]) << "shown word " << i;
        }
        EXPECT_EQ(host.memory().swapCount(), modelChip.memory->swapCount());
        EXPECT_EQ(host.memory().load32(map.REG_INTERRUPT_FLAGS), modelChip.memory->load32(map.REG_INTERRUPT_FLAGS));
        const uint8_t* a = host.memory().ram();
        const uint8_t* b = modelChip.memory->ram();
        if (std::memcmp(a, b, ramGSize()) != 0) {
            uint32_t i = 0;
            while (a[i] == b[i])
                ++i;
            ADD_FAILURE() << "RAM_G differs first at " << std::hex << i << ": " << int(a[i]) << " vs " << int(b[i]);
        }
    }

    // The display-list words the batch wrote, from offset 0 (after a list
    // start) up to the list offset.
    std::vector<uint32_t> listWords()
    {
        std::vector<uint32_t> words;
        for (uint32_t offset = 0; offset < host.listOffset(); offset += 4)
            words.push_back(host.memory().load32(host.map().RAM_DL + offset));
        return words;
    }

    FirmwareHost host;
    TestChip modelChip;
    CommandSetModel model;
    std::vector<uint32_t> expected;
    uint32_t first = 0;
};
