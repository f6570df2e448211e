// Loading the flash device library by name, from one folder only.
#include "core/ExternalFlashDevice.h"
#include "core/FlashLibraryLoader.h"
#include "qb2xxemu.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <unistd.h>

using namespace qb2xxemu;

namespace {

QB2XXEMU_FlashParameters record(const std::u16string& name, uint32_t size = 0x10000)
{
    QB2XXEMU_FlashParameters p = {};
    for (size_t i = 0; i < name.size() && i < QB2XXEMU_FLASH_DEVICE_TYPE_UNITS; ++i)
        p.deviceType[i] = name[i];
    p.sizeBytes = size;
    return p;
}

QB2XXEMU_Flash* createQuietly(
    const FlashLibraryLoader& loader, uint32_t version, const QB2XXEMU_FlashParameters& p, std::string& message)
{
    testing::internal::CaptureStderr();
    QB2XXEMU_Flash* f = loader.create(version, &p);
    message = testing::internal::GetCapturedStderr();
    return f;
}

} // namespace

TEST(FlashLibraryLoader, DeviceNamesAreChecked)
{
    struct Case
    {
        std::u16string name;
        bool valid;
    };
    const std::vector<Case> cases = {
        {u"flashdev", true},
        {u"a", true},
        {u"A_b-9", true},
        {std::u16string(25, u'x'), true},
        {u"", false},
        {std::u16string(26, u'x'), false}, // no terminating zero within the field
        {u"../flashdev", false},
        {u"flash.dev", false},
        {u"a/b", false},
        {u"flash dev", false},
        {u"flash\u00e9", false},
    };
    for (const Case& c : cases) {
        QB2XXEMU_FlashParameters p = record(c.name);
        std::string name;
        EXPECT_EQ(FlashLibraryLoader::deviceName(p.deviceType, name), c.valid)
            << std::string(c.name.begin(), c.name.end());
    }
}

TEST(FlashLibraryLoader, LoadsOurFlashDeviceFromTheGivenFolder)
{
    FlashLibraryLoader loader(FLASHDEV_DIR);
    QB2XXEMU_FlashParameters p = record(u"flashdev");
    std::string message;
    QB2XXEMU_Flash* flash = createQuietly(loader, 11, p, message);
    ASSERT_NE(flash, nullptr) << message;
    ExternalFlashDevice device(flash);
    EXPECT_EQ(device.size(), 0x10000u);
    EXPECT_EQ(device.data()[0], 0xFF);
    // Read ID's first bit pattern: select, 0x9F on IO0, answer on IO1.
    device.transferSpi4(0x00);
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t io0 = (0x9F >> bit) & 1;
        device.transferSpi4(0x20 | io0);
        device.transferSpi4(io0);
    }
    uint8_t id = 0;
    for (int bit = 0; bit < 8; ++bit) {
        id = static_cast<uint8_t>((id << 1) | ((device.transferSpi4(0x20) >> 1) & 1));
        device.transferSpi4(0x00);
    }
    EXPECT_EQ(id, 0x4C);
    flash->functions->destroy(flash);
}

TEST(FlashLibraryLoader, ReportsEachFailure)
{
    FlashLibraryLoader loader(FLASHDEV_DIR);
    FlashLibraryLoader testLibraries(FLASH_TEST_LIBRARY_DIR);
    std::string message;
    QB2XXEMU_FlashParameters flashdev = record(u"flashdev");

    EXPECT_EQ(createQuietly(loader, 10, flashdev, message), nullptr);
    EXPECT_EQ(message, "Incompatible vx1xxemu API version\n");

    EXPECT_EQ(createQuietly(loader, 11, record(u"nosuchdevice"), message), nullptr);
    EXPECT_EQ(message, "Failed to load flash library\n");

    EXPECT_EQ(createQuietly(loader, 11, record(u"../bin/flashdev"), message), nullptr);
    EXPECT_NE(message.find("Invalid flash device type"), std::string::npos);

    EXPECT_EQ(createQuietly(testLibraries, 11, record(u"noexport"), message), nullptr);
    EXPECT_EQ(message, "Library does not contain QB2XXEMU_Flash_create procedure\n");

    EXPECT_EQ(createQuietly(testLibraries, 11, record(u"nullflash"), message), nullptr);
    EXPECT_EQ(message, "Unable to create flash emulator instance\n");

    // The library refuses a bad record of its own (size 0): the same message.
    EXPECT_EQ(createQuietly(loader, 11, record(u"flashdev", 0), message), nullptr);
    EXPECT_NE(message.find("Unable to create flash emulator instance\n"), std::string::npos);
}

TEST(FlashLibraryLoader, RefusesTheEmulatorLibraryItself)
{
    // libqb2xxemu.so lies beside libflashdev.so; its QB2XXEMU_Flash_create
    // would come back to a loader and load itself again, without end.
    FlashLibraryLoader loader(FLASHDEV_DIR);
    std::string message;
    EXPECT_EQ(createQuietly(loader, 11, record(u"qb2xxemu"), message), nullptr);
    EXPECT_NE(message.find("Invalid flash device type"), std::string::npos) << message;

    // The same library under any other name is recognised by its code: a
    // looked-up function of the binary that holds the loader is refused.
    EXPECT_TRUE(FlashLibraryLoader::isOwnCode(reinterpret_cast<void*>(&QB2XXEMU_Flash_create)));
    void* flashdev = dlopen(FLASHDEV_DIR "/libflashdev.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(flashdev, nullptr);
    void* create = dlsym(flashdev, "QB2XXEMU_Flash_create");
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(FlashLibraryLoader::isOwnCode(create));
    dlclose(flashdev);
}

TEST(FlashLibraryLoader, DefaultFolderIsTheOneHoldingTheEmulatorCode)
{
    // Linked statically into this test program, the emulator's code lives
    // in the program's folder; libflashdev.so is elsewhere and is not found,
    // whatever the search path says.
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    std::string folder(exe);
    folder.erase(folder.rfind('/'));
    EXPECT_EQ(FlashLibraryLoader::ownFolder(), folder);
    FlashLibraryLoader loader;
    EXPECT_EQ(loader.folder(), folder);
    std::string message;
    EXPECT_EQ(createQuietly(loader, 11, record(u"flashdev"), message), nullptr);
    EXPECT_EQ(message, "Failed to load flash library\n");
}
