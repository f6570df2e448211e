// Image files through the image tools' reading and the paletted encoding.
// Whatever the bytes, a file is refused with a reason or decoded whole: a
// decoded image lies within the limits, and the file it came from passes
// the integrity check. Each decoded image is then reduced to a palette,
// whose indices all name entries of it.
#include "QtFuzzSupport.h"

#include <ChipEncoder.h>
#include <ChipFormat.h>
#include <ImageInput.h>
#include <ImageIntegrity.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    QString error;
    QImage const image = ImageInput::decode(bytes, QStringLiteral("fuzz"), &error);
    if (image.isNull()) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(error.isEmpty(), error.toUtf8());
    FUZZ_CHECK(image.width() <= ImageInput::MaxSide && image.height() <= ImageInput::MaxSide);
    FUZZ_CHECK(qint64(image.width()) * image.height() <= ImageInput::MaxTexels);
    FUZZ_CHECK(ImageIntegrity::problem(bytes, ImageIntegrity::formatOf(bytes)).isEmpty());

    for (char const* name : {"PALETTED8", "PALETTED565"}) {
        ChipFormat const& format = *ChipFormat::byName(QLatin1String(name));
        ChipEncoder::Result const encoded = ChipEncoder::encode(image, format);
        FUZZ_CHECK(encoded.data.size() == encoded.stride * image.height());
        FUZZ_CHECK(encoded.palette.size() == 256 * format.paletteEntryBytes());
    }
    return 0;
}
