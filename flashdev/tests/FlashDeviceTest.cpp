// The flash device driven pin by pin through its C interface, as the
// emulator drives it.
#include "qb2xxemu_flash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" QB2XXEMU_Flash* QB2XXEMU_Flash_create(uint32_t version, const QB2XXEMU_FlashParameters* params);

namespace {

// Builds a record for QB2XXEMU_Flash_create. Zeroing it first ends both strings, since only their
// characters are copied; the path must therefore be shorter than the field.
QB2XXEMU_FlashParameters parameters(uint32_t size, const std::string& path = std::string(), bool save = false)
{
    QB2XXEMU_FlashParameters p = {};
    const char* name = "flashdev";
    for (int i = 0; name[i]; ++i)
        p.deviceType[i] = static_cast<uint16_t>(name[i]);
    p.sizeBytes = size;
    // Widening byte by byte gives correct UTF-16 for ASCII paths only; the cast through unsigned
    // char keeps a high byte from being sign-extended.
    for (size_t i = 0; i < path.size(); ++i)
        p.imageFilePath[i] = static_cast<uint16_t>(static_cast<unsigned char>(path[i]));
    p.saveOnDestroy = save ? 1 : 0;
    return p;
}

// An SPI master in mode 0 on the device's pins.
class Master
{
public:
    explicit Master(QB2XXEMU_Flash* flash)
        : m_flash(flash)
    { }
    // One step of the pins. The result shows the device's lines as they were before this step,
    // which the sampling in byte and nibble depends on.
    uint8_t pins(uint8_t signals) { return m_flash->functions->transferSpi4(m_flash, signals); }
    void select() { pins(0x00); }
    void deselect() { pins(0x10); }
    // One byte on IO0, the answer from IO1.
    uint8_t byte(uint8_t out)
    {
        uint8_t in = 0;
        for (int bit = 7; bit >= 0; --bit) {
            const uint8_t io0 = (out >> bit) & 1;
            // Each bit takes three steps: data set up with the clock low, the rising edge where
            // the device samples it, and the falling edge where the device puts out its next bit.
            pins(io0);
            // This returns what the previous falling edge put out, so a byte sent right after the
            // command already reads the first answer byte.
            const uint8_t answer = pins(0x20 | io0); // sampled at the rising edge
            in = static_cast<uint8_t>((in << 1) | ((answer >> 1) & 1));
            pins(io0);
        }
        return in;
    }
    // One clock with a nibble on all four lines; returns the device's lines.
    uint8_t nibble(uint8_t out)
    {
        pins(out & 0xF);
        const uint8_t answer = pins(0x20 | (out & 0xF));
        pins(out & 0xF);
        return answer & 0xF;
    }
    // Each command gets its own selection, because the device carries out write enables and erases
    // only when chip select rises.
    void command(std::initializer_list<uint8_t> bytes)
    {
        select();
        for (uint8_t b : bytes)
            byte(b);
        deselect();
    }
    std::vector<uint8_t> read(uint32_t address, size_t count)
    {
        // The bytes sent while reading are zeros the device ignores; only their clocks matter.
        select();
        byte(0x03);
        byte(static_cast<uint8_t>(address >> 16));
        byte(static_cast<uint8_t>(address >> 8));
        byte(static_cast<uint8_t>(address));
        std::vector<uint8_t> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(byte(0));
        deselect();
        return out;
    }
    uint8_t status()
    {
        select();
        byte(0x05);
        const uint8_t s = byte(0);
        deselect();
        return s;
    }
    void program(uint32_t address, std::initializer_list<uint8_t> data)
    {
        // Sends no write enable itself: a test must issue command 0x06 before each call, as a
        // successful program clears it again.
        select();
        for (uint8_t b : {uint8_t(0x02), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)})
            byte(b);
        for (uint8_t b : data)
            byte(b);
        deselect();
    }

private:
    QB2XXEMU_Flash* m_flash;
};

// Owns one flash and destroys it at the end of the scope. The pointer is null when creation was
// refused, so data() may be used only after a successful creation.
struct Device
{
    explicit Device(uint32_t size = 0x800000)
    {
        QB2XXEMU_FlashParameters p = parameters(size);
        flash = QB2XXEMU_Flash_create(QB2XXEMU_FLASH_API_VERSION, &p);
    }
    ~Device()
    {
        if (flash)
            flash->functions->destroy(flash);
    }
    uint8_t* data() { return flash->functions->data(flash); }
    QB2XXEMU_Flash* flash;
};

} // namespace

TEST(FlashDevice, CreationChecksVersionAndSize)
{
    QB2XXEMU_FlashParameters p = parameters(0x800000);
    EXPECT_EQ(QB2XXEMU_Flash_create(10, &p), nullptr);
    QB2XXEMU_FlashParameters zero = parameters(0);
    EXPECT_EQ(QB2XXEMU_Flash_create(QB2XXEMU_FLASH_API_VERSION, &zero), nullptr);
    // 32 MiB, above the 16 MiB limit that 24-bit addresses set.
    QB2XXEMU_FlashParameters huge = parameters(0x2000000);
    EXPECT_EQ(QB2XXEMU_Flash_create(QB2XXEMU_FLASH_API_VERSION, &huge), nullptr);
    EXPECT_EQ(QB2XXEMU_Flash_create(QB2XXEMU_FLASH_API_VERSION, nullptr), nullptr);

    // 0x800000 is 8 MiB, so 0x7FFFFF below is the last byte.
    Device d;
    ASSERT_NE(d.flash, nullptr);
    EXPECT_EQ(d.flash->functions->size(d.flash), 0x800000u);
    EXPECT_EQ(d.data()[0], 0xFF); // erased
    EXPECT_EQ(d.data()[0x7FFFFF], 0xFF);
}

TEST(FlashDevice, ReadIdAndStatus)
{
    Device d;
    Master m(d.flash);
    m.select();
    // The device drives zeros while it takes in the command byte.
    EXPECT_EQ(m.byte(0x9F), 0);
    EXPECT_EQ(m.byte(0), 0x4C);
    EXPECT_EQ(m.byte(0), 0x60);
    EXPECT_EQ(m.byte(0), 0x17); // 2^23 bytes
    m.deselect();

    EXPECT_EQ(m.status(), 0);
    m.command({0x06});
    // Each status read is a selection of its own and leaves the write enable as it was.
    EXPECT_EQ(m.status(), 0x02);
    m.command({0x04});
    EXPECT_EQ(m.status(), 0);
}

TEST(FlashDevice, PageProgramNeedsWriteEnableAndOnlyClearsBits)
{
    Device d;
    Master m(d.flash);
    m.program(0x100, {0x12, 0x34});
    EXPECT_EQ(m.read(0x100, 2), (std::vector<uint8_t>{0xFF, 0xFF})) << "no write enable";

    m.command({0x06});
    m.program(0x100, {0xF0, 0x34});
    EXPECT_EQ(m.status(), 0) << "programming ends the write enable";
    m.command({0x06});
    // 0xF0 & 0x0F leaves 0x00 in the first byte, while 0x34 from the earlier program and the
    // erased byte after it stay as they are.
    m.program(0x100, {0x0F});
    EXPECT_EQ(m.read(0x100, 3), (std::vector<uint8_t>{0x00, 0x34, 0xFF}));

    // Addresses wrap within the 256-byte page.
    m.command({0x06});
    m.program(0x2FE, {1, 2, 3});
    EXPECT_EQ(d.data()[0x2FE], 1);
    EXPECT_EQ(d.data()[0x2FF], 2);
    EXPECT_EQ(d.data()[0x200], 3);
    EXPECT_EQ(d.data()[0x300], 0xFF);
}

TEST(FlashDevice, SectorBlockAndChipErase)
{
    // Each erase clears the aligned unit that holds the address, only after
    // a write enable.
    struct Case
    {
        uint8_t command;
        uint32_t unit;
    };
    for (const Case c : {Case{0x20, 0x1000}, Case{0xD8, 0x10000}}) {
        SCOPED_TRACE(int(c.command));
        Device d;
        Master m(d.flash);
        const uint32_t base = 2 * c.unit;
        // An address inside the unit shows the rounding down: 0x2834 for the sector and 0x28034
        // for the block, with bases 0x2000 and 0x20000.
        const uint32_t address = base + c.unit / 2 + 0x34;
        // Zeros mark the first and last byte of the unit and the neighbour on each side, so an
        // erase that is too wide or too narrow shows up.
        for (uint32_t at : {base - 1, base, base + c.unit - 1, base + c.unit})
            d.data()[at] = 0;
        const auto erase = [&] {
            m.command({c.command, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)});
        };
        erase(); // without write enable: nothing
        EXPECT_EQ(d.data()[base], 0);
        m.command({0x06});
        erase();
        EXPECT_EQ(d.data()[base - 1], 0);
        EXPECT_EQ(d.data()[base], 0xFF);
        EXPECT_EQ(d.data()[base + c.unit - 1], 0xFF);
        EXPECT_EQ(d.data()[base + c.unit], 0);
        EXPECT_EQ(m.status() & 0x02, 0) << "the erase ends the write enable";
        // The unit erase used up the write enable, so the chip erase needs a new one; it then
        // clears the neighbours that the unit erase had to spare.
        m.command({0x06});
        m.command({0xC7});
        EXPECT_EQ(d.data()[base - 1], 0xFF);
        EXPECT_EQ(d.data()[base + c.unit], 0xFF);
    }
}

TEST(FlashDevice, ReadsWrapAndFastReadSkipsDummyClocks)
{
    Device d(4096);
    Master m(d.flash);
    for (int i = 0; i < 4096; ++i)
        d.data()[i] = static_cast<uint8_t>(i * 3);
    // Bytes 4094 and 4095 hold 0xFA and 0xFD, the low bytes of 12282 and 12285; the read then goes
    // on at 0 and 1.
    EXPECT_EQ(m.read(4094, 4), (std::vector<uint8_t>{uint8_t(4094 * 3), uint8_t(4095 * 3), 0, 3}));

    m.select();
    for (uint8_t b : {0x0B, 0x00, 0x00, 0x10, 0x00}) // the last byte: 8 dummy clocks
        m.byte(b);
    // The address is 0x000010, so the first two answers are 0x30 and 0x33; a wrong number of dummy
    // clocks would shift the bits.
    EXPECT_EQ(m.byte(0), uint8_t(0x10 * 3));
    EXPECT_EQ(m.byte(0), uint8_t(0x11 * 3));
    m.deselect();
}

TEST(FlashDevice, QuadIoRead)
{
    Device d;
    Master m(d.flash);
    // Set through the data pointer, which reaches the array without any write enable or program
    // command.
    d.data()[0x123456] = 0xAB;
    d.data()[0x123457] = 0xCD;
    m.select();
    // The command byte still goes out on IO0 alone; nibbles start with the address.
    m.byte(0xEB);
    for (uint8_t n : {1, 2, 3, 4, 5, 6}) // address, most significant nibble first
        m.nibble(n);
    m.nibble(0); // mode
    m.nibble(0);
    for (int i = 0; i < 4; ++i) // dummy
        m.nibble(0);
    // The fourth dummy clock's falling edge has already put out the high nibble of 0xAB, so the
    // first clock here reads 0xA.
    EXPECT_EQ(m.nibble(0), 0xA);
    EXPECT_EQ(m.nibble(0), 0xB);
    EXPECT_EQ(m.nibble(0), 0xC);
    EXPECT_EQ(m.nibble(0), 0xD);
    m.deselect();
}

TEST(FlashDevice, ImageFileIsLoadedAndSaved)
{
    // A writable array, as mkstemp replaces the X characters in place with the name it chose.
    char path[] = "/tmp/flashdev-imageXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const unsigned char bytes[] = {1, 2, 3};
    ASSERT_EQ(write(fd, bytes, 3), 3);
    close(fd);

    // The flash is larger than the three-byte file, which tests the short load and the full-size
    // save in one go.
    QB2XXEMU_FlashParameters p = parameters(16, path, true);
    QB2XXEMU_Flash* f = QB2XXEMU_Flash_create(QB2XXEMU_FLASH_API_VERSION, &p);
    ASSERT_NE(f, nullptr);
    uint8_t* data = f->functions->data(f);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(data[3], 0xFF); // a short file leaves the rest erased
    data[15] = 0x42;
    // The image is written only here, so the file must not be read back before this call.
    f->functions->destroy(f);

    std::ifstream in(path, std::ios::binary);
    std::vector<char> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file has grown from 3 bytes to the whole flash size, because a save writes all the
    // contents.
    ASSERT_EQ(saved.size(), 16u);
    EXPECT_EQ(saved[15], 0x42);
    unlink(path);

    // A path without its terminating zero is refused.
    QB2XXEMU_FlashParameters bad = parameters(16);
    // Filling the whole field leaves no zero to stop at, so the conversion runs out of units and
    // creation fails before any file is opened.
    for (auto& unit : bad.imageFilePath)
        unit = 'a';
    EXPECT_EQ(QB2XXEMU_Flash_create(QB2XXEMU_FLASH_API_VERSION, &bad), nullptr);
}
