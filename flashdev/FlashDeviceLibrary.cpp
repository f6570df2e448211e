// The flash device library's one export: QB2XXEMU_Flash_create makes an SPI
// NOR flash object with the four-function table the emulator calls.
#include "ImageFile.h"
#include "SpiNorFlash.h"
#include "flashdev_export.h"
#include "qb2xxemu_flash.h"

#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

namespace {

// Flash sizes beyond what 24-bit addresses reach make no sense here.
constexpr uint32_t kMaxSize = 16u * 1024 * 1024;

// What the emulator holds is the base part of this object; the derived part carries the flash
// model and what is needed to write the image back at the end.
struct FlashObject : QB2XXEMU_Flash
{
    explicit FlashObject(std::vector<uint8_t> contents)
        : flash(std::move(contents))
    { }
    flashdev::SpiNorFlash flash;
    std::string imagePath;
    bool saveOnDestroy = false;
};

// The downcast holds only for pointers made by QB2XXEMU_Flash_create, which builds each one as a
// FlashObject.
FlashObject* object(QB2XXEMU_Flash* f)
{
    return static_cast<FlashObject*>(f);
}

void destroyFlash(QB2XXEMU_Flash* f)
{
    FlashObject* o = object(f);
    if (o->saveOnDestroy && !o->imagePath.empty()) {
        std::string error;
        // ImageFile::save takes a vector while the flash gives only a pointer and a size, hence
        // the copy.
        std::vector<uint8_t> contents(o->flash.data(), o->flash.data() + o->flash.size());
        // A failed save is only reported on stderr, since destroy has no result to return; the
        // object is deleted either way.
        if (!flashdev::ImageFile::save(o->imagePath, contents, error))
            std::fprintf(stderr, "flashdev: %s\n", error.c_str());
    }
    delete o;
}

uint8_t transferSpi4(QB2XXEMU_Flash* f, uint8_t signals)
{
    return object(f)->flash.transfer(signals);
}

uint8_t* flashData(QB2XXEMU_Flash* f)
{
    return object(f)->flash.data();
}

size_t flashSize(QB2XXEMU_Flash* f)
{
    return object(f)->flash.size();
}

// The entries are matched by position, so their order must follow the field order of
// QB2XXEMU_FlashFunctions.
const QB2XXEMU_FlashFunctions kFunctions = {&destroyFlash, &transferSpi4, &flashData, &flashSize};

} // namespace

extern "C" FLASHDEV_EXPORT QB2XXEMU_Flash* QB2XXEMU_Flash_create(
    uint32_t version, const QB2XXEMU_FlashParameters* params)
{
    if (version != QB2XXEMU_FLASH_API_VERSION) {
        std::fprintf(stderr, "flashdev: incompatible interface version %u\n", version);
        return nullptr;
    }
    // The null test comes first, so that sizeBytes is read only from a record that exists.
    if (!params || params->sizeBytes == 0 || params->sizeBytes > kMaxSize) {
        std::fprintf(stderr, "flashdev: flash size must be 1 to %u bytes\n", kMaxSize);
        return nullptr;
    }
    std::string path;
    if (!flashdev::ImageFile::pathFromUtf16(params->imageFilePath, QB2XXEMU_FLASH_PATH_UNITS, path)) {
        std::fprintf(stderr, "flashdev: the image file path is not a terminated UTF-16 string\n");
        return nullptr;
    }
    // Filled before the load, because a missing or short image file leaves the bytes it does not
    // cover at 0xFF.
    std::vector<uint8_t> contents(params->sizeBytes, 0xFF); // erased
    if (!path.empty()) {
        std::string error;
        if (!flashdev::ImageFile::load(path, contents, error)) {
            std::fprintf(stderr, "flashdev: %s\n", error.c_str());
            return nullptr;
        }
    }
    FlashObject* o = new (std::nothrow) FlashObject(std::move(contents));
    if (!o)
        return nullptr;
    o->functions = &kFunctions;
    o->imagePath = path;
    o->saveOnDestroy = params->saveOnDestroy != 0;
    return o;
}

static_assert(sizeof(QB2XXEMU_FlashParameters) == 1116, "the flash parameter record is 1116 bytes");
static_assert(offsetof(QB2XXEMU_FlashParameters, sizeBytes) == 52, "sizeBytes at 52");
static_assert(offsetof(QB2XXEMU_FlashParameters, imageFilePath) == 56, "imageFilePath at 56");
// The path starts at 56 and this field at 576, which leaves 520 bytes, or 260 UTF-16 units.
static_assert(offsetof(QB2XXEMU_FlashParameters, saveOnDestroy) == 576, "saveOnDestroy at 576");
