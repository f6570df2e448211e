// The firmware's flash commands on the third generation, against our flash
// device library: erase, write, read through the flash sequencer, update
// by sectors, detach and attach; addresses past the device fault.
#include "FirmwareCommands.h"
#include "FirmwareHost.h"

#include "core/ExternalFlashDevice.h"
#include "core/FlashLibraryLoader.h"

#include <memory>
#include <random>

using namespace fw;

namespace {

constexpr uint32_t CMD_FLASH_ERASE = 0xFFFFFF44;
constexpr uint32_t CMD_FLASH_WRITE = 0xFFFFFF45;
constexpr uint32_t CMD_FLASH_READ = 0xFFFFFF46;
constexpr uint32_t CMD_FLASH_UPDATE = 0xFFFFFF47;
constexpr uint32_t CMD_FLASH_DETACH = 0xFFFFFF48;
constexpr uint32_t CMD_FLASH_ATTACH = 0xFFFFFF49;
constexpr uint32_t CMD_FLASH_FAST = 0xFFFFFF4A;
constexpr uint32_t CMD_FLASH_SOURCE = 0xFFFFFF4E;
// Also the first address past the device, which the fault cases build on.
constexpr uint32_t FLASH_SIZE = 0x100000;

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and
// platform.
std::vector<uint8_t> bytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// Packs with the first byte lowest and pads with zeros: 1000 bytes make exactly 250 words, 1001
// would make 251. Unlike appendString it adds no terminator.
std::vector<uint32_t> words(const std::vector<uint8_t>& data)
{
    std::vector<uint32_t> out((data.size() + 3) / 4, 0);
    for (size_t i = 0; i < data.size(); ++i)
        out[i / 4] |= uint32_t(data[i]) << (8 * (i % 4));
    return out;
}

// A third-generation chip, stepped, with our flash device on its pins.
struct FlashChip
{
    FlashChip()
        : loader(FLASHDEV_DIR)
        , host(0x815)
    {
        // Zeroing the struct also supplies the terminator of deviceType, which the copy loop below
        // leaves out.
        QB2XXEMU_FlashParameters p = {};
        const char16_t name[] = u"flashdev";
        for (int i = 0; name[i]; ++i)
            p.deviceType[i] = name[i];
        p.sizeBytes = FLASH_SIZE;
        flash = loader.create(11, &p);
        EXPECT_NE(flash, nullptr);
        device = std::make_unique<qb2xxemu::ExternalFlashDevice>(flash);
        // The device has to be attached before start(), so that the firmware's start-up already
        // finds it on the pins.
        host.memory().setFlash(device.get());
        host.start();
    }
    // Runs before any member is destroyed, so the memory lets go of the device while both still
    // exist.
    ~FlashChip() { host.memory().setFlash(nullptr); }

    uint8_t* data() { return device->data(); }
    // The budget is only an upper limit, eight times the default, since execute returns once the
    // ring is idle or faulted. The result is the ring offset of the batch's first word.
    uint32_t run(const std::vector<uint32_t>& w) { return host.execute(w, 400000000); }
    // Reads back a result that the firmware left in the ring. The mask wraps at 4 KB and aligns to
    // a word: offset 0x1004 reads 0x004.
    uint32_t ringWord(uint32_t offset) { return host.memory().load32(host.map().RAM_COMMAND + (offset & 0xFFC)); }

    // Members are destroyed in reverse order: the host first, then the device, and last the loader
    // that created the flash.
    qb2xxemu::FlashLibraryLoader loader;
    QB2XXEMU_Flash* flash = nullptr;
    std::unique_ptr<qb2xxemu::ExternalFlashDevice> device;
    FirmwareHost host;
};

} // namespace

TEST(FirmwareFlash, EraseWriteReadAndUpdate)
{
    FlashChip chip;
    // Starts from all zeros, so the 0xFF bytes checked below can only come from the erase.
    std::memset(chip.data(), 0x00, FLASH_SIZE);
    // The firmware overwrites the parameter with its result, 4 bytes after the command. 0xAAAA is
    // no expected result, so reading 0 proves that it was written.
    const uint32_t first = chip.run({CMD_FLASH_FAST, 0xAAAA});
    EXPECT_EQ(chip.ringWord(first + 4), 0u) << "fast mode";
    chip.run({CMD_FLASH_ERASE});
    ASSERT_TRUE(chip.host.idle());
    EXPECT_EQ(chip.data()[0], 0xFF);
    EXPECT_EQ(chip.data()[FLASH_SIZE - 1], 0xFF);

    // A write across page boundaries, its odd end padded in the ring.
    const std::vector<uint8_t> data = bytes(1000, 3);
    // The data runs from 0x10F0 up to 0x14D8: 16 bytes before the 256-byte page boundary at
    // 0x1100, three full pages, then 216 bytes.
    std::vector<uint32_t> b = {CMD_FLASH_WRITE, 0x10F0, static_cast<uint32_t>(data.size())};
    const std::vector<uint32_t> w = words(data);
    b.insert(b.end(), w.begin(), w.end());
    // A command right behind the data: if the write took too many or too few words, the firmware
    // would read the wrong word as the next command.
    b.insert(b.end(), {CMD_FLASH_SOURCE, 0x1000});
    chip.run(b);
    ASSERT_TRUE(chip.host.idle()) << chip.host.faulted();
    EXPECT_EQ(std::memcmp(chip.data() + 0x10F0, data.data(), data.size()), 0);
    // The bytes just before and just after the data must still be erased.
    EXPECT_EQ(chip.data()[0x10EF], 0xFF);
    EXPECT_EQ(chip.data()[0x10F0 + data.size()], 0xFF);

    // Read back through the sequencer, in 64-byte windows.
    chip.run({CMD_FLASH_READ, 0x20000, 0x1080, 1024});
    ASSERT_TRUE(chip.host.idle());
    // The range starts 112 erased bytes before the written data, so both kinds of content are
    // compared.
    EXPECT_EQ(std::memcmp(chip.host.ram() + 0x20000, chip.data() + 0x1080, 1024), 0);

    // Update: three sectors from RAM_G, of which the middle one is the same
    // already; sectors that differ are erased and written.
    const std::vector<uint8_t> image = bytes(3 * 4096, 9);
    std::memcpy(chip.host.ram() + 0x40000, image.data(), image.size());
    std::memcpy(chip.data() + 0x5000, image.data() + 4096, 4096);
    // Programming flash only clears bits, so this sector comes out right only if it is erased
    // first.
    chip.data()[0x4000] = 0x12; // bits a program could not set again
    // Flash destination, RAM_G source, size. CMD_FLASH_READ also names its destination first, but
    // there that is the RAM_G address.
    chip.run({CMD_FLASH_UPDATE, 0x4000, 0x40000, 3 * 4096});
    ASSERT_TRUE(chip.host.idle());
    EXPECT_EQ(std::memcmp(chip.data() + 0x4000, image.data(), image.size()), 0);
}

TEST(FirmwareFlash, FaultsAndDetaching)
{
    FlashChip chip;
    struct Case
    {
        std::vector<uint32_t> batch;
        const char* message;
    };
    // The message shows which check stopped the command. The first read ends 64 bytes past the
    // device, and the fourth ends at 0x100040 in RAM_G although its flash range is valid.
    const std::vector<Case> cases = {
        {{CMD_FLASH_READ, 0, FLASH_SIZE - 64, 128}, "Flash address past the device"},
        {{CMD_FLASH_READ, 0, FLASH_SIZE, 64}, "Flash address past the device"},
        {{CMD_FLASH_READ, 0, 32, 64}, "Flash read not aligned"},
        {{CMD_FLASH_READ, 0xFFFC0, 0, 128}, "Inflated data past the end of RAM_G"},
        {{CMD_FLASH_WRITE, FLASH_SIZE - 2, 4, 0x01020304}, "Flash address past the device"},
        {{CMD_FLASH_UPDATE, 0x1000, 0, 100}, "Flash update not aligned"},
        {{CMD_FLASH_UPDATE, FLASH_SIZE, 0, 4096}, "Flash address past the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        chip.run(c.batch);
        ASSERT_TRUE(chip.host.faulted());
        // The first character is read through the memory interface, the whole text below straight
        // from the RAM array.
        EXPECT_EQ(chip.host.memory().load32(0x309800) & 0xFF, uint32_t(c.message[0]));
        std::string text;
        for (uint32_t i = 0; i < 128 && chip.host.ram()[0x309800 + i]; ++i)
            text += static_cast<char>(chip.host.ram()[0x309800 + i]);
        EXPECT_EQ(text, c.message);
        // A fault leaves the read offset at 0xFFF, and execute writes nothing while it is there,
        // so without the reset the next case would not be sent.
        chip.host.resetCoprocessor();
    }
    // Detached: the flash commands refuse, fast mode reports 2; attached
    // again they work.
    uint32_t first = chip.run({CMD_FLASH_DETACH, CMD_FLASH_FAST, 0});
    // The detach takes one word and the fast command the next, so the result is at offset 8.
    EXPECT_EQ(chip.ringWord(first + 8), 2u);
    EXPECT_EQ(chip.host.memory().load32(chip.host.map().REG_FLASH_SPI_DIRECTION), 0u) << "the pins let go";
    chip.run({CMD_FLASH_READ, 0, 0, 64});
    ASSERT_TRUE(chip.host.faulted());
    chip.host.resetCoprocessor();
    // Fills the flash directly, without a command, since the device is still detached from the
    // firmware's side.
    std::memset(chip.data(), 0x5C, 64);
    first = chip.run({CMD_FLASH_ATTACH, CMD_FLASH_READ, 0x100, 0, 64, CMD_FLASH_FAST, 7});
    ASSERT_TRUE(chip.host.idle());
    // The last of the 64 bytes read to 0x100, so the whole read arrived.
    EXPECT_EQ(chip.host.ram()[0x13F], 0x5C);
    // The parameter of the fast command is the seventh word of the batch, at offset 24; its 7 has
    // become 0.
    EXPECT_EQ(chip.ringWord(first + 24), 0u);
}

TEST(FirmwareFlash, WithoutAFlashDevice)
{
    FirmwareHost host(0x815);
    host.start();
    // With no device the fast command still completes and reports 1, while the erase below faults.
    const uint32_t first = host.execute({CMD_FLASH_FAST, 9});
    EXPECT_EQ(host.memory().load32(host.map().RAM_COMMAND + first + 4), 1u);
    host.execute({CMD_FLASH_ERASE});
    EXPECT_TRUE(host.faulted());
    // Not on the first and second generation.
    for (int mode : {0x810, 0x800}) {
        // Each mode gets a fresh host. The command that only reported a code above must fault
        // here.
        FirmwareHost older(mode);
        older.start();
        older.execute({CMD_FLASH_FAST, 0});
        EXPECT_TRUE(older.faulted());
    }
}
