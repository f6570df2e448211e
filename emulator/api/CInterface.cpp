// The C interface of libqb2xxemu.so: each function forwards to one
// operation of the emulator or one entry of a flash object's table.

#include "qb2xxemu.h"

#include "core/FlashLibraryLoader.h"
#include "runtime/ChipEmulator.h"
#include "runtime/EmulatorFactory.h"
#include "runtime/Utf16Text.h"

#include <cstdio>
#include <cstring>

using qb2xxemu::ChipEmulator;

// The coprocessor write array is returned as a bare pointer with no conversion of its elements, so
// both types must have the same width.
static_assert(sizeof(int) == sizeof(int32_t), "the interface hands int arrays out as int32_t");

namespace {

// Accepts only an exact match, so a host built for a newer interface is turned away just like one
// built for an older one.
bool checkVersion(uint32_t version)
{
    if (version == QB2XXEMU_VERSION_API)
        return true;
    std::fputs("Incompatible vx1xxemu API version\n", stderr);
    return false;
}

} // namespace

extern "C" {

const char* QB2XXEMU_version(void)
{
    // A string literal with static lifetime: the host must not free or change it.
    return "QB2XX Emulator Library v3.11.0.1\n"
           "Chip emulator for VX100, VX110, VX111 and QB215, built for Loomwright\n";
}

// On a wrong version or null params the struct is left exactly as the host passed it.
void QB2XXEMU_defaults(uint32_t version, QB2XXEMU_EmulatorParameters* params, int32_t mode)
{
    if (!checkVersion(version) || !params)
        return;
    // Clearing comes before the two assignments, which it would otherwise wipe out; every other
    // field starts as zero.
    std::memset(params, 0, sizeof *params);
    params->flags = QB2XXEMU_FLAGS_DEFAULT;
    params->mode = mode;
}

// Creates an emulator for params->mode and runs it. A wrong version or a null argument returns
// without touching *emulator, while an unusable mode sets it to null. A host should therefore set
// its pointer to null before the call if it tests it afterwards.
void QB2XXEMU_run(uint32_t version, QB2XXEMU_Emulator** emulator, const QB2XXEMU_EmulatorParameters* params)
{
    if (!checkVersion(version))
        return;
    if (!emulator || !params) {
        std::fputs("Invalid vx1xxemu run arguments\n", stderr);
        return;
    }
    std::unique_ptr<ChipEmulator> created = qb2xxemu::EmulatorFactory::create(params->mode);
    if (!created) {
        std::fputs("Invalid vx1xxemu emulator mode selected\n", stderr);
        *emulator = nullptr;
        return;
    }
    // Ownership passes to the host here: the object outlives this call and is given up through
    // QB2XXEMU_destroy.
    ChipEmulator* e = created.release();
    // Stored first, so that the host's main callback can use it already.
    *emulator = e;
    e->run(*params);
}

// The emulator is used without a null test, so the host must pass one that QB2XXEMU_run stored and
// that has not been destroyed yet. The same holds for the calls below that operate on it.
void QB2XXEMU_stop(QB2XXEMU_Emulator* emulator)
{
    emulator->stop();
}

// The downcast is valid because QB2XXEMU_run stores nothing but ChipEmulator objects in the host's
// pointer.
void QB2XXEMU_destroy(QB2XXEMU_Emulator* emulator)
{
    ChipEmulator::destroy(static_cast<ChipEmulator*>(emulator));
}

int32_t QB2XXEMU_isRunning(QB2XXEMU_Emulator* emulator)
{
    return emulator->isRunning() ? 1 : 0;
}

// Every emulator is a ChipEmulator (see QB2XXEMU_destroy), whose SPI
// operations are final: they reach the SPI interface without a virtual call.
uint8_t QB2XXEMU_transfer(QB2XXEMU_Emulator* emulator, uint8_t data)
{
    return static_cast<ChipEmulator*>(emulator)->transfer(data);
}

// Any nonzero cs counts as true, so 1, 2 and -1 mean the same.
void QB2XXEMU_chipSelect(QB2XXEMU_Emulator* emulator, int32_t cs)
{
    static_cast<ChipEmulator*>(emulator)->cs(cs != 0);
}

int32_t QB2XXEMU_hasInterrupt(QB2XXEMU_Emulator* emulator)
{
    return emulator->hasInterrupt() ? 1 : 0;
}

void QB2XXEMU_touchSetXY(QB2XXEMU_Emulator* emulator, int32_t idx, int32_t x, int32_t y, int32_t pressure)
{
    emulator->touchSetXY(idx, x, y, pressure);
}

void QB2XXEMU_touchResetXY(QB2XXEMU_Emulator* emulator, int32_t idx)
{
    emulator->touchResetXY(idx);
}

uint8_t* QB2XXEMU_getRam(QB2XXEMU_Emulator* emulator)
{
    return emulator->getRam();
}

uint32_t* QB2XXEMU_getDisplayList(QB2XXEMU_Emulator* emulator)
{
    return emulator->getDisplayList();
}

void QB2XXEMU_poke(QB2XXEMU_Emulator* emulator)
{
    emulator->poke();
}

int32_t* QB2XXEMU_getDisplayListCoprocessorWrites(QB2XXEMU_Emulator* emulator)
{
    return emulator->getDisplayListCoprocessorWrites();
}

void QB2XXEMU_clearDisplayListCoprocessorWrites(QB2XXEMU_Emulator* emulator)
{
    emulator->clearDisplayListCoprocessorWrites();
}

int32_t QB2XXEMU_getDebugLimiterEffective(QB2XXEMU_Emulator* emulator)
{
    return emulator->getDebugLimiterEffective() ? 1 : 0;
}

int32_t QB2XXEMU_getDebugLimiterIndex(QB2XXEMU_Emulator* emulator)
{
    return emulator->getDebugLimiterIndex();
}

void QB2XXEMU_setDebugLimiter(QB2XXEMU_Emulator* emulator, int32_t limiter)
{
    emulator->setDebugLimiter(limiter);
}

void QB2XXEMU_processTrace(
    QB2XXEMU_Emulator* emulator, int32_t* result, int32_t* size, uint32_t x, uint32_t y, uint32_t hsize)
{
    emulator->processTrace(result, size, x, y, hsize);
}

// As with QB2XXEMU_defaults, a wrong version or null params leaves the struct untouched.
void QB2XXEMU_Flash_defaults(uint32_t version, QB2XXEMU_FlashParameters* params)
{
    if (!checkVersion(version) || !params)
        return;
    std::memset(params, 0, sizeof *params);
    // The device type is held in UTF-16 units, so the ASCII name is widened; the last argument is
    // the field's capacity in units, not bytes.
    qb2xxemu::Utf16Text::fromAscii("flashdev", params->deviceType, QB2XXEMU_FLASH_DEVICE_TYPE_UNITS);
    // 8388608 bytes, which is 8 MiB.
    params->sizeBytes = 0x800000;
}

QB2XXEMU_Flash* QB2XXEMU_Flash_create(uint32_t version, const QB2XXEMU_FlashParameters* params)
{
    // From the folder of this library only, under a checked name.
    return qb2xxemu::FlashLibraryLoader().create(version, params);
}

// Accepts a null flash, a missing table and a missing entry, and does nothing then. The object is
// released through its own table, because only the code that made it knows how it was allocated.
void QB2XXEMU_Flash_destroy(QB2XXEMU_Flash* flash)
{
    if (flash && flash->functions && flash->functions->destroy)
        flash->functions->destroy(flash);
}

// This call and the two below go straight through the table, so flash, its table and the entry
// must all be present.
uint8_t QB2XXEMU_Flash_transferSpi4(QB2XXEMU_Flash* flash, uint8_t signals)
{
    return flash->functions->transferSpi4(flash, signals);
}

uint8_t* QB2XXEMU_Flash_data(QB2XXEMU_Flash* flash)
{
    return flash->functions->data(flash);
}

size_t QB2XXEMU_Flash_size(QB2XXEMU_Flash* flash)
{
    return flash->functions->size(flash);
}

} // extern "C"
